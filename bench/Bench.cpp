// Measures Zamblo from outside, the way a user meets it, against references built with the
// same toolchain and run the same way: the floor (Floor.cpp: the same manifest, layout and
// display, and nothing else), a second copy of the floor, and a bare window (Minimal.cpp):
//
//   zamblo_bench.exe ZAMBLO.EXE FLOOR.EXE FLOOR-COPY.EXE BARE.EXE [ROUNDS] [--emulated]
//
// start-up to the main window shown and painted; CPU time and peak working set while counting,
// the four programs counting side by side; and how far the display is from the time measured
// from outside, Zamblo's and the floor's. Each figure against the floor comes with its 95 %
// interval, and the floor against its copy, which can differ only by the machine's noise, with
// its own: that one should hold 1.00 (or +0.0 MiB). With --emulated (32-bit code under qemu)
// ratios only.
#include <windows.h>
#include <psapi.h>
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <optional>
#include <string>
#include <vector>

#include "Statistics.h"
#include "outside/Outside.h"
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
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child()
    {
        PostMessageW(Window, WM_CLOSE, 0, 0);
        DWORD code = 0;
        FProcess->Exited(&code, 10000);
    }
    // Wine reports no CPU time for other processes, so under Wine the figures come from
    // Linux's own accounting of the process, seen through drive Z:: each thread's time on a
    // CPU in nanoseconds (the first field of its schedstat). The process's stat counts in
    // 10 ms ticks only, and over a round a tick is a few per cent of what Zamblo and the
    // floor use.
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

// Zamblo's Start, and the floor's first button, which starts its tenths anew.
void StartStopwatch(const Child& child) { SendMessageW(GetDlgItem(child.Window, IDC_BITBTN1), BM_CLICK, 0, 0); }

enum Program { Zamblo, Floor, Copy, Bare, Programs };
const wchar_t* const Names[] = {L"zamblo", L"floor", L"floor's copy", L"bare window"};
const wchar_t* const Captions[] = {L"Замбло", L"Замбло", L"Замбло", L"Minimal"};
const wchar_t* const Arguments[] = {L"", L"", L"", L"--timer"};
// Where each program's window stands while the four count side by side: a quarter of the
// 1024 x 768 desktop each, so that none covers another's display, which would then not be
// painted.
const POINT Corners[] = {{0, 0}, {512, 0}, {0, 384}, {512, 384}};

// The copy's intervals are the bench's test of itself, and a run asks it four questions whose
// answers vary, start-up and CPU in each build (memory's hardly does). A 95 % interval misses
// the truth one time in twenty, so a sound bench would read DOES NOT HOLD in one whole run of
// five; at 99 % each, in one run of twenty-five at most.
const double NoiseConfidence = 0.99;

// The programs in the order of one turn or round: over four, every program comes first,
// second, third and last once, and right after each other program once (a Williams square),
// so that neither a place in the order nor the program before favours one of them.
std::vector<Program> Order(int turn)
{
    static const Program Square[4][4] = {{Zamblo, Floor, Bare, Copy},
                                         {Floor, Copy, Zamblo, Bare},
                                         {Copy, Bare, Floor, Zamblo},
                                         {Bare, Zamblo, Copy, Floor}};
    const Program(&row)[4] = Square[turn % 4];
    return {row, row + 4};
}

// "  medians of a round: zamblo 0.093 s, floor 0.087 s, floor's copy 0.086 s, bare window 0.027 s"
void PrintMedians(const wchar_t* what, const std::vector<double> (&values)[Programs], const wchar_t* format)
{
    wprintf(L"  %ls:", what);
    for (int which = 0; which < Programs; ++which) {
        wprintf(L"%ls %ls ", which ? L"," : L"", Names[which]);
        wprintf(format, Median(values[which]));
    }
    wprintf(L"\n");
}

// "  zamblo to the floor, of the totals 1.024 [0.995 to 1.051] (target at most 1.050: met)"
void PrintAgainst(const wchar_t* what, const Interval& figure, const wchar_t* format, const wchar_t* unit,
                  double target, const wchar_t* emulatorsShare, const Interval* floors = nullptr)
{
    wchar_t line[256];
    const std::wstring shape = std::wstring(L"  %ls ") + format + L"%ls [" + format + L" to " + format +
                               L"%ls] (target at most " + format + L"%ls: %ls)\n";
    const std::wstring verdict = VerdictText(figure, target, format, emulatorsShare, floors);
    swprintf(line, 256, shape.c_str(), what, figure.Value, unit, figure.Low, figure.High, unit, target, unit,
             verdict.c_str());
    fputws(line, stdout);
}

// "  floor's copy to the floor 1.003 [0.972 to 1.031] (the bench's own noise, 99 %: holds 1.000)"
void PrintNoise(const wchar_t* what, const Interval& figure, const wchar_t* format, const wchar_t* unit,
                double expected)
{
    // Held as printed: -0.0 MiB to -0.0 MiB holds +0.0 MiB.
    const double printed = wcsstr(format, L".1f") ? 0.05 : 0.0005;
    wchar_t line[256], value[32];
    swprintf(value, 32, format, expected);
    const std::wstring shape = std::wstring(L"  %ls ") + format + L"%ls [" + format + L" to " + format +
                               L"%ls] (the bench's own noise, " + std::to_wstring(std::lround(NoiseConfidence * 100)) +
                               L" %%: %ls %ls%ls)\n";
    swprintf(line, 256, shape.c_str(), what, figure.Value, unit, figure.Low, figure.High, unit,
             figure.Low - printed <= expected && expected <= figure.High + printed ? L"holds" : L"DOES NOT HOLD", value,
             unit);
    fputws(line, stdout);
}

} // namespace

// zamblo_bench.exe ZAMBLO FLOOR FLOOR-COPY BARE [ROUNDS] [--emulated]
int wmain(int argc, wchar_t** argv)
{
    if (argc < 5) {
        fwprintf(stderr, L"usage: zamblo_bench ZAMBLO.EXE FLOOR.EXE FLOOR-COPY.EXE BARE.EXE [ROUNDS] [--emulated]\n");
        return 2;
    }
    // What it prints is UTF-8, whatever the console's code page.
    _setmode(_fileno(stdout), _O_U8TEXT);
    const wchar_t* const exes[] = {argv[1], argv[2], argv[3], argv[4]};
    const int rounds = argc > 5 ? std::max(4, _wtoi(argv[5])) : 16;
    // Under emulation only ratios mean anything: every program there runs slower alike.
    const bool ratiosOnly = argc > 6 && std::wstring(argv[6]) == L"--emulated";
    // What the emulator owns of a figure over its target.
    auto emulators = [ratiosOnly](const wchar_t* share) { return ratiosOnly ? share : nullptr; };
    const double began = Seconds();

    // Start-up, a fraction of a second a start and the figure that swings most with the
    // machine's state: one warm-up turn, not counted (the first start also fills Wine's
    // caches), then two turns a round, each starting the four programs one after another.
    const int turns = 2 * rounds;
    std::vector<double> startup[Programs];
    for (int turn = -1; turn < turns; ++turn) {
        for (Program which : Order(turn + 1)) {
            Child child(exes[which], L"", Captions[which]);
            if (turn >= 0)
                startup[which].push_back(child.Startup);
        }
    }
    wprintf(L"start-up, process start to main window shown and painted, %d turns of the four programs one after "
            L"another:\n",
            turns);
    if (!ratiosOnly) {
        wprintf(L"  medians, middle half in brackets:");
        for (int which = 0; which < Programs; ++which)
            wprintf(L"%ls %ls %.3f s [%.3f-%.3f]", which ? L"," : L"", Names[which], Median(startup[which]),
                    Quantile(startup[which], 0.25), Quantile(startup[which], 0.75));
        wprintf(L"\n");
    }
    PrintAgainst(L"zamblo to the floor, turn by turn", MedianOfRatios(startup[Zamblo], startup[Floor]), L"%.3f", L"",
                 1.10, emulators(L"qemu translates each program's code as it first runs"));
    PrintNoise(L"floor's copy to the floor", MedianOfRatios(startup[Copy], startup[Floor], NoiseConfidence), L"%.3f",
               L"", 1.0);
    wprintf(L"  zamblo to the bare window %.2f\n", MedianOfRatios(startup[Zamblo], startup[Bare]).Value);
    fflush(stdout);

    // Counting: the four programs side by side, so that whatever else the machine does in a
    // round falls on all four: Zamblo with its stopwatch running, the floor and its copy
    // writing their displays, the bare window with a 100 ms timer that does nothing. From
    // round to round they change corners and order as the turns of start-up do, and their
    // tenths start a quarter of a tenth apart in that order: with their tenths started together
    // and each in the same corner every round, the floor's copy used 0.89 of the floor's CPU,
    // round after round (measured). The first seconds, while Start writes the log and Wine
    // settles, are not counted.
    const double countingSeconds = 15;
    std::vector<double> cpu[Programs], memory[Programs], memoryAbout;
    for (int round = 0; round < rounds; ++round) {
        std::optional<Child> children[Programs];
        const std::vector<Program> order = Order(round);
        for (Program which : order)
            children[which].emplace(exes[which], Arguments[which], Captions[which]);
        for (size_t place = 0; place < order.size(); ++place)
            SetWindowPos(children[order[place]]->Window, nullptr, Corners[place].x, Corners[place].y, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        for (Program which : order) {
            if (which != Bare)
                StartStopwatch(*children[which]);
            Sleep(25);
        }
        // Each program's process is found in Linux's list (a walk through /proc that takes a
        // while) before its count begins, so that the four counts begin and end together.
        for (int which = 0; which < Programs; ++which)
            children[which]->CpuSeconds();
        Sleep(2000);
        double before[Programs];
        for (int which = 0; which < Programs; ++which)
            before[which] = children[which]->CpuSeconds();
        Sleep(static_cast<DWORD>(countingSeconds * 1000));
        for (int which = 0; which < Programs; ++which) {
            cpu[which].push_back(children[which]->CpuSeconds() - before[which]);
            memory[which].push_back(children[which]->PeakWorkingSetMiB());
        }
        // And Zamblo with the About window open as well, once, for the record.
        if (round > 0)
            continue;
        const Child& zamblo = *children[Zamblo];
        PostClick(GetDlgItem(zamblo.Window, IDC_LABEL2));
        HWND about = nullptr;
        for (int i = 0; i < 500 && !about; ++i, Sleep(10))
            about = FindProcessWindow(zamblo.Id(), L"О программе");
        Sleep(2000);
        memoryAbout.push_back(zamblo.PeakWorkingSetMiB());
        if (about)
            SendMessageW(GetDlgItem(about, IDOK), BM_CLICK, 0, 0);
    }
    wprintf(L"CPU time while counting, %d rounds of %.0f s, the four programs side by side:\n", rounds,
            countingSeconds);
    if (!ratiosOnly) {
        PrintMedians(L"medians of a round", cpu, L"%.3f s");
    }
    PrintAgainst(L"zamblo to the floor, of the totals", RatioOfTotals(cpu[Zamblo], cpu[Floor]), L"%.3f", L"", 1.05,
                 emulators(L"every timer call is an emulated round trip to the Wine server"));
    PrintNoise(L"floor's copy to the floor", RatioOfTotals(cpu[Copy], cpu[Floor], NoiseConfidence), L"%.3f", L"", 1.0);
    wprintf(L"  zamblo to the bare window %.2f\n", RatioOfTotals(cpu[Zamblo], cpu[Bare]).Value);
    wprintf(L"peak working set while counting, the same rounds:\n");
    PrintMedians(L"medians", memory, L"%.1f MiB");
    PrintAgainst(L"zamblo above the floor", DifferenceOfMedians(memory[Zamblo], memory[Floor]), L"%+.1f", L" MiB", 1.0,
                 emulators(L"the emulator's own memory"));
    PrintNoise(L"floor's copy above the floor", DifferenceOfMedians(memory[Copy], memory[Floor], NoiseConfidence),
               L"%+.1f", L" MiB", 0.0);
    wprintf(
        L"  zamblo above the bare window %+.1f MiB; with the About window open as well, %+.1f MiB above the floor\n",
        DifferenceOfMedians(memory[Zamblo], memory[Bare]).Value, Median(memoryAbout) - Median(memory[Floor]));
    fflush(stdout);

    // The display against the time measured from outside since the click on Start, Zamblo's
    // and the floor's in turn, a few seconds a round; the samples of each second make a block.
    // A display that cuts the time to tenths is up to 0.0999 s behind it by design, and it can
    // change only on a tick of the system's clock, which comes up to a clock tick (15.6 ms on
    // Windows) after its tenth began: a sample is late past the two together.
    const double displaySeconds = 3, late = 0.1 + 0.0156, latePercent = 1;
    const int displayRounds = rounds / 2;
    std::vector<std::vector<double>> blocks[Programs];
    std::vector<double> differences[Programs];
    for (int round = 0; round < displayRounds; ++round) {
        for (Program which : round % 2 ? std::vector{Floor, Zamblo} : std::vector{Zamblo, Floor}) {
            Child child(exes[which], L"", Captions[which]);
            HWND display = GetDlgItem(child.Window, IDC_LABEL1);
            // Start reads its clock first thing, before it writes the log: as soon after the
            // click as can be, so the click's own time is taken, and the display is never found
            // better than it is.
            const double start = Seconds();
            StartStopwatch(child);
            Sleep(150);
            int second = -1;
            for (double elapsed = 0; elapsed < displaySeconds;) {
                // The text is read by a message the program answers when it gets to it: the
                // text it had then lies between asking and the answer.
                const double asked = Seconds();
                const double shown = DisplaySeconds(ControlText(display));
                elapsed = (asked + Seconds()) / 2 - start;
                if (static_cast<int>(elapsed) != second) {
                    second = static_cast<int>(elapsed);
                    blocks[which].emplace_back();
                }
                blocks[which].back().push_back(elapsed - shown);
                differences[which].push_back(elapsed - shown);
                Sleep(7);
            }
        }
    }
    wprintf(L"display against the time measured from outside, %d rounds of %.0f s, Zamblo and the floor in turn:\n",
            displayRounds, displaySeconds);
    for (Program which : {Zamblo, Floor}) {
        double largest = 0;
        for (double difference : differences[which])
            largest = std::max(largest, std::abs(difference));
        wprintf(L"  %ls: %zu samples, largest difference %.3f s, median %.3f s\n", Names[which],
                differences[which].size(), largest, Median(differences[which]));
    }
    // Its target is not against the floor, but where the floor misses it as well the machine
    // may be what does.
    const Interval floorLate = PercentAbove(blocks[Floor], late);
    PrintAgainst(L"zamblo's samples later than a tenth and a clock tick (0.116 s)", PercentAbove(blocks[Zamblo], late),
                 L"%.1f", L" %", latePercent, emulators(L"late ticks are common under the emulator"), &floorLate);
    wprintf(L"  the floor's, this machine's own: %.1f %% [%.1f to %.1f %%]\n", floorLate.Value, floorLate.Low,
            floorLate.High);
    wprintf(L"(%.0f s)\n", Seconds() - began);
    return 0;
}
