// The log file on disk: what each Start and Stop leaves there, and what a failing write does.
#include <algorithm>
#include <regex>
#include <tuple>

#include "outside/Outside.h"
#include "Support.h"
#include "Platform/Errors.h"
#include "Platform/Handles.h"
#include "Platform/Text.h"
#include "Zamblo/umain.h"

namespace {

using LogTest = WindowTest;

TEST_F(LogTest, StartAndStopEachAppendOneDatedLine)
{
    EXPECT_FALSE(FileExists(L"zamblo.log"));
    Clock = MakeTime(2024, 11, 21, 14, 5, 33);
    SetTicks(10'000);
    Click(Form1->BitBtn1);
    EXPECT_EQ(ReadFileBytes(L"zamblo.log"), "21.11.2024 14:05:33: Started\r\n");

    Clock = MakeTime(2024, 11, 21, 14, 6, 35);
    SetTicks(10'000 + 62'300);
    FireTick();
    Click(Form1->BitBtn2);
    // UTF-8 without a byte-order mark, CR LF after every line.
    EXPECT_EQ(ReadFileBytes(L"zamblo.log"), "21.11.2024 14:05:33: Started\r\n"
                                            "21.11.2024 14:06:35: Finished after 00:01:02.3\r\n");
    EXPECT_TRUE(Errors.empty());
}

TEST_F(LogTest, StopBeforeTheFirstTickLogsZero)
{
    Click(Form1->BitBtn1);
    SetTicks(80);
    Click(Form1->BitBtn2);
    const std::string log = ReadFileBytes(L"zamblo.log");
    EXPECT_NE(log.find(": Finished after 00:00:00.0\r\n"), std::string::npos) << log;
}

TEST_F(LogTest, AnEarlierLogIsAppendedToNeverTruncated)
{
    const std::string earlier = "15.12.2026 9:00:00: Started\r\n15.12.2026 9:00:10: Finished after "
                                "00:00:10.0\r\n";
    WriteFileBytes(L"zamblo.log", earlier);
    Click(Form1->BitBtn1);
    Click(Form1->BitBtn2);
    const std::string log = ReadFileBytes(L"zamblo.log");
    ASSERT_EQ(log.substr(0, earlier.size()), earlier);
    EXPECT_EQ(log.substr(earlier.size()), StartedLine() + FinishedLine("00:00:00.0"));
}

TEST_F(LogTest, EntriesFollowTheCurrentDirectory)
{
    const std::wstring elsewhere = Scratch->Subdirectory(L"другая папка");
    Click(Form1->BitBtn1);
    ASSERT_TRUE(SetCurrentDirectoryW(elsewhere.c_str()));
    Click(Form1->BitBtn2);
    EXPECT_EQ(ReadFileBytes(Scratch->Path() + L"\\zamblo.log"), StartedLine());
    EXPECT_EQ(ReadFileBytes(elsewhere + L"\\zamblo.log"), FinishedLine("00:00:00.0"));
}

TEST_F(LogTest, EveryLineHasDateAndTimeEvenAtMidnight)
{
    Clock = MakeTime(2026, 12, 15, 0, 0, 0);
    Click(Form1->BitBtn1);
    const std::string log = ReadFileBytes(L"zamblo.log");
    EXPECT_TRUE(std::regex_match(log, std::regex(R"(15\.12\.2026 0?0:00:00: Started\r\n)"))) << log;
}

// The user's regional settings decide the date and time text, whatever its letters: the log
// holds it in UTF-8, byte for byte. Where the text is not ASCII, the system's own data for the
// locale tells what it is (it differs between Windows and Wine, and between their versions:
// Korean has "오후" on Windows, "PM" in Wine 8), and it must be other than ASCII there too.
struct Locale {
    const char* name;
    const wchar_t* locale;
    const char* line; // nullptr: the locale's date and time as the system writes them
};

std::string SystemDateTime(const wchar_t* locale, const SYSTEMTIME& time)
{
    wchar_t date[100], clock[100];
    EXPECT_GT(GetDateFormatEx(locale, DATE_SHORTDATE, &time, nullptr, date, 100, nullptr), 0);
    EXPECT_GT(GetTimeFormatEx(locale, 0, &time, nullptr, clock, 100), 0);
    const std::wstring text = std::wstring(date) + L" " + clock;
    std::string utf8(text.size() * 4, '\0');
    utf8.resize(
        static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                                     utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr)));
    return utf8;
}

class LogLocaleTest : public WindowTest, public ::testing::WithParamInterface<Locale> {};

TEST_P(LogLocaleTest, UserSettingsDecideTheDateText)
{
    Hooks::FormatLocale = GetParam().locale;
    Clock = MakeTime(2024, 11, 21, 14, 5, 33);
    std::string line = GetParam().line ? GetParam().line : SystemDateTime(GetParam().locale, Clock) + ": Started\r\n";
    if (!GetParam().line) {
        EXPECT_TRUE(std::any_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) > 127; }))
            << "all ASCII: " << line;
    }
    Click(Form1->BitBtn1);
    EXPECT_EQ(ReadFileBytes(L"zamblo.log"), line);
}

INSTANTIATE_TEST_SUITE_P(Locales, LogLocaleTest,
                         ::testing::Values(Locale{"Russian", L"ru-RU", "21.11.2024 14:05:33: Started\r\n"},
                                           Locale{"English", L"en-US", "11/21/2024 2:05:33 PM: Started\r\n"},
                                           Locale{"Greek", L"el-GR", nullptr},          // μμ, μ.μ.
                                           Locale{"ChineseTaiwan", L"zh-TW", nullptr}), // 下午
                         [](const ::testing::TestParamInfo<Locale>& info) { return std::string(info.param.name); });

TEST_F(LogTest, ClosingWhileRunningWritesNoFinish)
{
    Click(Form1->BitBtn1);
    SendMessageW(*Form1, WM_CLOSE, 0, 0);
    Application.ProcessMessages();
    EXPECT_TRUE(Application.Terminated());
    EXPECT_EQ(ReadFileBytes(L"zamblo.log"), StartedLine());
}

// A log that a person edited and saved without a line end after its last line (Notepad adds
// none): the entry still starts a line of its own. Nothing else of the file changes.
struct Ending {
    const char* name;
    const char* before; // nullptr: no log yet
    const char* after;  // what the entry follows
};

class LogEndingTest : public WindowTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(LogEndingTest, EveryEntryStartsALineOfItsOwn)
{
    if (GetParam().before)
        WriteFileBytes(L"zamblo.log", GetParam().before);
    Click(Form1->BitBtn1);
    EXPECT_EQ(ReadFileBytes(L"zamblo.log"), std::string(GetParam().after) + StartedLine());
    EXPECT_TRUE(Errors.empty());
}

INSTANTIATE_TEST_SUITE_P(Endings, LogEndingTest,
                         ::testing::Values(Ending{"NoLog", nullptr, ""}, Ending{"Empty", "", ""},
                                           Ending{"LineEnded", "my note\r\n", "my note\r\n"},
                                           Ending{"LinuxLineEnded", "my note\n", "my note\n"},
                                           Ending{"NoLineEnd", "my note", "my note\r\n"},
                                           Ending{"CyrillicNoLineEnd", "заметка", "заметка\r\n"}),
                         [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

// The waits of one entry (for another program's hold, for another copy's append lock, to write)
// share one wait budget of about a second by the clock, so the window never stops answering for longer.
// Here every look at the clock finds it 100 ms later, however long the tries really take; a
// hold that lets go does so at a given look.
struct Waits {
    const char* name;
    int holdLooks;  // the hold of another program lets go at this look at the clock; -1: none, 1000: never
    bool lockTaken; // another copy holds the append lock and keeps it
    DWORD reported; // ERROR_SUCCESS: written
};

class LogBudgetTest : public WindowTest, public ::testing::WithParamInterface<Waits> {};

TEST_P(LogBudgetTest, OneEntryWaitsAboutASecondInAll)
{
    const Waits& waits = GetParam();
    WriteFileBytes(L"zamblo.log", "");
    // The append lock is a byte-range lock far beyond the data; the hold denies writing to the log.
    UniqueFileHandle lock(CreateFileW(L"zamblo.log", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
    ASSERT_NE(lock.get(), INVALID_HANDLE_VALUE);
    OVERLAPPED at{};
    at.OffsetHigh = AppendLockOffsetHigh;
    if (waits.lockTaken) {
        ASSERT_TRUE(LockFileEx(lock.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at));
    }
    UniqueFileHandle hold;
    if (waits.holdLooks >= 0) {
        hold.reset(CreateFileW(L"zamblo.log", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_NE(hold.get(), INVALID_HANDLE_VALUE);
    }
    int looks = 0;
    Hooks::TickCount64 = [&] {
        if (looks == waits.holdLooks)
            hold.reset();
        return 1'000'000 + 100 * static_cast<std::uint64_t>(looks++);
    };
    Click(Form1->BitBtn1);
    // About a second: the budget, and the one look that finds it spent.
    EXPECT_LE(looks, 12) << "the window waited " << (looks - 1) * 100 << " ms";
    if (waits.reported == ERROR_SUCCESS) {
        EXPECT_TRUE(Errors.empty());
        EXPECT_EQ(ReadFileBytes(L"zamblo.log"), StartedLine());
    } else {
        ASSERT_EQ(Errors.size(), 1u);
        EXPECT_EQ(Errors[0], LogFailureMessage(waits.reported)) << ToUtf8(Errors[0]);
        EXPECT_GE(looks, 11) << "reported before the budget was spent";
        hold.reset();
        EXPECT_EQ(ReadFileBytes(L"zamblo.log"), "");
    }
    EXPECT_TRUE(Form1->Ticker1.Enabled());
}

// A lock never given is reported: written beside another copy's write, the line could land
// where that one does.
INSTANTIATE_TEST_SUITE_P(Waits, LogBudgetTest,
                         ::testing::Values(Waits{"ALockNeverGiven", -1, true, ERROR_LOCK_VIOLATION},
                                           Waits{"AHoldNeverLetGo", 1000, false, ERROR_SHARING_VIOLATION},
                                           Waits{"AHalfSecondHold", 6, false, ERROR_SUCCESS}, // waited out
                                           Waits{"AHoldThenALockNeverGiven", 6, true, ERROR_LOCK_VIOLATION}),
                         [](const ::testing::TestParamInfo<Waits>& info) { return std::string(info.param.name); });

struct HoldCase {
    const char* name;
    DWORD holdMs;
    bool reported;
};

class HeldLogTest : public WindowTest, public ::testing::WithParamInterface<HoldCase> {};

// A second program holds the log without sharing it, for a moment or for long, as virus
// scanners, indexers, backup and sync agents do right after a write.
TEST_P(HeldLogTest, ABriefHoldIsWaitedOutALongOneReported)
{
    const std::string earlier = "15.12.2026 9:00:00: Started\r\n";
    WriteFileBytes(L"zamblo.log", earlier);
    Hooks::TickCount64 = [] { return ::GetTickCount64(); }; // the hold lasts real time
    const std::wstring readyName = L"zamblo-held-" + std::to_wstring(GetCurrentProcessId());
    const UniqueFileHandle ready(CreateEventW(nullptr, TRUE, FALSE, readyName.c_str()));
    ChildProcess holder(BesideTests(L"zamblo_holder.exe"),
                        L"zamblo.log " + std::to_wstring(GetParam().holdMs) + L" " + readyName, Scratch->Path());
    ASSERT_TRUE(holder.Started());
    ASSERT_EQ(WaitForSingleObject(ready.get(), 30000), WAIT_OBJECT_0) << "the other program holds nothing";

    const ULONGLONG before = ::GetTickCount64();
    Click(Form1->BitBtn1);
    const ULONGLONG waited = ::GetTickCount64() - before;
    printf("Start returned after %llu ms\n", static_cast<unsigned long long>(waited));
    EXPECT_TRUE(Form1->Ticker1.Enabled());
    if (GetParam().reported) {
        ASSERT_EQ(Errors.size(), 1u);
        EXPECT_NE(Errors[0].find(L"zamblo.log"), std::wstring::npos);
        EXPECT_NE(Errors[0].find(SystemErrorText(ERROR_SHARING_VIOLATION)), std::wstring::npos) << ToUtf8(Errors[0]);
        EXPECT_GE(waited, 950u);
        EXPECT_LT(waited, 3000u);
        DWORD code = 0;
        TerminateProcess(holder.Handle(), 1);
        ASSERT_TRUE(holder.Exited(&code));
        EXPECT_EQ(ReadFileBytes(L"zamblo.log"), earlier) << "the entry came after all";
    } else {
        EXPECT_TRUE(Errors.empty()) << ToUtf8(Errors[0]);
        EXPECT_EQ(ReadFileBytes(L"zamblo.log"), earlier + StartedLine());
    }
    // Once the other program has let go, entries go in as ever.
    Click(Form1->BitBtn2);
    EXPECT_EQ(Errors.size(), GetParam().reported ? 1u : 0u);
    const std::string log = ReadFileBytes(L"zamblo.log");
    EXPECT_EQ(log.substr(log.size() - FinishedLine("00:00:00.0").size()), FinishedLine("00:00:00.0"));
}

INSTANTIATE_TEST_SUITE_P(Holds, HeldLogTest,
                         ::testing::Values(HoldCase{"HalfASecond", 500, false}, HoldCase{"FiveSeconds", 5000, true}),
                         [](const ::testing::TestParamInfo<HoldCase>& info) { return std::string(info.param.name); });

// Each way the log can fail to take an entry, at Start and at Stop. The log holds an earlier
// entry; `cause` makes the fault and returns what undoes it.
struct LogFault {
    const char* name;
    DWORD reason; // as the system tells it
    std::function<std::function<void()>(const std::wstring& log)> cause;
};

class LogFailureTest : public WindowTest, public ::testing::WithParamInterface<std::tuple<LogFault, bool>> {};

TEST_P(LogFailureTest, IsReportedAndLosesNothing)
{
    const auto& [fault, atStop] = GetParam();
    const std::string earlier = "15.12.2026 9:00:00: Started\r\n", started = StartedLine();
    const std::wstring log = Scratch->Path() + L"\\zamblo.log";
    WriteFileBytes(log, earlier);
    std::string kept = earlier;
    if (atStop) {
        Click(Form1->BitBtn1);
        ASSERT_TRUE(Errors.empty());
        kept += started;
    }
    std::function<void()> undo = fault.cause(log);

    // A hold is waited out by the clock: here every look finds it 100 ms later.
    int reads = 0;
    Hooks::TickCount64 = [&] { return 1'000'000 + 100 * static_cast<std::uint64_t>(reads++); };
    Click(atStop ? Form1->BitBtn2 : Form1->BitBtn1);

    // The error is shown, with the log's full path and the system's reason, and the stopwatch
    // has started or stopped all the same.
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors[0], LogFailureMessage(fault.reason)) << ToUtf8(Errors[0]);
    EXPECT_EQ(Form1->Ticker1.Enabled(), !atStop);
    EXPECT_EQ(IsWindowEnabled(Form1->BitBtn1) != FALSE, atStop);

    // Nothing written before is lost or spoilt, the program still answers, and once the cause
    // is gone the next entry is written.
    undo();
    EXPECT_EQ(ReadFileBytes(log), kept);
    Click(atStop ? Form1->BitBtn1 : Form1->BitBtn2);
    EXPECT_EQ(Errors.size(), 1u);
    EXPECT_EQ(ReadFileBytes(log), kept + (atStop ? started : FinishedLine("00:00:00.0")));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LogFailureTest,
    ::testing::Combine(::testing::Values(LogFault{"LockedByAnotherProgram", ERROR_SHARING_VIOLATION,
                                                  [](const std::wstring& log) -> std::function<void()> {
                                                      HANDLE lock =
                                                          CreateFileW(log.c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                                                      nullptr, OPEN_EXISTING, 0, nullptr);
                                                      EXPECT_NE(lock, INVALID_HANDLE_VALUE);
                                                      return [lock] { CloseHandle(lock); };
                                                  }},
                                         // The person moved the log away and made a folder of its name.
                                         LogFault{"LogIsAFolder", ERROR_ACCESS_DENIED,
                                                  [](const std::wstring& log) -> std::function<void()> {
                                                      const std::wstring aside = log + L".aside";
                                                      EXPECT_TRUE(MoveFileW(log.c_str(), aside.c_str()));
                                                      EXPECT_TRUE(CreateDirectoryW(log.c_str(), nullptr));
                                                      return [log, aside] {
                                                          RemoveDirectoryW(log.c_str());
                                                          MoveFileW(aside.c_str(), log.c_str());
                                                      };
                                                  }},
                                         // The current directory is one where no file can be made, even by an
                                         // administrator (under Wine, Linux's /proc, which has no such file).
                                         LogFault{"FolderWhereNothingCanBeCreated",
                                                  UnderWine() ? DWORD{ERROR_FILE_NOT_FOUND}
                                                              : DWORD{ERROR_ACCESS_DENIED},
                                                  [](const std::wstring& log) -> std::function<void()> {
                                                      const std::wstring folder = log.substr(0, log.rfind(L'\\'));
                                                      EXPECT_TRUE(SetCurrentDirectoryW(
                                                          FolderWhereNothingCanBeCreated(folder).c_str()));
                                                      return [folder] { SetCurrentDirectoryW(folder.c_str()); };
                                                  }}),
                       ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<LogFault, bool>>& info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "AtStop" : "AtStart");
    });

} // namespace
