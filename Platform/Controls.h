#pragma once
// Controls: what a form's dialog layout holds (buttons, check boxes, labels, memos, links),
// each found by its id when the form is made, with its anchors, font, picture and the
// action it shows.
#include <windows.h>

#include <string>

#include "Classes.h"
#include "Handles.h"

enum TAnchor : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };

enum TModalResult : int { mrNone = 0, mrOK = IDOK, mrCancel = IDCANCEL };

// A control of a form's dialog layout, found by its id when the form is created.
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
    bool Checked() const;
    void SetChecked(bool value);

    // A font of the control's own, derived from the form's font.
    void SetFont(int characterHeight, bool bold = false, bool underline = false);
    // With a font of its own: the font becomes only as much smaller as a caption needs to
    // fit the control's width, and its own size again once a caption fits; fitted anew when
    // the width changes with the form's (labels).
    void SetShrinkToFit(bool value) { FShrinkToFit = value; }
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
    // Whether it is a link, which the keyboard clicks with Enter or Space.
    virtual bool IsLink() const { return false; }
    // Clicking the control sets the form's modal result to this value (when not mrNone).
    void SetModalResult(TModalResult value) { FModalResult = value; }

    // The action whose caption, enabled and checked state the control shows, and which a
    // click of the control executes.
    void SetAction(TBasicAction& action);
    TBasicAction* Action() const { return FAction; }

    TNotifyEvent OnClick;

protected:
    TWinControl& FOwner;

private:
    friend class TForm;
    void Attach(HWND handle);
    void ShowAction();
    void SubclassIfNeeded();
    void FitFont(const std::wstring& text);
    void Click();
    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                         DWORD_PTR self);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void Realign(int clientWidth, int clientHeight);

    HWND FHandle = nullptr;
    int FId;
    TBasicAction* FAction = nullptr;
    unsigned FAnchors = akLeft | akTop;
    TModalResult FModalResult = mrNone;
    bool FHotTrack = false;
    bool FTabStopLabel = false;
    bool FShrinkToFit = false;
    std::size_t FFittedLength = 0; // of the caption the font was last fitted to
    RECT FBounds{};                // as laid out, in client coordinates
    SIZE FClient{};                // the form's client size at that time
    LOGFONTW FLogFont{};
    UniqueFont FFont;
    UniqueFont FFittedFont; // a smaller one, while the caption needs it
    std::wstring FAccessibleName;
    std::wstring FShortcut;
};

using TButton = TControl;
using TCheckBox = TControl;
using TLabel = TControl;
using TMemo = TControl;

// A link drawn by the SysLink control: its caption is the plain text, the control shows it
// as one link. Clicked by mouse, or by Enter or Space when focused. A screen reader reads its
// caption.
class TLinkLabel : public TControl {
public:
    using TControl::TControl;
    std::wstring Caption() const override;
    void SetCaption(const std::wstring& text) override;
    std::wstring AccessibleName() const override { return Caption(); }
    bool IsLink() const override { return true; }
};

// The colour links are drawn in: the system's link colour, unless it is hard to see on the
// dialog's face (its lightness, by the weights of the eye, within 80 of the face's); then the
// selection colour.
COLORREF LinkColor(COLORREF hyperlink, COLORREF face, COLORREF highlight);
// The same, in the system's colours.
COLORREF LinkColor();

// A window's text (a form's caption, a control's), of any length.
std::wstring WindowCaption(HWND window);

// The width of the text in the font, in pixels, as the control would draw it.
int TextWidth(HWND control, HFONT font, const std::wstring& text);
