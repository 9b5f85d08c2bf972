#pragma once
// The system's libraries: the DLL search of the process, kept to the system folder, and the
// libraries loaded on demand from there, never a file of their name from anywhere else. The
// system's loader goes through hooks that tests replace, so that an older Windows can be played.
#include <windows.h>

#include <bit>

// Makes the system folder the only place DLLs are loaded from, for the whole process.
void RestrictDllSearch();
// Loads a library of the system folder by its file name ("oleacc.dll"), never a file of
// that name from anywhere else; null, with the reason in GetLastError, when it cannot.
HMODULE LoadSystemLibrary(const wchar_t* name);
// The function `name` of a loaded library, as its type F; null when the library (null) or the
// function is missing. The system hands every function over as one type of its own (FARPROC);
// the pointer is the same, taken as the function's real type.
template <class F> F LibraryFunction(HMODULE library, const char* name)
{
    return library ? std::bit_cast<F>(GetProcAddress(library, name)) : nullptr;
}

namespace Hooks {
// The system's loader, and its SetDefaultDllDirectories: null where the system lacks it
// (Vista, and 7 without update KB2533623, whose loader then refuses the
// LOAD_LIBRARY_SEARCH_* flags too).
extern HMODULE(WINAPI* LoadLibraryEx)(const wchar_t* file, HANDLE reserved, DWORD flags);
extern BOOL(WINAPI* SetDefaultDllDirectories)(DWORD flags);
// Puts both back to the system's own.
void ResetLibraries();
} // namespace Hooks
