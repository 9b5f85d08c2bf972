// Measures Zamblo from outside, the way a user meets it, against a minimal Win32 program
// built with the same toolchain and run the same way:
//
//   zamblo_bench.exe [ROUNDS]
//
// start-up to the main window shown and painted; CPU time while counting; peak working set
// while counting with the About window open; and how far the display is from the time
// measured from outside. Prints medians over ROUNDS runs (default 5).
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <optional>
#include <string>
#include <vector>

#include "Outside.h"
#include "resource.h"

namespace {

double Seconds()
{
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

class Child {
public:
    // Starts the program and waits until its window is shown and painted.
    Child(const wchar_t* exe, const wchar_t* arguments, const wchar_t* caption)
    {
        wchar_t folder[MAX_PATH];
        GetTempPathW(MAX_PATH, folder);
        const double start = Seconds();
        FProcess.emplace(exe, arguments, folder);
        if (!FProcess->Started()) {
            fwprintf(stderr, L"cannot start %ls\n", exe);
            exit(1);
        }
        const std::wstring path(exe);
        for (wchar_t c : path.substr(path.find_last_of(L"\\/") + 1))
            FExeName += static_cast<char>(c);
        for (const double deadline = start + 30; Seconds() < deadline; Sleep(1)) {
            if (!Window)
                Window = FindProcessWindow(Id(), caption);
            if (Window && !GetUpdateRect(Window, nullptr, FALSE)) {
                Startup = Seconds() - start;
                return;
            }
        }
        fwprintf(stderr, L"%ls showed no window\n", exe);
        exit(1);
    }
    ~Child()
    {
        PostMessageW(Window, WM_CLOSE, 0, 0);
        DWORD code = 0;
        FProcess->Exited(&code, 10000);
    }
    // Wine reports no CPU time for other processes, so under Wine the figures come from
    // Linux's own accounting of the process, seen through drive Z:.
    double CpuSeconds() const
    {
        if (const std::string stat = ProcFile(L"stat"); !stat.empty()) {
            // Fields 14 and 15, after the command in parentheses: user and system ticks.
            const char* p = strrchr(stat.c_str(), ')');
            unsigned long long user = 0, system = 0;
            if (p && sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user, &system) == 2)
                return static_cast<double>(user + system) / 100.0;
        }
        FILETIME created, exited, kernel, user;
        GetProcessTimes(FProcess->Handle(), &created, &exited, &kernel, &user);
        auto value = [](FILETIME t) { return (static_cast<double>(t.dwHighDateTime) * 4294967296.0 + t.dwLowDateTime) / 1e7; };
        return value(kernel) + value(user);
    }
    double PeakWorkingSetMiB() const
    {
        if (const std::string status = ProcFile(L"status"); !status.empty()) {
            if (const char* p = strstr(status.c_str(), "VmHWM:"))
                return atof(p + 6) / 1024.0;
        }
        PROCESS_MEMORY_COUNTERS counters{};
        GetProcessMemoryInfo(FProcess->Handle(), &counters, sizeof counters);
        return static_cast<double>(counters.PeakWorkingSetSize) / (1024 * 1024);
    }
    DWORD Id() const { return FProcess->Id(); }

    HWND Window = nullptr;
    double Startup = 0;

private:
    // A file of /proc/PID/ for the Linux process that runs this program, found by its
    // command line; empty where there is no /proc.
    std::string ProcFile(const wchar_t* name) const
    {
        if (FLinuxPid.empty()) {
            WIN32_FIND_DATAW entry;
            HANDLE find = FindFirstFileW(L"Z:\\proc\\*", &entry);
            if (find == INVALID_HANDLE_VALUE)
                return {};
            do {
                if (!iswdigit(entry.cFileName[0]))
                    continue;
                const std::string command = ReadAll(std::wstring(L"Z:\\proc\\") + entry.cFileName + L"\\cmdline");
                if (command.find(FExeName) != std::string::npos) {
                    FLinuxPid = entry.cFileName;
                    break;
                }
            } while (FindNextFileW(find, &entry));
            FindClose(find);
        }
        return FLinuxPid.empty() ? std::string() : ReadAll(L"Z:\\proc\\" + FLinuxPid + L"\\" + name);
    }
    static std::string ReadAll(const std::wstring& path)
    {
        std::string text;
        if (FILE* in = _wfopen(path.c_str(), L"rb")) {
            char buffer[4096];
            size_t n;
            while ((n = fread(buffer, 1, sizeof buffer, in)) > 0)
                text.append(buffer, n);
            fclose(in);
        }
        return text;
    }

    std::string FExeName;
    mutable std::wstring FLinuxPid;
    std::optional<ChildProcess> FProcess;
};

// "HH:MM:SS.T" in seconds.
double DisplaySeconds(const std::wstring& text)
{
    int h = 0, m = 0, s = 0, t = 0;
    swscanf(text.c_str(), L"%d:%d:%d.%d", &h, &m, &s, &t);
    return h * 3600.0 + m * 60.0 + s + t / 10.0;
}

void StartStopwatch(const Child& zamblo)
{
    SendMessageW(GetDlgItem(zamblo.Window, IDC_BITBTN1), BM_CLICK, 0, 0);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    const int rounds = argc > 1 ? std::max(1, _wtoi(argv[1])) : 5;
    const double countingSeconds = 30;
    std::vector<double> startZamblo, startMinimal, cpuZamblo, cpuMinimal, memZamblo, memMinimal;

    // One warm-up start of each, not counted (the first start also fills Wine's caches);
    // then the two take turns at going first.
    for (int round = -1; round < 2 * rounds; ++round) {
        const bool minimalFirst = round % 2 == 0;
        for (int turn = 0; turn < 2; ++turn) {
            const bool minimalNow = (turn == 0) == minimalFirst;
            Child child(minimalNow ? MINIMAL_EXE : ZAMBLO_EXE, L"", minimalNow ? L"Minimal" : L"Замбло");
            if (round >= 0)
                (minimalNow ? startMinimal : startZamblo).push_back(child.Startup);
        }
    }
    wprintf(L"start-up, process start to main window shown and painted (median of %d):\n"
            L"  zamblo %.3f s, minimal %.3f s, ratio %.2f (target at most 1.15)\n",
            2 * rounds, Median(startZamblo), Median(startMinimal), Median(startZamblo) / Median(startMinimal));
    fflush(stdout);

    const int longRounds = std::max(1, rounds / 2);
    for (int round = 0; round < longRounds; ++round) {
        {
            Child minimal(MINIMAL_EXE, L"--timer", L"Minimal");
            Sleep(1000);
            const double before = minimal.CpuSeconds();
            Sleep(static_cast<DWORD>(countingSeconds * 1000));
            cpuMinimal.push_back(minimal.CpuSeconds() - before);
            memMinimal.push_back(minimal.PeakWorkingSetMiB());
        }
        {
            Child zamblo(ZAMBLO_EXE, L"", L"Замбло");
            StartStopwatch(zamblo);
            Sleep(1000);
            const double before = zamblo.CpuSeconds();
            Sleep(static_cast<DWORD>(countingSeconds * 1000));
            cpuZamblo.push_back(zamblo.CpuSeconds() - before);

            PostClick(GetDlgItem(zamblo.Window, IDC_LABEL2));
            HWND about = nullptr;
            for (int i = 0; i < 500 && !about; ++i, Sleep(10))
                about = FindProcessWindow(zamblo.Id(), L"О программе");
            Sleep(2000);
            memZamblo.push_back(zamblo.PeakWorkingSetMiB());
            if (about)
                SendMessageW(GetDlgItem(about, IDOK), BM_CLICK, 0, 0);
        }
    }
    wprintf(L"cost of counting, CPU time over %.0f s (median of %d):\n"
            L"  zamblo counting %.3f s, minimal with an idle 100 ms timer %.3f s, ratio %.2f (target at most 1.5)\n",
            countingSeconds, longRounds, Median(cpuZamblo), Median(cpuMinimal),
            Median(cpuZamblo) / std::max(Median(cpuMinimal), 1e-3));
    wprintf(L"peak working set (median of %d):\n"
            L"  zamblo counting with the About window open %.1f MiB, minimal %.1f MiB, difference %+.1f MiB "
            L"(target at most +2 MiB)\n",
            longRounds, Median(memZamblo), Median(memMinimal), Median(memZamblo) - Median(memMinimal));
    fflush(stdout);

    // The display against the time measured from outside since the click on Start.
    double largest = 0, latest = 0;
    {
        Child zamblo(ZAMBLO_EXE, L"", L"Замбло");
        HWND display = GetDlgItem(zamblo.Window, IDC_LABEL1);
        const double before = Seconds();
        StartStopwatch(zamblo);
        const double after = Seconds();
        const double start = (before + after) / 2; // Start read its clock in between
        Sleep(150);
        while ((latest = Seconds() - start) < 21) {
            const double shown = DisplaySeconds(ControlText(display));
            const double elapsed = Seconds() - start;
            largest = std::max(largest, std::abs(elapsed - shown));
            Sleep(7);
        }
    }
    wprintf(L"display accuracy over %.0f s:\n"
            L"  largest difference between the display and the time measured from outside %.3f s "
            L"(target at most 0.25 s)\n",
            latest, largest);
    return 0;
}
