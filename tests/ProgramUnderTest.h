#pragma once
// The executable the tests read and run: this build's zamblo.exe, or the copy that the
// environment variable ZAMBLO_PROGRAM names (the signed release, for its own run of them).
#include <windows.h>

#include <iterator>
#include <string>

inline const std::wstring& ProgramUnderTest()
{
    static const std::wstring path = [] {
        wchar_t buffer[MAX_PATH * 2];
        const DWORD length = GetEnvironmentVariableW(L"ZAMBLO_PROGRAM", buffer, static_cast<DWORD>(std::size(buffer)));
        return length && length < std::size(buffer) ? std::wstring(buffer, length) : std::wstring(ZAMBLO_EXE);
    }();
    return path;
}
