#pragma once
// The standard controls: labels, push buttons, check boxes, memos.
#include <windows.h>

#include <string>

#include "Controls.h"
#include "Handles.h"

// A static text. One with SS_NOTIFY clicks; one in the Tab order also clicks with Enter or
// Space, and shows a focus rectangle, as a button does.
class TLabel final : public TControl {
public:
    using TControl::TControl;
    void SetCaption(const std::wstring& text) override;
    // Stored: the font becomes only as much smaller as a caption needs to fit the width, and
    // its own size again once a caption fits; fitted anew when the width changes.
    void SetShrinkToFit(bool value) { FShrinkToFit = value; }
    // Stored: drawn in the system's hyperlink colour, with a hand cursor over it.
    void SetHotTrack(bool value) { FHotTrack = value; }
    // A font of its own; with SetShrinkToFit, fitted to the caption it has at once.
    void SetFont(int characterHeight, bool bold = false, bool underline = false);

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool NeedsMessages() const override { return Clicks() || TControl::NeedsMessages(); }
    void WidthChanged() override;

private:
    // A label with SS_NOTIFY clicks; one in the Tab order too clicks from the keyboard.
    bool Clicks() const { return GetWindowLongW(FHandle, GWL_STYLE) & SS_NOTIFY; }
    bool InTabOrder() const { return Clicks() && (GetWindowLongW(FHandle, GWL_STYLE) & WS_TABSTOP); }
    void FitFont(const std::wstring& text);

    bool FShrinkToFit = false;
    std::size_t FFittedLength = 0; // of the caption the font was last fitted to
    UniqueFont FFittedFont;        // a smaller one, while the caption needs it
};

class TButton : public TControl {
public:
    using TControl::TControl;
    // Stored: clicking the button sets its form's modal result to this (when not mrNone).
    void SetModalResult(TModalResult value) { FModalResult = value; }
};

class TCheckBox final : public TControl {
public:
    TCheckBox(TWinControl& owner, int id) : TControl(owner, id) { FShowsChecked = true; }
    bool Checked() const;
    void SetChecked(bool value);
};

// A multi-line text field, read-only as the layout makes it.
class TMemo final : public TControl {
public:
    using TControl::TControl;
};
