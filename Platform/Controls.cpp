#include "Controls.h"

#include <commctrl.h>

#include "Accessible.h"
#include "Errors.h"

int TextWidth(HWND control, HFONT font, const std::wstring& text)
{
    HDC dc = GetDC(control);
    HGDIOBJ previous = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, previous);
    ReleaseDC(control, dc);
    return size.cx;
}

// --- TControl -------------------------------------------------------------------------

TControl::TControl(TWinControl& owner, int id) : FOwner(owner), FId(id) { owner.FControls.push_back(this); }

TControl::~TControl()
{
    // The window outlives its control object (it goes with the form's): it gives back the
    // control's own fonts, which go now, and takes the form's again.
    if (!FHandle)
        return;
    RemoveWindowSubclass(FHandle, SubclassProc, 0);
    if (FFont)
        SendMessageW(FHandle, WM_SETFONT, SendMessageW(FOwner.FHandle, WM_GETFONT, 0, 0), FALSE);
}

void TControl::Attach(HWND handle)
{
    FHandle = handle;
    wchar_t kind[8];
    FTabStopLabel = (GetWindowLongW(handle, GWL_STYLE) & WS_TABSTOP) && GetClassNameW(handle, kind, 8) &&
                    lstrcmpiW(kind, L"Static") == 0;
    SubclassIfNeeded();
    GetWindowRect(handle, &FBounds);
    MapWindowPoints(nullptr, FOwner.FHandle, reinterpret_cast<POINT*>(&FBounds), 2);
    RECT client{};
    GetClientRect(FOwner.FHandle, &client);
    FClient = {client.right, client.bottom};
    if (FAction)
        ShowAction();
}

std::wstring WindowCaption(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), length + 1)));
    return text;
}

std::wstring TControl::Caption() const { return WindowCaption(FHandle); }

void TControl::SetCaption(const std::wstring& text)
{
    // Digits are all of one width in the dialog fonts, so a caption that keeps its length
    // (a running time) keeps its width.
    if (FShrinkToFit && text.size() != FFittedLength) {
        FFittedLength = text.size();
        FitFont(text);
    }
    SetWindowTextW(FHandle, text.c_str());
}

void TControl::FitFont(const std::wstring& text)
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

bool TControl::Enabled() const { return IsWindowEnabled(FHandle) != FALSE; }

void TControl::SetEnabled(bool value) { EnableWindow(FHandle, value ? TRUE : FALSE); }

bool TControl::Checked() const { return SendMessageW(FHandle, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void TControl::SetChecked(bool value) { SendMessageW(FHandle, BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0); }

void TControl::SetFont(int characterHeight, bool bold, bool underline)
{
    auto current = reinterpret_cast<HFONT>(SendMessageW(FOwner.FHandle, WM_GETFONT, 0, 0));
    LOGFONTW font{};
    if (!current || !GetObjectW(current, sizeof font, &font))
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    font.lfHeight = -characterHeight;
    font.lfWidth = 0;
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    font.lfUnderline = underline ? TRUE : FALSE;
    font.lfQuality = DEFAULT_QUALITY; // smoothed as the user chose
    UniqueFont created(CreateFontIndirectW(&font));
    if (!created)
        RaiseLastOSError(L"Шрифт");
    // The fonts the window has now go once it has the new one.
    const UniqueFont previous = std::move(FFont), previousFitted = std::move(FFittedFont);
    FFont = std::move(created);
    FLogFont = font;
    if (FShrinkToFit) { // fitted to the caption it has, from the start
        const std::wstring text = Caption();
        FFittedLength = text.size();
        FitFont(text);
    } else {
        SendMessageW(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(FFont.get()), TRUE);
    }
}

void TControl::AutoSize()
{
    const int width =
        TextWidth(FHandle, reinterpret_cast<HFONT>(SendMessageW(FHandle, WM_GETFONT, 0, 0)), Caption()) + 2;
    if ((FAnchors & akRight) && !(FAnchors & akLeft))
        FBounds.left = FBounds.right - width;
    else
        FBounds.right = FBounds.left + width;
    SetWindowPos(FHandle, nullptr, FBounds.left, FBounds.top, width, FBounds.bottom - FBounds.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void TControl::SetAccessibleName(std::wstring name, std::wstring shortcut)
{
    FAccessibleName = std::move(name);
    FShortcut = std::move(shortcut);
    if (FHandle)
        SubclassIfNeeded();
}

void TControl::SubclassIfNeeded()
{
    // Only a control with messages of its own to answer (below) sees its messages first:
    // every message to a subclassed control takes a detour, painting included.
    if (FTabStopLabel || !AccessibleName().empty())
        SetWindowSubclass(FHandle, SubclassProc, 0, reinterpret_cast<DWORD_PTR>(this));
}

LRESULT CALLBACK TControl::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                        DWORD_PTR self)
{
    auto* control = reinterpret_cast<TControl*>(self);
    // A second click within the double-click time comes as a double-click; a label or a link
    // that clicks takes it for the click it is, as a push button does.
    if (message == WM_LBUTTONDBLCLK && (control->FTabStopLabel || control->IsLink()))
        message = WM_LBUTTONDOWN;
    try {
        if (const LRESULT result = control->HandleMessage(message, wParam, lParam))
            return result;
    } catch (...) {
        if (ApplicationHandleException)
            ApplicationHandleException();
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

// 0 where the control's own window procedure answers.
LRESULT TControl::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_GETOBJECT) {
        const std::wstring name = AccessibleName();
        return name.empty() ? 0 : NamedAccessibleObject(FHandle, wParam, lParam, name, FShortcut);
    }

    // The SysLink control takes Enter alone; Space, which clicks a button or the "?" label,
    // clicks a link too, once a press (its repeats, while the key is held, are dropped here:
    // the control answers as one that takes text, which the program's loop leaves alone).
    if (message == WM_KEYDOWN && wParam == VK_SPACE && IsLink()) {
        if (!(lParam & (1 << 30)))
            SendMessageW(FOwner.FHandle, WM_COMMAND, MAKEWPARAM(FId, BN_CLICKED), reinterpret_cast<LPARAM>(FHandle));
        return 1;
    }

    // A label in the Tab order (a link like "?") works from the keyboard as a button does:
    // it shows that it has the focus, and Enter or Space clicks it.
    if (!FTabStopLabel)
        return 0;
    switch (message) {
    case WM_GETDLGCODE: {
        // Enter is the label's own, not the dialog's default button's.
        const auto* key = reinterpret_cast<const MSG*>(lParam);
        return key && key->message == WM_KEYDOWN && key->wParam == VK_RETURN ? DLGC_WANTMESSAGE | DLGC_STATIC : 0;
    }
    case WM_KEYDOWN:
        if (wParam != VK_RETURN && wParam != VK_SPACE)
            return 0;
        SendMessageW(FOwner.FHandle, WM_COMMAND, MAKEWPARAM(FId, STN_CLICKED), reinterpret_cast<LPARAM>(FHandle));
        return 1;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_UPDATEUISTATE:
        InvalidateRect(FHandle, nullptr, TRUE);
        return 0;
    case WM_PAINT: {
        DefSubclassProc(FHandle, message, wParam, lParam);
        // Like every control of the system, it shows its focus once the keyboard is in use:
        // focus cues stay hidden from a mouse user until a key (Tab, say) is pressed, unless
        // the user asked to see them always.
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
        return 0;
    }
}

void TControl::SetGlyph(const wchar_t* iconName, int size)
{
    // Drawn by the button itself (common controls 6): picture and caption side by side,
    // centred together, and the button keeps its visual style, default frame and focus cue.
    // A shared icon of the program's resources: the system keeps it as long as the program.
    auto icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), iconName, IMAGE_ICON, size, size, LR_SHARED));
    if (!icon)
        RaiseLastOSError(L"Рисунок кнопки");
    SendMessageW(FHandle, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
}

void TControl::SetAction(TBasicAction& action)
{
    FAction = &action;
    action.FClients.push_back(this);
    if (FHandle)
        ShowAction();
}

void TControl::ShowAction()
{
    // The caption as it stands: a link's markup is the link's own business.
    TControl::SetCaption(FAction->Caption());
    SetEnabled(FAction->Enabled());
    SetChecked(FAction->Checked());
}

void TControl::Click()
{
    if (FAction)
        FAction->Execute();
    else if (OnClick)
        OnClick(this);
}

void TControl::Realign(int clientWidth, int clientHeight)
{
    const int dx = clientWidth - FClient.cx;
    const int dy = clientHeight - FClient.cy;
    RECT r = FBounds;
    if (FAnchors & akRight) {
        r.right += dx;
        if (!(FAnchors & akLeft))
            r.left += dx;
    }
    if (FAnchors & akBottom) {
        r.bottom += dy;
        if (!(FAnchors & akTop))
            r.top += dy;
    }
    RECT before{};
    GetWindowRect(FHandle, &before);
    SetWindowPos(FHandle, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // A wider control may give the font back, a narrower one take some; its height changes
    // nothing of it (and fitting redraws: dragging the bottom edge would flicker).
    if (FShrinkToFit && r.right - r.left != before.right - before.left)
        FitFont(Caption());
}

COLORREF LinkColor(COLORREF hyperlink, COLORREF face, COLORREF highlight)
{
    // Some colour schemes make the link colour hard to see on the face (Wine's default has it
    // light grey).
    auto lightness = [](COLORREF c) { return (GetRValue(c) * 299 + GetGValue(c) * 587 + GetBValue(c) * 114) / 1000; };
    const int contrast = lightness(hyperlink) - lightness(face);
    return contrast * contrast >= 80 * 80 ? hyperlink : highlight;
}

COLORREF LinkColor()
{
    return LinkColor(GetSysColor(COLOR_HOTLIGHT), GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_HIGHLIGHT));
}

// --- TLinkLabel -----------------------------------------------------------------------

std::wstring TLinkLabel::Caption() const
{
    // The control may hand back its markup; the caption is the text without the tags.
    std::wstring text = TControl::Caption();
    std::wstring plain;
    bool inTag = false;
    for (wchar_t c : text) {
        if (c == L'<')
            inTag = true;
        else if (c == L'>' && inTag)
            inTag = false;
        else if (!inTag)
            plain += c;
    }
    return plain;
}

void TLinkLabel::SetCaption(const std::wstring& text) { TControl::SetCaption(L"<a>" + text + L"</a>"); }
