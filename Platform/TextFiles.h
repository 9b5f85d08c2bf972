#pragma once
// Text files as the runtime offers them (assign a name, append, write a line, close), made for a
// log that several copies of a program append to and people read and edit. Each line is one
// write, starts a line of its own and is flushed to the disk before WriteLn returns.
//
// What WriteLn does when something goes wrong:
// - Waited out, within one wait budget of about a second for the whole line: another program's
//   hold on the file (a sharing or lock violation) and another copy's append lock. A lock kept
//   past the budget is reported (ERROR_LOCK_VIOLATION) and nothing written: two copies writing
//   at once can put their lines at one end (on shares, under Wine). A file system without locks
//   is written to without one.
// - Not a failure: a flush refused with ERROR_INVALID_FUNCTION or ERROR_NOT_SUPPORTED (a drive
//   that cannot flush, some network and virtual drives); the line is kept.
// - Reported, as EInOutError with the system's reason: anything else (a hold past the budget, a
//   full disk, a write or flush that fails).
// - A line that failed is truncated away, when the append lock was held and the file could be
//   truncated; otherwise (no locks, a truncation refused) it is left, and the message says the
//   line may be in the file.
#include <windows.h>

#include <cstdint>
#include <string>

#include "Errors.h"
#include "Handles.h"

// The error a text file raises.
class EInOutError : public EError {
public:
    using EError::EError;
};

// Copies of a program appending to one file take an append lock: a byte-range lock on one byte
// at this offset (an OVERLAPPED's OffsetHigh), far beyond any real data.
constexpr DWORD AppendLockOffsetHigh = 0x7FFFFFFF;

// The wait budget of one line, by the clock, for all its waits together: the window answers
// nothing while it waits. It starts at the first wait.
class TWaitBudget {
public:
    static constexpr std::uint64_t Ms = 1000;

    // Whether the budget is spent: true once Ms have gone by since the first look.
    bool Spent();

private:
    bool FStarted = false;
    std::uint64_t FSince = 0;
};

class TTextFile {
public:
    // What the file is to the person told of a failure ("журнал"): "Не удалось записать в
    // журнал «C:\...\zamblo.log»: <the system's reason>".
    explicit TTextFile(std::wstring what) : FWhat(std::move(what)) {}

    // The file's name, resolved against the current directory whenever it is opened.
    std::wstring Name;

    // Opens the file to append, made empty when missing; closes it first if still open.
    void Append();
    // Writes the text and CR LF as one line, after a CR LF where the file does not end a line.
    void WriteLn(const std::wstring& text);
    // Closes the file.
    void CloseFile();

private:
    [[noreturn]] void Raise(DWORD code, bool lineLeft = false) const;

    std::wstring FWhat;
    UniqueFileHandle FFile;
    TWaitBudget FBudget;
};
