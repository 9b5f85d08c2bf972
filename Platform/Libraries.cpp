#include "Libraries.h"

#include <string>

namespace {
using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);

SetDefaultDllDirectoriesFunction SystemSetDefaultDllDirectories()
{
    return LibraryFunction<SetDefaultDllDirectoriesFunction>(GetModuleHandleW(L"kernel32.dll"),
                                                             "SetDefaultDllDirectories");
}
} // namespace

namespace Hooks {
HMODULE(WINAPI* LoadLibraryEx)(const wchar_t*, HANDLE, DWORD) = ::LoadLibraryExW;
BOOL(WINAPI* SetDefaultDllDirectories)(DWORD) = SystemSetDefaultDllDirectories();

void ResetLibraries()
{
    LoadLibraryEx = ::LoadLibraryExW;
    SetDefaultDllDirectories = SystemSetDefaultDllDirectories();
}
} // namespace Hooks

void RestrictDllSearch()
{
    // DLLs from the system folder only, never a planted one beside the program (often in the
    // downloads) or in the current directory. Vista and an unpatched 7 lack the call: there the
    // current directory at least leaves the search, and the program's loads use full paths.
    if (Hooks::SetDefaultDllDirectories)
        Hooks::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    else
        SetDllDirectoryW(L"");
}

HMODULE LoadSystemLibrary(const wchar_t* name)
{
    if (Hooks::SetDefaultDllDirectories)
        return Hooks::LoadLibraryEx(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    // Without it the loader refuses the search flags: the file by its full path, and what it
    // imports looked for beside it first.
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (!length || length >= MAX_PATH)
        return nullptr;
    return Hooks::LoadLibraryEx((std::wstring(folder, length) + L"\\" + name).c_str(), nullptr,
                                LOAD_WITH_ALTERED_SEARCH_PATH);
}
