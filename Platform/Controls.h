#pragma once
// Controls: what every control of a form's dialog layout has. Each kind is a class of its own,
// by family: StdCtrls (labels, push buttons, check boxes, memos), Buttons (a button with a
// glyph), ExtCtrls (links). A control is found by its id when its form is made: a setter marked
// "stored" may be called before, the others need the window.
#include <windows.h>

#include <string>

#include "Classes.h"
#include "Handles.h"

enum TAnchor : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };

enum TModalResult : int { mrNone = 0, mrOK = IDOK, mrCancel = IDCANCEL };

class TControl : public TObject {
public:
    TControl(TWinControl& owner, int id);
    ~TControl() override;

    HWND Handle() const { return FHandle; }
    operator HWND() const { return FHandle; }
    int Id() const { return FId; }

    virtual std::wstring Caption() const;
    virtual void SetCaption(const std::wstring& text);
    bool Enabled() const;
    void SetEnabled(bool value);
    // A font of the control's own, the form's at another character height.
    void SetFont(int characterHeight, bool bold = false, bool underline = false);
    // Stored: the edges that keep their distance to the form's when it is resized.
    void SetAnchors(unsigned anchors) { FAnchors = anchors; }
    // Fits the width to the caption in the control's font, keeping the anchored edge.
    void AutoSize();
    // Stored: what a screen reader calls the control when its caption does not say (a symbol,
    // a control without one), and the key that does the same.
    void SetAccessibleName(std::wstring name, std::wstring shortcut = L"");
    virtual std::wstring AccessibleName() const { return FAccessibleName; }

    // The action whose caption and state the control shows, and which a click executes.
    void SetAction(TBasicAction& action);
    TBasicAction* Action() const { return FAction; }

    TNotifyEvent OnClick;

protected:
    // Shows the action's caption and enabled state, and its checked state where the kind shows
    // one (FShowsChecked).
    void ShowAction();
    // A message for the control, before its own window procedure; 0 where that one answers.
    // Only a control that asks for it (NeedsMessages) gets any.
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    virtual bool NeedsMessages() const { return !AccessibleName().empty(); }
    // Called when the form gave the control another width.
    virtual void WidthChanged() {}
    // Subclasses the control once it asks for its messages.
    void SubclassIfNeeded();
    // Tells the form of a click, as the control itself does (WM_COMMAND, code).
    void NotifyForm(WORD code) const;

    TWinControl& FOwner;
    HWND FHandle = nullptr;
    LOGFONTW FLogFont{};
    UniqueFont FFont; // the control's own, if any
    // What only some kinds have, kept here so that the form reads it without asking each.
    TModalResult FModalResult = mrNone; // a button's: what a click makes the form's result
    bool FHotTrack = false;             // a label's: drawn as a link, with a hand cursor
    bool FShowsChecked = false;         // a check box's

private:
    friend class TForm;
    friend class TAction;
    void Attach(HWND handle);
    // Runs the action, or else OnClick.
    void Click();
    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                         DWORD_PTR self);
    void Realign(int clientWidth, int clientHeight);

    int FId;
    TBasicAction* FAction = nullptr;
    unsigned FAnchors = akLeft | akTop;
    RECT FBounds{}; // as laid out, in client coordinates
    SIZE FClient{}; // the form's client size at that time
    std::wstring FAccessibleName;
    std::wstring FShortcut;
};

// A window's text (a form's caption, a control's), of any length.
std::wstring WindowCaption(HWND window);

// The width of the text in the font, in pixels, as the control would draw it.
int TextWidth(HWND control, HFONT font, const std::wstring& text);

// The colour links are drawn in: the system's link colour, unless it is hard to see on the
// dialog's face (its lightness, by the weights of the eye, within 80 of the face's); then the
// selection colour.
COLORREF LinkColor(COLORREF hyperlink, COLORREF face, COLORREF highlight);
// The same, in the system's colours.
COLORREF LinkColor();
