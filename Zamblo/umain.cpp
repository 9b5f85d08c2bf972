#include "umain.h"

#include "Platform/Errors.h"
#include "Platform/Handles.h"
#include "Platform/SysUtils.h"
#include "Platform/Text.h"
#include "uabout.h"

#include <string_view>

TForm1* Form1 = nullptr;

const wchar_t LogFileName[] = L"zamblo.log";
TTextFile LogFile;

namespace {
// How late a tick may come after its tenth began before the next is set anew: half a step of
// Windows' clock (15.6 ms), on which it serves timers and counts ticks.
constexpr std::uint32_t LateTick = 8;
// The character heights of the display and of the "?" link, in pixels.
constexpr int DisplayFontHeight = 67;
constexpr int HelpFontHeight = 13;
} // namespace

std::uint32_t ElapsedSince(std::uint32_t startTime, std::uint64_t now)
{
    return static_cast<std::uint32_t>(now - static_cast<std::uint64_t>(startTime));
}

TElapsed SplitElapsed(std::uint32_t Ticks)
{
    return {static_cast<std::int32_t>(Ticks / 3600000), static_cast<std::int32_t>((Ticks / 60000) % 60),
            static_cast<std::int32_t>((Ticks / 1000) % 60), static_cast<std::int32_t>((Ticks / Tenth) % 10)};
}

std::wstring ElapsedText(const TElapsed& elapsed)
{
    std::wstring text;
    auto twoDigits = [&text](std::int32_t value) {
        if (value < 10)
            text += L'0';
        text += IntToStr(value);
    };
    twoDigits(elapsed.Hr);
    text += L':';
    twoDigits(elapsed.Min);
    text += L':';
    twoDigits(elapsed.Sec);
    text += L'.';
    text += IntToStr(elapsed.Sec10);
    return text;
}

TForm1::TForm1() : TForm(L"TForm1")
{
    BitBtn1.SetAction(StartAction);
    BitBtn2.SetAction(StopAction);
    CheckBox1.SetAction(OnTopAction);
    Label1.SetAnchors(akTop | akLeft | akRight);
    Label1.SetShrinkToFit(true); // from 100 hours on, the time is wider than the window
    Label2.SetHotTrack(true);
    Label2.SetAccessibleName(L"О программе (F1)", L"F1");
    SetActiveControl(BitBtn1);
    StartAction.OnExecute = [this](TObject* s) { StartActionExecute(s); };
    StopAction.OnExecute = [this](TObject* s) { StopActionExecute(s); };
    OnTopAction.OnExecute = [this](TObject* s) { OnTopActionExecute(s); };
    Ticker1.OnTimer = [this](TObject* s) { Ticker1Tick(s); };
    Label2.OnClick = [this](TObject* s) { Label2Click(s); };
}

void TForm1::FormCreate(TObject*)
{
    Label1.SetFont(DisplayFontHeight);
    Label2.SetFont(HelpFontHeight, true, true);
}

bool TForm1::FormKeyDown(TObject*, WPARAM Key)
{
    // F1, the usual key for help, opens the About window from anywhere in the window, as "?" does.
    if (Key != VK_F1)
        return false;
    Label2Click(&Label2);
    return true;
}

void TForm1::GetTime()
{
    FTicks = ElapsedSince(StartTime, TickCount64());
    const TElapsed elapsed = SplitElapsed(FTicks);
    Hr = elapsed.Hr;
    Min = elapsed.Min;
    Sec = elapsed.Sec;
    Sec10 = elapsed.Sec10;
}

std::wstring TForm1::TimeToString() const { return ElapsedText({Hr, Min, Sec, Sec10}); }

void TForm1::FormShow(TObject*)
{
    StopAction.SetEnabled(false);
    LogFile.Name = LogFileName;
}

void TForm1::StartActionExecute(TObject*)
{
    StartTime = static_cast<std::uint32_t>(TickCount64());
    Hr = 0;
    Min = 0;
    Sec = 0;
    Sec10 = 0;
    Ticker1.SetEnabled(true);
    StartAction.SetEnabled(false);
    StopAction.SetEnabled(true);
    KeepFocusOn(BitBtn2);
    WriteToLog(L"Started");
}

void TForm1::StopActionExecute(TObject*)
{
    Ticker1.SetEnabled(false);
    StopAction.SetEnabled(false);
    StartAction.SetEnabled(true);
    KeepFocusOn(BitBtn1);
    WriteToLog(L"Finished after " + TimeToString());
}

void TForm1::OnTopActionExecute(TObject*)
{
    OnTopAction.SetChecked(!OnTopAction.Checked());
    Form1->SetFormStyle(OnTopAction.Checked() ? fsSystemStayOnTop : fsNormal);
}

void TForm1::Ticker1Tick(TObject*)
{
    GetTime();
    Label1.SetCaption(TimeToString());
    // Windows serves timers on its clock tick (15.6 ms, unless some program asks for finer),
    // so a steady 100 ms ticker fires every 109 ms or so, and the display would skip a tenth
    // about once a second. A tick that came late after its tenth began asks for the next when
    // the next tenth begins by the tick counter: the display changes once a tenth, within a
    // clock tick of the elapsed time. Where timers are finer than the counter, which steps by
    // the clock tick all the same, a tick can come before the counter shows its tenth: it shows
    // the last one again and asks for the rest. A tick that came on time leaves the ticker as
    // it is: setting the timer is a call to the system, and where timers keep time exactly
    // (Wine) one is all it takes.
    const std::uint32_t late = FTicks % Tenth;
    if (late >= LateTick)
        Ticker1.NextTickIn(Tenth - late);
}

void TForm1::Label2Click(TObject*)
{
    if (AboutForm)
        AboutForm->ShowModal();
}

namespace {

std::wstring FullPath(const std::wstring& name)
{
    wchar_t buffer[MAX_PATH * 2];
    const DWORD length = GetFullPathNameW(name.c_str(), static_cast<DWORD>(std::size(buffer)),
                                          buffer, nullptr);
    return length && length < std::size(buffer) ? std::wstring(buffer, length) : name;
}

[[noreturn]] void RaiseLogError(DWORD code)
{
    RaiseOSError(L"Не удалось записать в журнал «" + FullPath(LogFile.Name) + L"»", code);
}

// The waits of one entry (for another program to let go of the log, for the turn among
// copies, to write) share one budget of about a second by the clock: the window answers nothing
// while it waits, so however they add up, it never stops answering for longer. The budget
// starts when the entry first has to wait.
class TWaitBudget {
public:
    static constexpr std::uint64_t Ms = 1000;

    // Whether the budget is spent: true once Ms have gone by since the first look.
    bool Spent()
    {
        const std::uint64_t now = TickCount64();
        if (!FStarted) {
            FStarted = true;
            FSince = now;
        }
        return now - FSince >= Ms;
    }

private:
    bool FStarted = false;
    std::uint64_t FSince = 0;
};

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

// Copies of the program appending to one log take turns. Append-only writes are atomic on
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

private:
    static OVERLAPPED Position()
    {
        OVERLAPPED at{};
        at.OffsetHigh = LogTurnOffsetHigh;
        return at;
    }
    HANDLE FFile;
    bool FLocked = false;
};

// Another program holding the log for a moment (virus scanners, indexers, backup and sync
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

void WriteToLog(const std::wstring& S)
{
    TWaitBudget budget;
    // Append-only access: every write lands at the end of the file, and nothing already
    // in it can be overwritten.
    HANDLE opened = INVALID_HANDLE_VALUE;
    DWORD error = WaitOutHold(budget, [&] {
        opened = CreateFileW(LogFile.Name.c_str(), FILE_APPEND_DATA | GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        return opened == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    });
    UniqueFileHandle file(opened);
    if (error != ERROR_SUCCESS)
        RaiseLogError(error);

    // The entry, after the line end that a hand-edited log may lack: that goes in the same
    // write as the entry, as one entry is one write, which copies cannot tear apart.
    const std::string lineAfterLineEnd = ToUtf8(L"\r\n" + DateTimeToStr(Now()) + L": " + S + L"\r\n");
    {
        const AppendTurn turn(file.get(), budget);
        LARGE_INTEGER end{};
        const bool knownEnd = GetFileSizeEx(file.get(), &end);
        const std::string_view line =
            std::string_view(lineAfterLineEnd).substr(knownEnd && EndsMidLine(file.get(), end.QuadPart) ? 0 : 2);
        // Append-only access keeps a write at the end only on local files, as Windows documents
        // it: the turn is held, so the end found now is where the entry goes on a share too.
        SetFilePointerEx(file.get(), LARGE_INTEGER{}, nullptr, FILE_END);
        DWORD written = 0;
        error = WaitOutHold(budget, [&] {
            return WriteFile(file.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr)
                       ? ERROR_SUCCESS
                       : GetLastError();
        });
        if (error == ERROR_SUCCESS && written != line.size())
            error = ERROR_DISK_FULL;
        // The entry is kept once the disk has it, not the system's cache: a power cut then
        // cannot take it, and a failure the system would meet only when it writes the cache
        // out (a share gone, a stick pulled, a disk failing) is reported now, not never.
        // Some network redirectors and virtual drives cannot flush at all and say so: there
        // the entry goes as far as it can, and is kept.
        if (error == ERROR_SUCCESS && !FlushFileBuffers(file.get())) {
            const DWORD flushError = GetLastError();
            if (flushError != ERROR_INVALID_FUNCTION && flushError != ERROR_NOT_SUPPORTED)
                error = flushError;
        }
        if (error != ERROR_SUCCESS) {
            if (knownEnd)
                RemoveFragment(LogFile.Name, end.QuadPart, line.size());
            RaiseLogError(error);
        }
    }
    if (!CloseHandle(file.release()))
        RaiseLogError(GetLastError());
}
