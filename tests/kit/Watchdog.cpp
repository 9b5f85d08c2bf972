// The test kit's time limit for one program:
//
//   zamblo_watchdog.exe SECONDS PROGRAM [ARGUMENTS...]
//
// Runs PROGRAM with its arguments and ends with its exit code. A program still running after
// SECONDS is ended with every process it started, and the watchdog says so ("timed out") and
// ends with 124. The program and its children run in a job of their own; where the system
// cannot give them one (Windows 7 and older, inside a job that allows none to break away), the
// program alone is ended.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

// One argument as the program's command line must carry it for CommandLineToArgvW and the C
// runtime to read it back the same (Microsoft's rules for quotes and backslashes).
std::wstring Quoted(const std::wstring& argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return argument;
    std::wstring quoted = L"\"";
    for (auto c = argument.begin();; ++c) {
        std::size_t backslashes = 0;
        for (; c != argument.end() && *c == L'\\'; ++c)
            ++backslashes;
        if (c == argument.end()) {
            quoted.append(backslashes * 2, L'\\');
            break;
        }
        if (*c == L'"')
            quoted.append(backslashes * 2 + 1, L'\\');
        else
            quoted.append(backslashes, L'\\');
        quoted += *c;
    }
    return quoted + L"\"";
}

struct Handle {
    HANDLE value = nullptr;
    ~Handle()
    {
        if (value)
            CloseHandle(value);
    }
};

} // namespace

int wmain(int argc, wchar_t** argv)
{
    const unsigned long seconds = argc >= 3 ? std::wcstoul(argv[1], nullptr, 10) : 0;
    if (seconds == 0) {
        std::fwprintf(stderr, L"usage: zamblo_watchdog SECONDS PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    std::wstring commandLine = Quoted(argv[2]);
    for (int i = 3; i < argc; ++i)
        commandLine += L" " + Quoted(argv[i]);

    // The job ends what is in it when its last handle closes: if the watchdog itself is ended,
    // the program goes too.
    Handle job{CreateJobObjectW(nullptr, nullptr)};
    if (job.value) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(job.value, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // Out of the job the watchdog runs in, where that job allows it: before Windows 8 a process
    // is in one job at most.
    BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                                  CREATE_SUSPENDED | CREATE_BREAKAWAY_FROM_JOB, nullptr, nullptr, &startup, &process);
    if (!started && GetLastError() == ERROR_ACCESS_DENIED)
        started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                                 nullptr, &startup, &process);
    if (!started) {
        std::fwprintf(stderr, L"zamblo_watchdog: cannot start %ls (error %lu)\n", argv[2], GetLastError());
        return 127;
    }
    Handle program{process.hProcess};
    Handle thread{process.hThread};
    const bool inJob = job.value && AssignProcessToJobObject(job.value, program.value);
    ResumeThread(thread.value);

    if (WaitForSingleObject(program.value, seconds * 1000) == WAIT_TIMEOUT) {
        if (!inJob || !TerminateJobObject(job.value, 124))
            TerminateProcess(program.value, 124);
        WaitForSingleObject(program.value, 10000);
        std::wprintf(L"%ls: timed out after %lu s, ended%ls\n", argv[2], seconds,
                     inJob ? L" with every process it started" : L" (the processes it started may remain)");
        std::fflush(stdout);
        return 124;
    }
    DWORD code = 1;
    GetExitCodeProcess(program.value, &code);
    return static_cast<int>(code);
}
