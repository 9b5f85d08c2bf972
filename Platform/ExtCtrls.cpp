#include "ExtCtrls.h"

#include <commctrl.h>

#include "Text.h"

std::wstring TLinkLabel::Caption() const
{
    // The control may hand back its markup; the caption is the text without the tags.
    std::wstring plain;
    bool inTag = false;
    for (wchar_t c : TControl::Caption()) {
        if (c == L'<')
            inTag = true;
        else if (c == L'>' && inTag)
            inTag = false;
        else if (!inTag)
            plain += c;
    }
    return plain;
}

void TLinkLabel::SetCaption(const std::wstring& text) { TControl::SetCaption(Concat({L"<a>", text, L"</a>"})); }

LRESULT TLinkLabel::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDBLCLK:
        // Windows' SysLink may ask for double-clicks: a second click is a click all the same.
        DefSubclassProc(FHandle, WM_LBUTTONDOWN, wParam, lParam);
        return 1;
    case WM_KEYDOWN:
        // The control takes Enter alone; Space clicks a link too, once a press (its repeats,
        // while the key is held, are dropped: the control answers as one that takes text,
        // which the program's loop leaves alone).
        if (wParam != VK_SPACE)
            return 0;
        if (!(lParam & (1 << 30)))
            NotifyForm(BN_CLICKED);
        return 1;
    default:
        return TControl::HandleMessage(message, wParam, lParam);
    }
}
