#pragma once
// The About window: name and version, credits, links, and a carousel of maxims.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Classes.h"
#include "Platform/Buttons.h"
#include "Platform/ExtCtrls.h"
#include "Platform/StdCtrls.h"
#include "Platform/Forms.h"
#include "resource.h"
#include "Lib/uAppVersion.h"

class TAboutForm : public TForm {
public:
    TAboutForm();

    TBitBtn BitBtn1{*this, IDOK};
    TButton PrevBtn{*this, IDC_PREVBTN};
    TMemo Memo1{*this, IDC_MEMO1};
    TButton NextBtn{*this, IDC_NEXTBTN};
    TLinkLabel Label3{*this, IDC_ABOUT_LABEL3};
    TLinkLabel Label5{*this, IDC_ABOUT_LABEL5};
    TLabel Label1{*this, IDC_ABOUT_LABEL1};
    TLabel Label2{*this, IDC_ABOUT_LABEL2};
    TLabel Label4{*this, IDC_ABOUT_LABEL4};

    void FormCreate(TObject* Sender) override;
    void FormShow(TObject* Sender) override;
    void Label3Click(TObject* Sender);
    void NextBtnClick(TObject* Sender);
    void PrevBtnClick(TObject* Sender);
    // Steps forward: through the maxims already drawn in this opening, then a new draw.
    void ShowNext();

private:
    // The check mark, the arrows' size and the links fitted to their text: set on the first
    // showing, since at start-up nobody sees them and the main window would wait for them.
    void SetLooks();
};

extern TAboutForm* AboutForm;

extern std::unique_ptr<TVersionInfo> VersionInfo;
extern std::wstring MajorNum, MinorNum, RevisionNum, BuildNum;

// The maxims, and how the carousel goes through them.
extern const char* const Words[34]; // UTF-8
// How often each maxim has been drawn in this run.
extern std::vector<std::int32_t> ShowCounters;
// The maxims drawn since the window was last shown, oldest first, and which one is shown.
extern std::vector<std::int32_t> History;
extern std::int32_t HistoryPointer;
