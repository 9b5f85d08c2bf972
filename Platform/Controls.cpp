#include "Controls.h"

#include <commctrl.h>

#include "Accessible.h"
#include "Errors.h"

std::wstring WindowCaption(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), length + 1)));
    return text;
}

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

TControl::TControl(TWinControl& owner, int id) : FOwner(owner), FId(id) { owner.FControls.push_back(this); }

TControl::~TControl()
{
    // The window outlives the control object (it goes with the form's): it gives back the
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
    SubclassIfNeeded();
    GetWindowRect(handle, &FBounds);
    MapWindowPoints(nullptr, FOwner.FHandle, reinterpret_cast<POINT*>(&FBounds), 2);
    RECT client{};
    GetClientRect(FOwner.FHandle, &client);
    FClient = {client.right, client.bottom};
    if (FAction)
        ShowAction();
}

std::wstring TControl::Caption() const { return WindowCaption(FHandle); }

void TControl::SetCaption(const std::wstring& text) { SetWindowTextW(FHandle, text.c_str()); }

bool TControl::Enabled() const { return IsWindowEnabled(FHandle) != FALSE; }

void TControl::SetEnabled(bool value) { EnableWindow(FHandle, value ? TRUE : FALSE); }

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
    // The font the window has now goes once it has the new one.
    const UniqueFont previous = std::move(FFont);
    FFont = std::move(created);
    FLogFont = font;
    SendMessageW(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(FFont.get()), TRUE);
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
    // Every message to a subclassed control takes a detour, painting included: only a control
    // with messages of its own to answer asks for them.
    if (NeedsMessages())
        SetWindowSubclass(FHandle, SubclassProc, 0, reinterpret_cast<DWORD_PTR>(this));
}

LRESULT CALLBACK TControl::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                        DWORD_PTR self)
{
    try {
        if (const LRESULT result = reinterpret_cast<TControl*>(self)->HandleMessage(message, wParam, lParam))
            return result;
    } catch (...) {
        if (ApplicationHandleException)
            ApplicationHandleException();
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

LRESULT TControl::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_GETOBJECT)
        return 0;
    const std::wstring name = AccessibleName();
    return name.empty() ? 0 : NamedAccessibleObject(FHandle, wParam, lParam, name, FShortcut);
}

void TControl::NotifyForm(WORD code) const
{
    SendMessageW(FOwner.FHandle, WM_COMMAND, MAKEWPARAM(FId, code), reinterpret_cast<LPARAM>(FHandle));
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
    if (FShowsChecked)
        SendMessageW(FHandle, BM_SETCHECK, FAction->Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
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
    if (r.right - r.left != before.right - before.left)
        WidthChanged();
}
