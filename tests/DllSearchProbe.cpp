// Loads one DLL by its bare name, the way the program and the system's libraries do, and
// tells where it came from:
//
//   zamblo_dllprobe.exe NAME [started]
//
// With "started", the program's start-up routine runs first. Exit code 1: the copy beside
// this program was loaded; 2: a copy from elsewhere (the system's); 3: none was found.
#include <windows.h>

#include <string>

#include "Platform/Forms.h"

namespace {

std::wstring FolderOf(HMODULE module)
{
    wchar_t path[MAX_PATH];
    const std::wstring file(path, GetModuleFileNameW(module, path, MAX_PATH));
    return file.substr(0, file.find_last_of(L"\\/") + 1);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2)
        return 9;
    if (argc > 2 && std::wstring(argv[2]) == L"started")
        Application.Initialize();
    HMODULE loaded = LoadLibraryW(argv[1]);
    if (!loaded)
        return 3;
    return CompareStringOrdinal(FolderOf(loaded).c_str(), -1, FolderOf(nullptr).c_str(), -1, TRUE) == CSTR_EQUAL
               ? 1
               : 2;
}
