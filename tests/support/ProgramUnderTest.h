#pragma once
// The executable the tests read and run: the copy that the environment variable ZAMBLO_PROGRAM
// names (this build's, as the suite's Wine runner gives it, or the signed release), else the
// zamblo.exe beside the test program (in the test kit).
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
        return beside;
    }();
    return path;
}
