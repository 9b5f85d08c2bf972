#pragma once
// A small component library over Win32: the application object, forms created from dialog
// resources, controls, actions bound to them and a periodic ticker. Every call from Win32
// into the program's handlers passes TApplication::HandleException, so no C++ exception
// ever crosses a window procedure.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Handles.h"

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

class TForm;
class TAction;

enum TAnchor : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };

enum TModalResult : int { mrNone = 0, mrOK = IDOK, mrCancel = IDCANCEL };

// A control of a form's dialog layout, found by its id when the form is created.
class TControl : public TObject {
public:
    TControl(TForm& owner, int id);
    ~TControl() override;

    HWND Handle() const { return FHandle; }
    operator HWND() const { return FHandle; }
    int Id() const { return FId; }

    virtual std::wstring Caption() const;
    virtual void SetCaption(const std::wstring& text);
    bool Enabled() const;
    void SetEnabled(bool value);
    bool Checked() const;
    void SetChecked(bool value);

    // A font of the control's own, derived from the form's font.
    void SetFont(int characterHeight, bool bold = false, bool underline = false);
    void SetAnchors(unsigned anchors) { FAnchors = anchors; }
    // Fits the width to the caption in the control's font, keeping the anchored edge.
    void AutoSize();
    // Drawn in the system's hyperlink colour, with a hand cursor over it (labels).
    void SetHotTrack(bool value) { FHotTrack = value; }
    bool HotTrack() const { return FHotTrack; }
    // A small picture at the left of a button's caption, from an icon resource of the
    // program (the check mark of an OK button).
    void SetGlyph(const wchar_t* iconName, int size = 16);
    // What a screen reader calls the control, when its caption does not say (a symbol, a
    // control without one), and the key that does the same as the control.
    void SetAccessibleName(std::wstring name, std::wstring shortcut = L"");
    virtual std::wstring AccessibleName() const { return FAccessibleName; }
    // Clicking the control sets the form's modal result to this value (when not mrNone).
    void SetModalResult(TModalResult value) { FModalResult = value; }

    // The action whose caption, enabled and checked state the control shows, and which a
    // click of the control executes.
    void SetAction(TAction& action);
    TAction* Action() const { return FAction; }

    TNotifyEvent OnClick;

protected:
    TForm& FOwner;

private:
    friend class TForm;
    void Attach(HWND handle);
    void Click();
    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                         DWORD_PTR self);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void Realign(int clientWidth, int clientHeight);

    HWND FHandle = nullptr;
    int FId;
    TAction* FAction = nullptr;
    unsigned FAnchors = akLeft | akTop;
    TModalResult FModalResult = mrNone;
    bool FHotTrack = false;
    bool FTabStopLabel = false;
    RECT FBounds{};  // as laid out, in client coordinates
    SIZE FClient{};  // the form's client size at that time
    UniqueFont FFont;
    std::wstring FAccessibleName;
    std::wstring FShortcut;
};

using TButton = TControl;
using TCheckBox = TControl;
using TLabel = TControl;
using TMemo = TControl;

// A link drawn by the SysLink control: its caption is the plain text, the control shows it
// as one link. Clicked by mouse or by Enter when focused. A screen reader reads its caption.
class TLinkLabel : public TControl {
public:
    using TControl::TControl;
    std::wstring Caption() const override;
    void SetCaption(const std::wstring& text) override;
    std::wstring AccessibleName() const override { return Caption(); }
};

// The colour links are drawn in.
COLORREF LinkColor();

class TActionList : public TObject {
public:
    std::vector<TAction*> Actions;
};

class TAction : public TObject {
public:
    TAction(TActionList& list, std::wstring caption);

    const std::wstring& Caption() const { return FCaption; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    bool Checked() const { return FChecked; }
    void SetChecked(bool value);

    // Runs OnExecute once when the action is enabled; false when it did not run.
    bool Execute();

    TNotifyEvent OnExecute;

private:
    friend class TControl;
    void Update(TControl& client) const;

    std::wstring FCaption;
    bool FEnabled = true;
    bool FChecked = false;
    std::vector<TControl*> FClients;
};

// A periodic tick over SetTimer, delivered through the message loop.
class TTicker : public TObject {
public:
    TTicker(TForm& owner, UINT interval);
    ~TTicker() override;

    UINT Interval() const { return FInterval; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    UINT_PTR TimerId() const { return FTimerId; }

    TNotifyEvent OnTimer;

private:
    friend class TForm;
    void Apply();

    TForm& FOwner;
    UINT FInterval;
    bool FEnabled = false;
    UINT_PTR FTimerId;
};

enum TFormStyle { fsNormal, fsSystemStayOnTop };

// A window made from the dialog resource named after its class in upper case.
class TForm : public TObject {
public:
    explicit TForm(const std::wstring& className);
    ~TForm() override;

    HWND Handle() const { return FHandle; }
    operator HWND() const { return FHandle; }

    std::wstring Caption() const;
    bool Visible() const;
    void Show();
    void Hide();
    // Shows the form modally: the other forms take no input until the modal result is set;
    // ticks and painting go on. Returns the modal result.
    int ShowModal();
    bool Modal() const { return FModal; }
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult value) { FModalResult = value; }

    TFormStyle FormStyle() const { return FFormStyle; }
    void SetFormStyle(TFormStyle value);

    // The control that has the focus when the form is shown (else the first in Tab order).
    void SetActiveControl(TControl& control) { FActiveControl = &control; }

    // Gives the keyboard focus to the control when the form has lost track of it (the
    // focused control was disabled), so keyboard users are never left with no focus.
    void KeepFocusOn(TControl& control);

protected:
    virtual void FormCreate(TObject* /*Sender*/) {}
    virtual void FormShow(TObject* /*Sender*/) {}
    // Sees every key pressed in the form before its controls do; true when handled.
    virtual bool FormKeyDown(TObject* /*Sender*/, WPARAM /*Key*/) { return false; }

private:
    friend class TApplication;
    friend class TControl;
    friend class TTicker;

    void CreateHandle();
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    TControl* FindControl(int id) const;
    void Close();

    std::wstring FResourceName;
    HWND FHandle = nullptr;
    std::vector<TControl*> FControls;
    std::vector<TTicker*> FTickers;
    TControl* FActiveControl = nullptr;
    TFormStyle FFormStyle = fsNormal;
    TModalResult FModalResult = mrNone;
    bool FModal = false;
};

class TApplication {
public:
    // Restricts the DLL search to the system folder, then prepares common controls.
    void Initialize();

    // Creates a form from its stored layout; the first one becomes the main form.
    // The reference is set before the form's FormCreate runs.
    template <class T> void CreateForm(T*& reference)
    {
        auto form = std::make_unique<T>();
        reference = form.get();
        try {
            form->CreateHandle();
        } catch (...) {
            reference = nullptr;
            throw;
        }
        if (!FMainForm)
            FMainForm = form.get();
        FForms.push_back(std::move(form));
    }

    // Shows the main form and runs the message loop until it is closed.
    void Run();
    // Handles every message waiting now, then returns.
    void ProcessMessages();
    // Shows the exception being handled (call from a catch block) and carries on.
    void HandleException();
    // Releases every form.
    void Terminate();

    TForm* MainForm() const { return FMainForm; }
    HINSTANCE Instance() const { return FInstance; }
    bool Terminated() const { return FTerminated; }

    // Replaces the standard error report (a message box); tests record the texts.
    std::function<void(const std::wstring&)> OnException;

private:
    friend class TForm;
    void DispatchOne(MSG& message);
    void QuitLoop() { FTerminated = true; }

    HINSTANCE FInstance = nullptr;
    TForm* FMainForm = nullptr;
    std::vector<std::unique_ptr<TForm>> FForms;
    bool FTerminated = false;
};

extern TApplication Application;
