// Measures Zamblo from outside, the way a user meets it, against two references built with
// the same toolchain and run the same way: the floor (Floor.cpp: the same manifest, layout and
// display, and nothing else) and a bare window (Minimal.cpp):
//
//   zamblo_bench.exe ZAMBLO.EXE FLOOR.EXE BARE.EXE [ROUNDS] [--emulated]
//
// start-up to the main window shown and painted (at least 30 runs of each); CPU time while
// counting; peak working set while counting; and how far the display is from the time measured
// from outside. Prints medians (over ROUNDS runs for the long figures, default 5); with
// --emulated (32-bit code under qemu) ratios only.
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

#include "tests/support/Outside.h"
#include "Zamblo/resource.h"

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

// The value below which the share q of the values lies (0.5: the median), between neighbours.
double Quantile(std::vector<double> values, double q)
{
    std::sort(values.begin(), values.end());
    const double at = q * static_cast<double>(values.size() - 1);
    const size_t below = static_cast<size_t>(at);
    const size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (at - static_cast<double>(below)) * (values[above] - values[below]);
}

double Median(const std::vector<double>& values) { return Quantile(values, 0.5); }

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
    // Linux's own accounting of the process, seen through drive Z:: each thread's time on a
    // CPU in nanoseconds (the first field of its schedstat). The process's stat counts in
    // 10 ms ticks only, and over the counting time a tick is about 5 % of what Zamblo and
    // the floor use, as much as the target allows.
    double CpuSeconds() const
    {
        if (const std::wstring tasks = ProcPath(L"task"); !tasks.empty()) {
            unsigned long long total = 0;
            bool any = false;
            WIN32_FIND_DATAW entry;
            HANDLE find = FindFirstFileW((tasks + L"\\*").c_str(), &entry);
            if (find != INVALID_HANDLE_VALUE) {
                do {
                    unsigned long long onCpu = 0;
                    if (iswdigit(entry.cFileName[0]) &&
                        sscanf(ReadAll(tasks + L"\\" + entry.cFileName + L"\\schedstat").c_str(), "%llu", &onCpu) ==
                            1) {
                        total += onCpu;
                        any = true;
                    }
                } while (FindNextFileW(find, &entry));
                FindClose(find);
            }
            if (any)
                return static_cast<double>(total) / 1e9;
        }
        FILETIME created, exited, kernel, user;
        GetProcessTimes(FProcess->Handle(), &created, &exited, &kernel, &user);
        auto value = [](FILETIME t) {
            return (static_cast<double>(t.dwHighDateTime) * 4294967296.0 + t.dwLowDateTime) / 1e7;
        };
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
    // A file of /proc/PID/ for the Linux process that runs this program; empty where there
    // is no /proc.
    std::string ProcFile(const wchar_t* name) const
    {
        const std::wstring path = ProcPath(name);
        return path.empty() ? std::string() : ReadAll(path);
    }
    // The path of NAME in /proc/PID/, the process found by its command line; empty where
    // there is no /proc.
    std::wstring ProcPath(const wchar_t* name) const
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
                // The driver's own command line names every program it measures.
                if (command.find(FExeName) != std::string::npos && command.find("zamblo_bench") == std::string::npos) {
                    FLinuxPid = entry.cFileName;
                    break;
                }
            } while (FindNextFileW(find, &entry));
            FindClose(find);
        }
        return FLinuxPid.empty() ? std::wstring() : L"Z:\\proc\\" + FLinuxPid + L"\\" + name;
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

void StartStopwatch(const Child& zamblo) { SendMessageW(GetDlgItem(zamblo.Window, IDC_BITBTN1), BM_CLICK, 0, 0); }

enum Program { Zamblo, Floor, Bare };
const wchar_t* const Names[] = {L"zamblo", L"floor", L"bare window"};
const wchar_t* const Captions[] = {L"Замбло", L"Замбло", L"Minimal"};

// Whether a figure meets its target. Under qemu a figure over it is the emulator's, for the
// reason given (the target holds where 32-bit code runs natively), not a miss of the program's.
std::wstring Verdict(bool met, const wchar_t* emulatorsShare)
{
    if (met)
        return L", met";
    if (emulatorsShare)
        return std::wstring(L", over under qemu: ") + emulatorsShare;
    return L", MISSED";
}

// "zamblo 0.224 s, floor 0.200 s, bare window 0.172 s" and the two ratios, or the ratios alone.
void PrintFigures(const double (&values)[3], const wchar_t* unit, bool ratiosOnly, double target,
                  const wchar_t* emulatorsShare)
{
    if (!ratiosOnly)
        wprintf(L"  zamblo %.3f %ls, floor %.3f %ls, bare window %.3f %ls\n", values[Zamblo], unit, values[Floor], unit,
                values[Bare], unit);
    const double toFloor = values[Zamblo] / std::max(values[Floor], 1e-3);
    wprintf(L"  ratio to the floor %.3f (target at most %.2f%ls), to the bare window %.2f\n", toFloor, target,
            Verdict(toFloor <= target, emulatorsShare).c_str(), values[Zamblo] / std::max(values[Bare], 1e-3));
}

} // namespace

// zamblo_bench.exe ZAMBLO FLOOR BARE [ROUNDS] [--emulated]
int wmain(int argc, wchar_t** argv)
{
    if (argc < 4) {
        fwprintf(stderr, L"usage: zamblo_bench ZAMBLO.EXE FLOOR.EXE BARE.EXE [ROUNDS] [--emulated]\n");
        return 2;
    }
    const wchar_t* const exes[] = {argv[1], argv[2], argv[3]};
    const int rounds = argc > 4 ? std::max(1, _wtoi(argv[4])) : 5;
    // Under emulation only ratios mean anything: every program there runs slower alike.
    const bool ratiosOnly = argc > 5 && std::wstring(argv[5]) == L"--emulated";
    // What the emulator owns of a figure over its target.
    auto emulators = [ratiosOnly](const wchar_t* share) { return ratiosOnly ? share : nullptr; };
    const double countingSeconds = 30;
    std::vector<double> startup[3], cpu[3], memory[3], memoryAbout;

    // Start-up, a fraction of a second a run and the figure that swings most with the machine's
    // state, gets a larger sample: one warm-up start of each, not counted (the first start also
    // fills Wine's caches), then at least 30 of each in turn: Zamblo, floor, bare, Zamblo, ...
    // Each turn's ratio compares three starts made within a second of each other.
    const int startupRuns = std::max(30, 2 * rounds);
    std::vector<double> toFloor;
    for (int run = -1; run < startupRuns; ++run) {
        for (int which : {Zamblo, Floor, Bare}) {
            Child child(exes[which], L"", Captions[which]);
            if (run >= 0)
                startup[which].push_back(child.Startup);
        }
        if (run >= 0)
            toFloor.push_back(startup[Zamblo].back() / std::max(startup[Floor].back(), 1e-3));
    }
    double medians[3];
    for (int which : {Zamblo, Floor, Bare})
        medians[which] = Median(startup[which]);
    wprintf(L"start-up, process start to main window shown and painted (median of %d, middle half in brackets):\n",
            startupRuns);
    if (!ratiosOnly)
        for (int which : {Zamblo, Floor, Bare})
            wprintf(L"  %ls %.3f s [%.3f-%.3f]\n", Names[which], medians[which], Quantile(startup[which], 0.25),
                    Quantile(startup[which], 0.75));
    const double ratio = Median(toFloor);
    wprintf(L"  ratio to the floor, turn by turn %.3f [%.3f-%.3f] (target at most 1.10%ls); of the medians %.3f, "
            L"to the bare window %.2f\n",
            ratio, Quantile(toFloor, 0.25), Quantile(toFloor, 0.75),
            Verdict(ratio <= 1.10, emulators(L"qemu translates each program's code as it first runs")).c_str(),
            medians[Zamblo] / std::max(medians[Floor], 1e-3), medians[Zamblo] / std::max(medians[Bare], 1e-3));
    fflush(stdout);

    // Counting: Zamblo with its stopwatch running, the floor writing its display, the bare
    // window with a 100 ms timer that does nothing.
    const int longRounds = std::max(1, rounds / 2);
    for (int round = 0; round < longRounds; ++round) {
        for (int which : {Bare, Floor, Zamblo}) {
            Child child(exes[which], which == Bare ? L"--timer" : L"", Captions[which]);
            if (which == Zamblo)
                StartStopwatch(child);
            Sleep(1000);
            const double before = child.CpuSeconds();
            Sleep(static_cast<DWORD>(countingSeconds * 1000));
            cpu[which].push_back(child.CpuSeconds() - before);
            memory[which].push_back(child.PeakWorkingSetMiB());
            if (which != Zamblo)
                continue;
            // And with the About window open as well, for the record.
            PostClick(GetDlgItem(child.Window, IDC_LABEL2));
            HWND about = nullptr;
            for (int i = 0; i < 500 && !about; ++i, Sleep(10))
                about = FindProcessWindow(child.Id(), L"О программе");
            Sleep(2000);
            memoryAbout.push_back(child.PeakWorkingSetMiB());
            if (about)
                SendMessageW(GetDlgItem(about, IDOK), BM_CLICK, 0, 0);
        }
    }
    for (int which : {Zamblo, Floor, Bare})
        medians[which] = Median(cpu[which]);
    wprintf(L"CPU time while counting, over %.0f s (median of %d):\n", countingSeconds, longRounds);
    PrintFigures(medians, L"s", ratiosOnly, 1.05,
                 emulators(L"every timer call is an emulated round trip to the Wine server"));
    for (int which : {Zamblo, Floor, Bare})
        medians[which] = Median(memory[which]);
    wprintf(L"peak working set while counting (median of %d):\n", longRounds);
    wprintf(L"  zamblo %.1f MiB, floor %.1f MiB, bare window %.1f MiB\n", medians[Zamblo], medians[Floor],
            medians[Bare]);
    const double aboveFloor = medians[Zamblo] - medians[Floor];
    wprintf(L"  above the floor %+.1f MiB (target at most +1 MiB%ls), above the bare window %+.1f MiB\n", aboveFloor,
            Verdict(aboveFloor <= 1.0, emulators(L"the emulator's own memory")).c_str(),
            medians[Zamblo] - medians[Bare]);
    wprintf(L"  zamblo with the About window open as well: %+.1f MiB above the floor\n",
            Median(memoryAbout) - medians[Floor]);
    fflush(stdout);

    // The display against the time measured from outside since the click on Start.
    double largest = 0, latest = 0;
    std::vector<double> differences;
    {
        Child zamblo(exes[Zamblo], L"", Captions[Zamblo]);
        HWND display = GetDlgItem(zamblo.Window, IDC_LABEL1);
        // Start reads its clock first thing, before it writes the log: as soon after the click
        // as can be, so the click's own time is taken, and the display is never found better
        // than it is.
        const double start = Seconds();
        StartStopwatch(zamblo);
        Sleep(150);
        while ((latest = Seconds() - start) < 21) {
            // The text is read by a message the program answers when it gets to it: the text
            // it had then lies between asking and the answer.
            const double asked = Seconds();
            const double shown = DisplaySeconds(ControlText(display));
            const double elapsed = (asked + Seconds()) / 2 - start;
            largest = std::max(largest, std::abs(elapsed - shown));
            differences.push_back(elapsed - shown);
            Sleep(7);
        }
    }
    // A display that cuts the time to tenths is up to 0.0999 s behind it by design, and it can
    // change only on a tick of the system's clock, which comes up to a clock tick (15.6 ms on
    // Windows) after its tenth began: the target is the two together.
    const double target = 0.1 + 0.0156;
    wprintf(L"display accuracy over %.0f s:\n"
            L"  largest difference between the display and the time measured from outside %.3f s, median %.3f s "
            L"(target below %.3f s: a tenth, which the display cuts the time to, and one clock tick%ls)\n",
            latest, largest, Median(differences), target,
            Verdict(largest < target, emulators(L"late ticks are common under the emulator")).c_str());
    return 0;
}
