#pragma once
// The executable the tests read and run: the copy that the environment variable ZAMBLO_PROGRAM
// names (the signed release, for its own run of them), else the zamblo.exe beside the test
// program (in the test kit), else this build's.
#include <windows.h>

#include <iterator>
#include <string>

inline const std::wstring& ProgramUnderTest()
{
    static const std::wstring path = [] {
        wchar_t buffer[MAX_PATH * 2];
        const DWORD length = GetEnvironmentVariableW(L"ZAMBLO_PROGRAM", buffer, static_cast<DWORD>(std::size(buffer)));
        if (length && length < std::size(buffer))
            return std::wstring(buffer, length);
        const DWORD self = GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(std::size(buffer)));
        std::wstring beside(buffer, self);
        beside = beside.substr(0, beside.find_last_of(L"\\/") + 1) + L"zamblo.exe";
        return GetFileAttributesW(beside.c_str()) != INVALID_FILE_ATTRIBUTES ? beside : std::wstring(ZAMBLO_EXE);
    }();
    return path;
}
