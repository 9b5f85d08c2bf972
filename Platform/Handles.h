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

struct GdiObjectDeleter {
    void operator()(HGDIOBJ h) const
    {
        if (h)
            DeleteObject(h);
    }
};
using UniqueFont = std::unique_ptr<std::remove_pointer_t<HFONT>, GdiObjectDeleter>;

struct ModuleFreer {
    void operator()(HMODULE h) const
    {
        if (h)
            FreeLibrary(h);
    }
};
using UniqueModule = std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleFreer>;

struct HookRemover {
    void operator()(HHOOK h) const
    {
        if (h)
            UnhookWindowsHookEx(h);
    }
};
using UniqueHook = std::unique_ptr<std::remove_pointer_t<HHOOK>, HookRemover>;

using UniqueBitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, GdiObjectDeleter>;

struct IconDestroyer {
    void operator()(HICON h) const
    {
        if (h)
            DestroyIcon(h);
    }
};
using UniqueIcon = std::unique_ptr<std::remove_pointer_t<HICON>, IconDestroyer>;
