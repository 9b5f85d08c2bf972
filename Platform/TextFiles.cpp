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

// The append lock. Append-only writes are atomic on local drives on Windows, not on shares nor
// under Wine (they find the end and write in two steps): two copies writing at once can put
// their lines at one end, and one is lost. A copy that keeps the lock past the budget is
// reported; a file system without locks is written to without one.
class AppendLock {
public:
    AppendLock(HANDLE file, TWaitBudget& budget) : FFile(file)
    {
        FError = TryWithin(budget, 1, Taken, [this] {
            OVERLAPPED at = Position();
            return LockFileEx(FFile, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)
                       ? ERROR_SUCCESS
                       : GetLastError();
        });
    }
    ~AppendLock()
    {
        if (Held()) {
            OVERLAPPED at = Position();
            UnlockFileEx(FFile, 0, 1, 0, &at);
        }
    }
    AppendLock(const AppendLock&) = delete;
    AppendLock& operator=(const AppendLock&) = delete;

    // Only while it is held does nothing else append.
    bool Held() const { return FError == ERROR_SUCCESS; }
    // Another copy kept it past the budget.
    bool KeptByAnother() const { return Taken(FError); }

private:
    static bool Taken(DWORD error) { return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING; }
    static OVERLAPPED Position()
    {
        OVERLAPPED at{};
        at.OffsetHigh = AppendLockOffsetHigh;
        return at;
    }
    HANDLE FFile;
    DWORD FError; // of the last try to take it
};

// Virus scanners, indexers, backup and sync agents open a file right after it was written, some
// without sharing it: such a hold is waited out while the budget lasts.
template <class Step> DWORD WaitOutHold(TWaitBudget& budget, Step step)
{
    const auto held = [](DWORD error) { return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION; };
    return TryWithin(budget, 10, held, step);
}

// Whether the last byte ends no line: Notepad saves a person's note without a line end.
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

// Truncates the file back to `end`, where it ended before a write of `attempted` bytes that
// failed; true when the file ends there now. Not when more lies beyond than that write could
// have put there.
bool Truncate(const std::wstring& name, std::int64_t end, std::size_t attempted)
{
    UniqueFileHandle file(CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (file.get() == INVALID_HANDLE_VALUE || !GetFileSizeEx(file.get(), &size) ||
        size.QuadPart > end + static_cast<std::int64_t>(attempted))
        return false;
    if (size.QuadPart <= end)
        return true;
    LARGE_INTEGER at{};
    at.QuadPart = end;
    return SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN) && SetEndOfFile(file.get());
}

} // namespace

void TTextFile::Raise(DWORD code, bool lineLeft) const
{
    std::wstring text = OSErrorText(Concat({L"Не удалось записать в ", FWhat, L" «", FullPath(Name), L"»"}), code);
    if (lineLeft)
        text += L" Строка могла остаться в файле, возможно не целиком.";
    throw EInOutError(text);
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
    // The line end a hand-edited file may lack goes in the same write as the line.
    const std::string lineAfterLineEnd = ToUtf8(Concat({L"\r\n", text, L"\r\n"}));
    DWORD error = ERROR_SUCCESS;
    bool lineLeft = false;
    {
        const AppendLock lock(file, FBudget);
        if (lock.KeptByAnother()) {
            FFile.reset();
            Raise(ERROR_LOCK_VIOLATION);
        }
        LARGE_INTEGER end{};
        const bool knownEnd = GetFileSizeEx(file, &end);
        const std::string_view line =
            std::string_view(lineAfterLineEnd).substr(knownEnd && EndsMidLine(file, end.QuadPart) ? 0 : 2);
        // Append-only access writes at the end only on local files; on a share the lock keeps
        // the end found now.
        SetFilePointerEx(file, LARGE_INTEGER{}, nullptr, FILE_END);
        DWORD written = 0;
        error = WaitOutHold(FBudget, [&] {
            return WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) ? ERROR_SUCCESS
                                                                                                    : GetLastError();
        });
        if (error == ERROR_SUCCESS && written != line.size())
            error = ERROR_DISK_FULL;
        // On the disk, not only in the cache: a power cut cannot take it, and a failure of the
        // write-back (a share gone, a disk failing) is reported now.
        if (error == ERROR_SUCCESS && !FlushFileBuffers(file)) {
            const DWORD flushError = GetLastError();
            if (flushError != ERROR_INVALID_FUNCTION && flushError != ERROR_NOT_SUPPORTED)
                error = flushError;
        }
        // Without a lock (a file system that has none), what lies beyond the end may be another
        // copy's entry.
        if (error != ERROR_SUCCESS)
            lineLeft = !(knownEnd && lock.Held() && Truncate(Name, end.QuadPart, line.size()));
    }
    if (error != ERROR_SUCCESS) {
        // Nothing holds the file once a line failed: the person may move it, or free the disk.
        FFile.reset();
        Raise(error, lineLeft);
    }
}

void TTextFile::CloseFile()
{
    if (FFile && !CloseHandle(FFile.release()))
        Raise(GetLastError());
}
