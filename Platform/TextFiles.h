#pragma once
// Text files, as the runtime offers them: a name assigned, opened to append (made when missing),
// a line written, closed; every failure raised as an input/output error carrying the system's
// reason. Made for a log that several copies of a program append to and that people read and
// edit: each line is one write, on a line of its own, on the disk before WriteLn returns, and a
// line the disk did not take is taken back (while no other copy can have appended since). The
// waits of one line, from Append to CloseFile, last about a second in all.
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

// Copies of a program take turns appending to one file: the turn is a lock on one byte at this
// offset (as an OVERLAPPED's OffsetHigh), far beyond any real data.
constexpr DWORD AppendTurnOffsetHigh = 0x7FFFFFFF;

// The waits of one line (for another program to let go of the file, for the turn among
// copies, to write) share one budget of about a second by the clock: the window answers nothing
// while it waits, so however they add up, it never stops answering for longer. The budget
// starts when the entry first has to wait.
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
    [[noreturn]] void Raise(DWORD code) const;

    std::wstring FWhat;
    UniqueFileHandle FFile;
    TWaitBudget FBudget;
};
