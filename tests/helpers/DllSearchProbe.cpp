// Loads one DLL and tells where it came from:
//
//   zamblo_dllprobe.exe NAME [started | on-demand | on-demand-old]
//
// Alone, NAME is loaded by its bare name, as a system library loads what it needs. With
// "started", the program's start-up routine runs first. With "on-demand", start-up runs and
// NAME is loaded as the program loads a system library it needs now and then; "on-demand-old"
// does so on a Windows that lacks SetDefaultDllDirectories (Vista, and 7 without update
// KB2533623), whose loader refuses the LOAD_LIBRARY_SEARCH_* flags. Exit code 1: the copy
// beside this program was loaded; 2: a copy from elsewhere (the system's); 3: none was found.
#include <windows.h>

#include <string>

#include "Platform/Forms.h"
#include "Platform/Libraries.h"

namespace {

std::wstring FolderOf(HMODULE module)
{
    wchar_t path[MAX_PATH];
    const std::wstring file(path, GetModuleFileNameW(module, path, MAX_PATH));
    return file.substr(0, file.find_last_of(L"\\/") + 1);
}

HMODULE WINAPI OldLoadLibraryEx(const wchar_t* file, HANDLE reserved, DWORD flags)
{
    if (flags & 0x1F00) { // LOAD_LIBRARY_SEARCH_*
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return LoadLibraryExW(file, reserved, flags);
}

void PlayAnOldWindows()
{
    Hooks::SetDefaultDllDirectories = nullptr;
    Hooks::LoadLibraryEx = OldLoadLibraryEx;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2)
        return 9;
    const std::wstring mode = argc > 2 ? argv[2] : L"";
    if (mode == L"on-demand-old")
        PlayAnOldWindows();
    if (!mode.empty())
        Application.Initialize();
    HMODULE loaded = mode.rfind(L"on-demand", 0) == 0 ? LoadSystemLibrary(argv[1]) : LoadLibraryW(argv[1]);
    if (!loaded)
        return 3;
    return CompareStringOrdinal(FolderOf(loaded).c_str(), -1, FolderOf(nullptr).c_str(), -1, TRUE) == CSTR_EQUAL ? 1
                                                                                                                 : 2;
}
