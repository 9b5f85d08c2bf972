#pragma once
// Owners for the system handles the program holds.
#include <windows.h>

#include <memory>
#include <type_traits>

struct FileHandleCloser {
    void operator()(HANDLE h) const
    {
        if (h && h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    }
};
using UniqueFileHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, FileHandleCloser>;

// Releases a handle with the system's function for its kind; a null handle is none.
template <auto Release> struct Releaser {
    template <class Handle> void operator()(Handle h) const
    {
        if (h)
            Release(h);
    }
};
using UniqueFont = std::unique_ptr<std::remove_pointer_t<HFONT>, Releaser<DeleteObject>>;
using UniqueBitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, Releaser<DeleteObject>>;
using UniqueModule = std::unique_ptr<std::remove_pointer_t<HMODULE>, Releaser<FreeLibrary>>;
using UniqueHook = std::unique_ptr<std::remove_pointer_t<HHOOK>, Releaser<UnhookWindowsHookEx>>;
using UniqueIcon = std::unique_ptr<std::remove_pointer_t<HICON>, Releaser<DestroyIcon>>;
