#pragma once
// The main window: the stopwatch and its log.
#include <cstdint>
#include <string>

#include "Platform/ActnList.h"
#include "Platform/Classes.h"
#include "Platform/Controls.h"
#include "Platform/Forms.h"
#include "Platform/Ticker.h"
#include "resource.h"

class TForm1 : public TForm {
public:
    TForm1();

    TButton BitBtn1{*this, IDC_BITBTN1};
    TButton BitBtn2{*this, IDC_BITBTN2};
    TLabel Label1{*this, IDC_LABEL1};
    TCheckBox CheckBox1{*this, IDC_CHECKBOX1};
    TLabel Label2{*this, IDC_LABEL2};
    TActionList ActionList1;
    TAction StartAction{ActionList1, L"Старт"};
    TAction StopAction{ActionList1, L"Стоп"};
    TAction OnTopAction{ActionList1, L"Поверх окон"};
    TTicker Ticker1{*this, 100};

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

struct TTextFile {
    std::wstring Name;
};
extern TTextFile LogFile;

void WriteToLog(const std::wstring& S);
