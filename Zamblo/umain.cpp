#include "umain.h"

#include "Platform/Errors.h"
#include "Platform/SysUtils.h"
#include "Platform/Text.h"
#include "uabout.h"

TForm1* Form1 = nullptr;

const wchar_t LogFileName[] = L"zamblo.log";
TTextFile LogFile(L"журнал");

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
    StartAction.OnExecute = MethodOf(this, &TForm1::StartActionExecute);
    StopAction.OnExecute = MethodOf(this, &TForm1::StopActionExecute);
    OnTopAction.OnExecute = MethodOf(this, &TForm1::OnTopActionExecute);
    Ticker1.OnTimer = MethodOf(this, &TForm1::Ticker1Tick);
    Label2.OnClick = MethodOf(this, &TForm1::Label2Click);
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
    // Windows serves timers on its 15.6 ms clock tick: a 100 ms timer fires every 109 ms or so
    // and the display would skip a tenth. A tick 8 ms late or more asks for the next at the next
    // tenth by the tick counter (docs/windows.md); one on time leaves the timer as it is.
    const std::uint32_t late = FTicks % Tenth;
    if (late >= LateTick)
        Ticker1.NextTickIn(Tenth - late);
}

void TForm1::Label2Click(TObject*)
{
    if (AboutForm)
        AboutForm->ShowModal();
}

void WriteToLog(const std::wstring& S)
{
    // Open it (or make it), take the date and time once, write the line, close it.
    LogFile.Append();
    const std::wstring now = DateTimeToStr(Now());
    LogFile.WriteLn(Concat({now, L": ", S}));
    LogFile.CloseFile();
}
