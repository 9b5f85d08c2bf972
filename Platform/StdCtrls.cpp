#include "StdCtrls.h"

#include <commctrl.h>

// --- TLabel ---------------------------------------------------------------------------

void TLabel::SetCaption(const std::wstring& text)
{
    // Digits are all of one width in the dialog fonts, so a caption that keeps its length
    // (a running time) keeps its width.
    if (FShrinkToFit && text.size() != FFittedLength) {
        FFittedLength = text.size();
        FitFont(text);
    }
    TControl::SetCaption(text);
}

void TLabel::SetFont(int characterHeight, bool bold, bool underline)
{
    TControl::SetFont(characterHeight, bold, underline);
    if (FShrinkToFit) {
        const std::wstring text = Caption();
        FFittedLength = text.size();
        FitFont(text);
    }
}

void TLabel::WidthChanged()
{
    // A wider label may give the font back, a narrower one take some; its height changes
    // nothing of it (and fitting redraws: dragging the bottom edge would flicker).
    if (FShrinkToFit)
        FitFont(Caption());
}

void TLabel::FitFont(const std::wstring& text)
{
    if (!FFont)
        return;
    RECT client{};
    GetClientRect(FHandle, &client);
    HFONT chosen = FFont.get();
    UniqueFont smaller;
    LOGFONTW font = FLogFont;
    while (TextWidth(FHandle, chosen, text) > client.right && font.lfHeight < -1) {
        ++font.lfHeight; // a pixel smaller
        UniqueFont next(CreateFontIndirectW(&font));
        if (!next)
            break;
        smaller = std::move(next);
        chosen = smaller.get();
    }
    SendMessageW(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(chosen), TRUE);
    FFittedFont = std::move(smaller);
}

LRESULT TLabel::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A second click within the double-click time comes as a double-click (STN_DBLCLK): it is
    // the click it is, as for a push button.
    if (message == WM_LBUTTONDBLCLK && Clicks()) {
        DefSubclassProc(FHandle, WM_LBUTTONDOWN, wParam, lParam);
        return 1;
    }
    if (!InTabOrder())
        return TControl::HandleMessage(message, wParam, lParam);
    switch (message) {
    case WM_GETDLGCODE: {
        // Enter is the label's own, not the dialog's default button's.
        const auto* key = reinterpret_cast<const MSG*>(lParam);
        return key && key->message == WM_KEYDOWN && key->wParam == VK_RETURN ? DLGC_WANTMESSAGE | DLGC_STATIC : 0;
    }
    case WM_KEYDOWN:
        if (wParam != VK_RETURN && wParam != VK_SPACE)
            return 0;
        NotifyForm(STN_CLICKED);
        return 1;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_UPDATEUISTATE:
        InvalidateRect(FHandle, nullptr, TRUE);
        return 0;
    case WM_PAINT: {
        DefSubclassProc(FHandle, message, wParam, lParam);
        // As the system's controls do, it shows its focus once the keyboard is in use.
        if (GetFocus() == FHandle && !(SendMessageW(FHandle, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS)) {
            RECT r;
            GetClientRect(FHandle, &r);
            HDC dc = GetDC(FHandle);
            DrawFocusRect(dc, &r);
            ReleaseDC(FHandle, dc);
        }
        return 1; // painted; a window procedure's answer to WM_PAINT is not read
    }
    default:
        return TControl::HandleMessage(message, wParam, lParam);
    }
}

// --- TCheckBox ------------------------------------------------------------------------

bool TCheckBox::Checked() const { return SendMessageW(FHandle, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void TCheckBox::SetChecked(bool value) { SendMessageW(FHandle, BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0); }
