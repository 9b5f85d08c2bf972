// The log's faults staged for real on the Linux side (tests/staged/staged-fs.sh, run by CTest around
// these tests): a full file system, a log that no one may write, and a disk that fails to take
// what was written. Each time the error is shown, the stopwatch has changed state, nothing
// written before is lost or spoilt, and once the cause is gone the next entry is written
// whole. And an entry is on the disk, not only in the system's cache, before Zamblo goes on.
#include <windows.h>

#include <cstdio>

#include "outside/Outside.h"
#include "Platform/Handles.h"
#include "Platform/TextFiles.h"
#include "Platform/Text.h"
#include "Support.h"
#include "Zamblo/umain.h"

namespace {

// Where the Linux side staged them, and its script, as the suite's Wine runner says.
const std::wstring StagedOnLinux = EnvironmentVariable(L"ZAMBLO_STAGED");
const std::wstring Staged = L"Z:" + StagedOnLinux;

class StagedFault : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (StagedOnLinux.empty())
            GTEST_SKIP() << "not staged: run outside the suite's Linux side (ZAMBLO_STAGED is not set)";
        const std::string reason = ReadFileBytes(Staged + L"\\not-staged");
        if (!reason.empty())
            GTEST_SKIP() << "not staged: " << reason;
        // The small file system, not a folder left where it was: these tests fill it.
        ULARGE_INTEGER size{};
        if (!GetDiskFreeSpaceExW((Staged + L"\\full\\").c_str(), nullptr, &size, nullptr) ||
            size.QuadPart > 1024 * 1024)
            GTEST_SKIP() << "not staged: the set-up on the Linux side (tests/staged/staged-fs.sh mount) did not run";
    }
    void TearDown() override
    {
        SetCurrentDirectoryW(Scratch->Path().c_str());
        WindowTest::TearDown();
    }

    // Start fails on the log and is reported, with the log's full path and the system's reason,
    // and whether the line may be in the file; the stopwatch runs all the same.
    void StartFailsVisibly(DWORD reason, bool lineLeft = false)
    {
        Click(Form1->BitBtn1);
        ASSERT_EQ(Errors.size(), 1u);
        EXPECT_EQ(Errors[0], LogFailureMessage(reason, lineLeft)) << ToUtf8(Errors[0]);
        std::printf("reported: %s\n", ToUtf8(Errors[0]).c_str());
        EXPECT_TRUE(Form1->Ticker1.Enabled());
        EXPECT_FALSE(IsWindowEnabled(Form1->BitBtn1));
    }

    // As another copy that takes the log's append lock and keeps it, through `holder`. The lock
    // is waited for by the clock: from now on every look finds it 100 ms later.
    void KeepTheAppendLock(const std::wstring& log, UniqueFileHandle& holder)
    {
        holder.reset(CreateFileW(log.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                 0, nullptr));
        ASSERT_NE(holder.get(), INVALID_HANDLE_VALUE);
        OVERLAPPED lock{};
        lock.OffsetHigh = AppendLockOffsetHigh;
        ASSERT_TRUE(LockFileEx(holder.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &lock));
        Hooks::TickCount64 = [this] { return Ticks += 100; };
    }
};

// Writes until the file system refuses even one more byte.
void FillToTheLastByte(const std::wstring& path)
{
    UniqueFileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_NE(file.get(), INVALID_HANDLE_VALUE);
    const std::string block(65536, 'x');
    for (DWORD size : {65536u, 4096u, 512u, 1u}) {
        DWORD written = 0;
        while (WriteFile(file.get(), block.data(), size, &written, nullptr) && written == size) {
        }
    }
    DWORD written = 0;
    EXPECT_FALSE(WriteFile(file.get(), "x", 1, &written, nullptr) && written == 1) << "the disk is not full";
}

struct FullDiskCase {
    const char* name;
    size_t roomAtTheLogsEnd; // bytes left in the log's last block of the file system
    // Another copy holds the append lock and keeps it: once the wait is over, the lock is what
    // is reported, and nothing is written.
    bool lockKeptByAnother;
};

class FullDisk : public StagedFault, public ::testing::WithParamInterface<FullDiskCase> {};

TEST_P(FullDisk, IsReportedAndTheNextEntryWrittenWholeOnceThereIsRoom)
{
    const std::wstring folder = Staged + L"\\full";
    ASSERT_TRUE(SetCurrentDirectoryW(folder.c_str()));
    const std::wstring log = folder + L"\\zamblo.log", filler = folder + L"\\filler";
    struct Cleanup {
        std::wstring log, filler;
        ~Cleanup()
        {
            DeleteFileW(filler.c_str());
            DeleteFileW(log.c_str());
        }
    } cleanup{log, filler};

    // Earlier entries fill the log up to the room the case leaves in its last 4 KiB block,
    // so that the next line either finds no room at all or is cut off part-way.
    const std::string entry = "15.12.2026 9:00:00: Started\r\n";
    std::string earlier;
    while (earlier.size() + entry.size() <= 4096 - GetParam().roomAtTheLogsEnd)
        earlier += entry;
    earlier += std::string(4096 - GetParam().roomAtTheLogsEnd - earlier.size() - 2, '.') + "\r\n";
    WriteFileBytes(log, earlier);
    ASSERT_EQ(ReadFileBytes(log).size(), 4096 - GetParam().roomAtTheLogsEnd);
    FillToTheLastByte(filler);
    UniqueFileHandle other;
    if (GetParam().lockKeptByAnother) {
        ASSERT_NO_FATAL_FAILURE(KeepTheAppendLock(log, other));
    }

    StartFailsVisibly(GetParam().lockKeptByAnother ? ERROR_LOCK_VIOLATION : ERROR_DISK_FULL);
    EXPECT_EQ(ReadFileBytes(log), earlier) << "the log changed";

    other.reset();
    ASSERT_TRUE(DeleteFileW(filler.c_str()));
    Click(Form1->BitBtn2);
    EXPECT_EQ(Errors.size(), 1u);
    EXPECT_EQ(ReadFileBytes(log), earlier + FinishedLine("00:00:00.0"));
}

INSTANTIATE_TEST_SUITE_P(Staged, FullDisk,
                         ::testing::Values(FullDiskCase{"NoRoomAtAll", 0, false},
                                           FullDiskCase{"RoomForPartOfALine", 10, false},
                                           FullDiskCase{"RoomForPartOfALineAndTheLockKept", 10, true}),
                         [](const ::testing::TestParamInfo<FullDiskCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(StagedFault, AReadOnlyLogIsReportedKeptAndWrittenOnceWritable)
{
    const std::wstring folder = Staged + L"\\readonly";
    const std::wstring log = folder + L"\\zamblo.log";
    ASSERT_TRUE(SetCurrentDirectoryW(folder.c_str()));
    const std::string earlier = ReadFileBytes(log);
    ASSERT_FALSE(earlier.empty());

    StartFailsVisibly(ERROR_ACCESS_DENIED);
    EXPECT_EQ(ReadFileBytes(log), earlier);

    // The cause removed on the Linux side: Wine starts Linux programs as they are, but gives
    // no process handle for them (so no ChildProcess), and the effect is waited for instead.
    std::wstring command =
        L"/bin/bash \"" + EnvironmentVariable(L"ZAMBLO_STAGED_SCRIPT") + L"\" writable \"" + StagedOnLinux + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION remount{};
    ASSERT_TRUE(
        CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &remount));
    CloseHandle(remount.hThread);
    CloseHandle(remount.hProcess);
    ASSERT_TRUE(WaitFor([&] {
        UniqueFileHandle probe(CreateFileW(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                           OPEN_EXISTING, 0, nullptr));
        return probe.get() != INVALID_HANDLE_VALUE;
    })) << "the folder did not become writable";

    Click(Form1->BitBtn2);
    EXPECT_EQ(Errors.size(), 1u);
    EXPECT_EQ(ReadFileBytes(log), earlier + FinishedLine("00:00:00.0"));
}

// The log's folder seen through a file system that keeps a journal of the writes and flushes
// to the disk that reach it (tests/staged/flush-fs.py), and fails every flush while told to.
class StagedFlush : public StagedFault {
protected:
    const std::wstring Folder = Staged + L"\\flushed";
    const std::wstring Log = Folder + L"\\zamblo.log";
    const std::wstring Journal = Staged + L"\\flush-journal";
    const std::wstring FailFlushes = Staged + L"\\fail-flush";
    const std::wstring FailTruncations = Staged + L"\\fail-truncate";

    void SetUp() override
    {
        StagedFault::SetUp();
        if (IsSkipped())
            return;
        const std::string reason = ReadFileBytes(Staged + L"\\not-staged-flushed");
        if (!reason.empty())
            GTEST_SKIP() << "not staged: " << reason;
        ASSERT_TRUE(SetCurrentDirectoryW(Folder.c_str()));
    }
    void TearDown() override
    {
        DeleteFileW(FailFlushes.c_str());
        DeleteFileW(FailTruncations.c_str());
        DeleteFileW(Log.c_str());
        StagedFault::TearDown();
    }

    // What reached the log's file system since the journal was last cleared: one word for
    // each write to the log and each flush of it to the disk.
    std::string LogJournal()
    {
        std::string events, line;
        for (char c : ReadFileBytes(Journal)) {
            if (c != '\n') {
                line += c;
                continue;
            }
            if (line.rfind("write zamblo.log ", 0) == 0)
                events += "write ";
            else if (line.rfind("fsync", 0) == 0 && line.substr(line.find(' ')) == " zamblo.log")
                events += line.substr(0, line.find(' ')) + " "; // fsync, fsync-failed, fsync-EOPNOTSUPP
            line.clear();
        }
        return events;
    }
    void ClearJournal() { DeleteFileW(Journal.c_str()); }
};

TEST_F(StagedFlush, EachEntryIsOnTheDiskBeforeTheStopwatchGoesOn)
{
    ClearJournal();
    Click(Form1->BitBtn1);
    EXPECT_EQ(LogJournal(), "write fsync ") << "after Start";
    Click(Form1->BitBtn2);
    EXPECT_EQ(LogJournal(), "write fsync write fsync ") << "after Stop";
    EXPECT_TRUE(Errors.empty());
    EXPECT_EQ(ReadFileBytes(Log), StartedLine() + FinishedLine("00:00:00.0"));
}

TEST_F(StagedFlush, AFailedFlushIsReportedAndTheLogKeptAsItWas)
{
    const std::string earlier = "15.12.2026 9:00:00: Started\r\n15.12.2026 9:00:05: Finished after 00:00:05.0\r\n";
    WriteFileBytes(Log, earlier);
    WriteFileBytes(FailFlushes, "");
    ClearJournal();

    StartFailsVisibly(ERROR_NOT_READY); // an input/output error, as Wine tells it
    EXPECT_EQ(LogJournal(), "write fsync-failed ") << "the entry was not flushed";
    EXPECT_EQ(ReadFileBytes(Log), earlier);

    ASSERT_TRUE(DeleteFileW(FailFlushes.c_str()));
    Click(Form1->BitBtn2);
    EXPECT_EQ(Errors.size(), 1u);
    EXPECT_EQ(ReadFileBytes(Log), earlier + FinishedLine("00:00:00.0"));
}

// A file system that cannot flush at all, and says so (some network drives): every entry is
// written and kept, and nothing is reported.
TEST_F(StagedFlush, ADriveThatCannotFlushKeepsEveryEntry)
{
    WriteFileBytes(FailFlushes, "EOPNOTSUPP");
    ClearJournal();
    Click(Form1->BitBtn1);
    Click(Form1->BitBtn2);
    EXPECT_EQ(LogJournal(), "write fsync-EOPNOTSUPP write fsync-EOPNOTSUPP ") << "not staged as it should be";
    EXPECT_TRUE(Errors.empty()) << ToUtf8(Errors[0]);
    EXPECT_EQ(ReadFileBytes(Log), StartedLine() + FinishedLine("00:00:00.0"));
}

// The rules of a failed flush, a row each: which refusals mean a drive that cannot flush (the line
// kept, nothing said), which are reported; and when the line is truncated away, and when it is
// left in the file, which the message then says.
struct FlushRule {
    const char* name;
    const char* flushError;    // what every flush fails with, as the file system says it (errno)
    const char* truncateError; // what every truncation fails with; nullptr: they work
    DWORD reported;            // ERROR_SUCCESS: nothing reported
    bool lineInFile;
};

class FlushRules : public StagedFlush, public ::testing::WithParamInterface<FlushRule> {};

TEST_P(FlushRules, AreKept)
{
    const FlushRule& rule = GetParam();
    const std::string earlier = "15.12.2026 9:00:00: Started\r\n";
    WriteFileBytes(Log, earlier);
    WriteFileBytes(FailFlushes, rule.flushError);
    if (rule.truncateError)
        WriteFileBytes(FailTruncations, rule.truncateError);
    ClearJournal();

    Click(Form1->BitBtn1);
    const std::string journal = ReadFileBytes(Journal);
    EXPECT_NE(
        journal.find(std::string("fsync-") + (std::string(rule.flushError) == "EIO" ? "failed" : rule.flushError)),
        std::string::npos)
        << "the flush was not refused as staged: " << journal;
    if (rule.truncateError) {
        EXPECT_NE(journal.find(std::string("truncate-") + rule.truncateError), std::string::npos)
            << "the truncation was not refused as staged: " << journal;
    }
    if (rule.reported == ERROR_SUCCESS) {
        EXPECT_TRUE(Errors.empty()) << ToUtf8(Errors[0]);
    } else {
        ASSERT_EQ(Errors.size(), 1u);
        EXPECT_EQ(Errors[0], LogFailureMessage(rule.reported, rule.lineInFile)) << ToUtf8(Errors[0]);
    }
    EXPECT_EQ(ReadFileBytes(Log), earlier + (rule.lineInFile ? StartedLine() : ""));
    EXPECT_TRUE(Form1->Ticker1.Enabled());
}

INSTANTIATE_TEST_SUITE_P(
    Staged, FlushRules,
    ::testing::Values(
        // Wine tells EISDIR as STATUS_INVALID_DEVICE_REQUEST, which network drives answer on Windows.
        FlushRule{"CannotFlushInvalidFunction", "EISDIR", nullptr, ERROR_SUCCESS, true},
        FlushRule{"CannotFlushNotSupported", "EOPNOTSUPP", nullptr, ERROR_SUCCESS, true},
        FlushRule{"FlushAccessDenied", "EACCES", nullptr, ERROR_ACCESS_DENIED, false},
        FlushRule{"TruncationRefused", "EIO", "EPERM", ERROR_NOT_READY, true}),
    [](const ::testing::TestParamInfo<FlushRule>& info) { return std::string(info.param.name); });

} // namespace
