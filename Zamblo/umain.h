#pragma once
// The main window: the stopwatch and its log.
#include <cstdint>
#include <string>

#include "Platform/ActnList.h"
#include "Platform/Classes.h"
#include "Platform/Buttons.h"
#include "Platform/StdCtrls.h"
#include "Platform/Forms.h"
#include "Platform/TextFiles.h"
#include "Platform/Ticker.h"
#include "resource.h"

// A tenth of a second, in milliseconds: the display's step and the ticker's interval.
constexpr std::uint32_t Tenth = 100;

// The elapsed time as the display shows it: hours, minutes within the hour, seconds within the
// minute, tenths within the second.
struct TElapsed {
    std::int32_t Hr = 0;
    std::int32_t Min = 0;
    std::int32_t Sec = 0;
    std::int32_t Sec10 = 0;
};
// The milliseconds elapsed from Start (the tick counter's low 32 bits then) to the counter's
// value now, modulo 2^32: right when the counter's low half wraps, and the display itself wraps
// after 49.7 days.
std::uint32_t ElapsedSince(std::uint32_t startTime, std::uint64_t now);
// The elapsed milliseconds split as the display shows them; tenths are cut, never rounded.
TElapsed SplitElapsed(std::uint32_t Ticks);
// The display text: hours with at least two digits, two of minutes and of seconds, one tenth.
std::wstring ElapsedText(const TElapsed& elapsed);

class TForm1 : public TForm {
public:
    TForm1();

    TBitBtn BitBtn1{*this, IDC_BITBTN1};
    TBitBtn BitBtn2{*this, IDC_BITBTN2};
    TLabel Label1{*this, IDC_LABEL1};
    TCheckBox CheckBox1{*this, IDC_CHECKBOX1};
    TLabel Label2{*this, IDC_LABEL2};
    TActionList ActionList1;
    TAction StartAction{ActionList1, L"Старт"};
    TAction StopAction{ActionList1, L"Стоп"};
    TAction OnTopAction{ActionList1, L"Поверх окон"};
    TTicker Ticker1{*this, Tenth};

    // The stopwatch: the tick counter's low 32 bits at Start, and the elapsed time as of
    // the last GetTime.
    std::uint32_t StartTime = 0;
    std::int32_t Hr = 0;
    std::int32_t Min = 0;
    std::int32_t Sec = 0;
    std::int32_t Sec10 = 0;
    // The elapsed milliseconds (modulo 2^32) that the last GetTime read.
    std::uint32_t FTicks = 0;

    void GetTime();
    std::wstring TimeToString() const;

    void FormCreate(TObject* Sender) override;
    void FormShow(TObject* Sender) override;
    bool FormKeyDown(TObject* Sender, WPARAM Key) override;
    void StartActionExecute(TObject* Sender);
    void StopActionExecute(TObject* Sender);
    void OnTopActionExecute(TObject* Sender);
    void Ticker1Tick(TObject* Sender);
    void Label2Click(TObject* Sender);
};

extern TForm1* Form1;

// The log: one dated line per Start and per Stop, appended to a file in the current
// directory.
extern const wchar_t LogFileName[];

extern TTextFile LogFile;

void WriteToLog(const std::wstring& S);
