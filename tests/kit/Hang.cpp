// A test program that never ends, for the test of the kit's time limit: it starts a copy of
// itself that never ends either, then waits for ever. Not in the kit. It says when it runs, for
// the runner's test, which kills it from outside.
#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2 || std::wstring(argv[1]) != L"--child") {
        std::wstring commandLine = L"\"" + std::wstring(argv[0]) + L"\" --child";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                           &process)) {
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        }
    }
    std::puts("zamblo_hang: running");
    std::fflush(stdout);
    Sleep(INFINITE);
    return 0;
}
