#include "TextFiles.h"

#include <cstdint>
#include <iterator>
#include <string_view>

#include "SysUtils.h"
#include "Text.h"

bool TWaitBudget::Spent()
{
    const std::uint64_t now = TickCount64();
    if (!FStarted) {
        FStarted = true;
        FSince = now;
    }
    return now - FSince >= Ms;
}

namespace {

std::wstring FullPath(const std::wstring& name)
{
    wchar_t buffer[MAX_PATH * 2];
    const DWORD length = GetFullPathNameW(name.c_str(), static_cast<DWORD>(std::size(buffer)), buffer, nullptr);
    return length && length < std::size(buffer) ? std::wstring(buffer, length) : name;
}

// Tries the step until it succeeds, fails for a reason that `waited` does not wait out, or the
// budget is spent, pausing `pauseMs` between tries. Bounded in time, not in tries: a Sleep lasts
// a whole timer period on Windows, however short it is asked to be. Gives the step's last
// error, or ERROR_SUCCESS.
template <class Waited, class Step> DWORD TryWithin(TWaitBudget& budget, DWORD pauseMs, Waited waited, Step step)
{
    for (;;) {
        const DWORD error = step();
        if (error == ERROR_SUCCESS || !waited(error) || budget.Spent())
            return error;
        Sleep(pauseMs);
    }
}

// Copies of a program appending to one file take turns. Append-only writes are atomic on
// Windows itself, but not on every system that runs the program (Wine finds the end of the
// file and writes in two steps, and entries get lost). The turn is a lock on one byte far
// beyond any real data, so readers and other programs never notice it. A copy holds it for the
// moment of one write; a turn that never comes (a copy that hangs, a file system without locks)
// is waited for only as long as the budget lasts, and the entry is written all the same.
class AppendTurn {
public:
    AppendTurn(HANDLE file, TWaitBudget& budget) : FFile(file)
    {
        const auto taken = [](DWORD error) { return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING; };
        FLocked = TryWithin(budget, 1, taken, [this] {
                      OVERLAPPED at = Position();
                      return LockFileEx(FFile, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)
                                 ? ERROR_SUCCESS
                                 : GetLastError();
                  }) == ERROR_SUCCESS;
    }
    ~AppendTurn()
    {
        if (FLocked) {
            OVERLAPPED at = Position();
            UnlockFileEx(FFile, 0, 1, 0, &at);
        }
    }
    AppendTurn(const AppendTurn&) = delete;
    AppendTurn& operator=(const AppendTurn&) = delete;

    // Whether the turn came: only then does nothing else append while this copy writes.
    bool Held() const { return FLocked; }

private:
    static OVERLAPPED Position()
    {
        OVERLAPPED at{};
        at.OffsetHigh = AppendTurnOffsetHigh;
        return at;
    }
    HANDLE FFile;
    bool FLocked = false;
};

// Another program holding the file for a moment (virus scanners, indexers, backup and sync
// agents open a file right after it was written, some without sharing it) is waited out while
// the budget lasts; a longer hold is reported.
template <class Step> DWORD WaitOutHold(TWaitBudget& budget, Step step)
{
    const auto held = [](DWORD error) { return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION; };
    return TryWithin(budget, 10, held, step);
}

// Whether the file's last byte ends a line. A person may have added a note and saved the log
// without a line end after it (Notepad adds none); the next entry must still start a line of
// its own. An empty file ends no line and needs none.
bool EndsMidLine(HANDLE file, std::int64_t size)
{
    if (size <= 0)
        return false;
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(size - 1);
    at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(size - 1) >> 32);
    char last = 0;
    DWORD read = 0;
    return ReadFile(file, &last, 1, &read, &at) && read == 1 && last != '\n';
}

// A write cut short (a full disk) can leave the start of a line behind, and the next entry
// would be glued to it; an entry the disk did not take is not kept either. The file is put
// back to where it ended before, provided nothing lies beyond that end but what this one
// write could have put there.
void RemoveFragment(const std::wstring& name, std::int64_t end, std::size_t attempted)
{
    UniqueFileHandle file(CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (file.get() == INVALID_HANDLE_VALUE || !GetFileSizeEx(file.get(), &size) || size.QuadPart <= end ||
        size.QuadPart > end + static_cast<std::int64_t>(attempted))
        return;
    LARGE_INTEGER at{};
    at.QuadPart = end;
    if (SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN))
        SetEndOfFile(file.get());
}

} // namespace

void TTextFile::Raise(DWORD code) const
{
    throw EInOutError(OSErrorText(L"Не удалось записать в " + FWhat + L" «" + FullPath(Name) + L"»", code));
}

void TTextFile::Append()
{
    FFile.reset();
    FBudget = TWaitBudget();
    // Append-only access: every write lands at the end of the file, and nothing already
    // in it can be overwritten.
    HANDLE opened = INVALID_HANDLE_VALUE;
    const DWORD error = WaitOutHold(FBudget, [&] {
        opened = CreateFileW(Name.c_str(), FILE_APPEND_DATA | GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        return opened == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    });
    FFile.reset(opened);
    if (error != ERROR_SUCCESS)
        Raise(error);
}

void TTextFile::WriteLn(const std::wstring& text)
{
    if (!FFile)
        Raise(ERROR_INVALID_HANDLE);
    HANDLE file = FFile.get();
    // The line, after the line end that a hand-edited file may lack: that goes in the same
    // write as the line, as one line is one write, which copies cannot tear apart.
    const std::string lineAfterLineEnd = ToUtf8(L"\r\n" + text + L"\r\n");
    DWORD error = ERROR_SUCCESS;
    {
        const AppendTurn turn(file, FBudget);
        LARGE_INTEGER end{};
        const bool knownEnd = GetFileSizeEx(file, &end);
        const std::string_view line =
            std::string_view(lineAfterLineEnd).substr(knownEnd && EndsMidLine(file, end.QuadPart) ? 0 : 2);
        // Append-only access keeps a write at the end only on local files, as Windows documents
        // it: the turn is held, so the end found now is where the line goes on a share too.
        SetFilePointerEx(file, LARGE_INTEGER{}, nullptr, FILE_END);
        DWORD written = 0;
        error = WaitOutHold(FBudget, [&] {
            return WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) ? ERROR_SUCCESS
                                                                                                    : GetLastError();
        });
        if (error == ERROR_SUCCESS && written != line.size())
            error = ERROR_DISK_FULL;
        // The line is kept once the disk has it, not the system's cache: a power cut then cannot
        // take it, and a failure the system would meet only when it writes the cache out (a
        // share gone, a stick pulled, a disk failing) is reported now, not never. Some network
        // redirectors and virtual drives cannot flush at all and say so: there the line goes as
        // far as it can, and is kept.
        if (error == ERROR_SUCCESS && !FlushFileBuffers(file)) {
            const DWORD flushError = GetLastError();
            if (flushError != ERROR_INVALID_FUNCTION && flushError != ERROR_NOT_SUPPORTED)
                error = flushError;
        }
        // Taken back only while no other copy can append: without the turn, what lies beyond the
        // end may be another copy's entry, and the file is left as it is.
        if (error != ERROR_SUCCESS && knownEnd && turn.Held())
            RemoveFragment(Name, end.QuadPart, line.size());
    }
    if (error != ERROR_SUCCESS) {
        // Nothing holds the file once a line failed: its person may move it, or free the disk.
        FFile.reset();
        Raise(error);
    }
}

void TTextFile::CloseFile()
{
    if (FFile && !CloseHandle(FFile.release()))
        Raise(GetLastError());
}
