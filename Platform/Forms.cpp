#include "Forms.h"

#include <commctrl.h>

#include <algorithm>
#include <cwctype>

#include "Accessible.h"
#include "Errors.h"
#include "SysUtils.h"

TApplication Application;

// --- TControl -------------------------------------------------------------------------

TControl::TControl(TForm& owner, int id) : FOwner(owner), FId(id)
{
    owner.FControls.push_back(this);
}

TControl::~TControl()
{
    // The window outlives its control object.
    if (FHandle)
        RemoveWindowSubclass(FHandle, SubclassProc, 0);
}

void TControl::Attach(HWND handle)
{
    FHandle = handle;
    SetWindowSubclass(handle, SubclassProc, 0, reinterpret_cast<DWORD_PTR>(this));
    wchar_t kind[8];
    FTabStopLabel = (GetWindowLongW(handle, GWL_STYLE) & WS_TABSTOP) && GetClassNameW(handle, kind, 8) &&
                    lstrcmpiW(kind, L"Static") == 0;
    GetWindowRect(handle, &FBounds);
    MapWindowPoints(nullptr, FOwner.FHandle, reinterpret_cast<POINT*>(&FBounds), 2);
    RECT client{};
    GetClientRect(FOwner.FHandle, &client);
    FClient = {client.right, client.bottom};
    if (FAction)
        FAction->Update(*this);
}

std::wstring TControl::Caption() const
{
    const int length = GetWindowTextLengthW(FHandle);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(FHandle, text.data(), length + 1)));
    return text;
}

void TControl::SetCaption(const std::wstring& text) { SetWindowTextW(FHandle, text.c_str()); }

bool TControl::Enabled() const { return IsWindowEnabled(FHandle) != FALSE; }

void TControl::SetEnabled(bool value) { EnableWindow(FHandle, value ? TRUE : FALSE); }

bool TControl::Checked() const { return SendMessageW(FHandle, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void TControl::SetChecked(bool value)
{
    SendMessageW(FHandle, BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
}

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
    font.lfQuality = CLEARTYPE_QUALITY;
    UniqueFont created(CreateFontIndirectW(&font));
    if (!created)
        RaiseLastOSError(L"Шрифт");
    SendMessageW(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(created.get()), TRUE);
    FFont = std::move(created);
}

void TControl::AutoSize()
{
    const std::wstring text = Caption();
    HDC dc = GetDC(FHandle);
    HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(FHandle, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, previous);
    ReleaseDC(FHandle, dc);

    const int width = size.cx + 2;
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
}

LRESULT CALLBACK TControl::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                        DWORD_PTR self)
{
    try {
        if (const LRESULT result = reinterpret_cast<TControl*>(self)->HandleMessage(message, wParam, lParam))
            return result;
    } catch (...) {
        Application.HandleException();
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
        InvalidateRect(FHandle, nullptr, TRUE);
        return 0;
    case WM_PAINT: {
        DefSubclassProc(FHandle, message, wParam, lParam);
        if (GetFocus() == FHandle) {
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
    auto icon = static_cast<HICON>(LoadImageW(Application.Instance(), iconName, IMAGE_ICON, size, size, LR_SHARED));
    if (!icon)
        RaiseLastOSError(L"Рисунок кнопки");
    SendMessageW(FHandle, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
}

void TControl::SetAction(TAction& action)
{
    FAction = &action;
    action.FClients.push_back(this);
    if (FHandle)
        action.Update(*this);
}

void TControl::Click()
{
    if (FAction)
        FAction->Execute();
    else if (OnClick)
        OnClick(this);
    if (FModalResult != mrNone)
        FOwner.SetModalResult(FModalResult);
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
    SetWindowPos(FHandle, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

COLORREF LinkColor()
{
    // The hyperlink colour, unless the colour scheme makes it hard to see on the dialog's
    // face (Wine's default scheme has it light grey); then the selection colour.
    auto lightness = [](COLORREF c) { return (GetRValue(c) * 299 + GetGValue(c) * 587 + GetBValue(c) * 114) / 1000; };
    const COLORREF link = GetSysColor(COLOR_HOTLIGHT);
    const int contrast = lightness(link) - lightness(GetSysColor(COLOR_BTNFACE));
    return contrast * contrast >= 80 * 80 ? link : GetSysColor(COLOR_HIGHLIGHT);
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

void TLinkLabel::SetCaption(const std::wstring& text)
{
    TControl::SetCaption(L"<a>" + text + L"</a>");
}

// --- TAction --------------------------------------------------------------------------

TAction::TAction(TActionList& list, std::wstring caption) : FCaption(std::move(caption))
{
    list.Actions.push_back(this);
}

void TAction::Update(TControl& client) const
{
    client.TControl::SetCaption(FCaption);
    client.SetEnabled(FEnabled);
    client.SetChecked(FChecked);
}

void TAction::SetEnabled(bool value)
{
    FEnabled = value;
    for (TControl* client : FClients)
        client->SetEnabled(value);
}

void TAction::SetChecked(bool value)
{
    FChecked = value;
    for (TControl* client : FClients)
        client->SetChecked(value);
}

bool TAction::Execute()
{
    if (!FEnabled)
        return false;
    if (OnExecute)
        OnExecute(this);
    return true;
}

// --- TTicker --------------------------------------------------------------------------

namespace {
UINT_PTR NextTimerId = 1;
}

TTicker::TTicker(TForm& owner, UINT interval)
    : FOwner(owner), FInterval(interval), FTimerId(NextTimerId++)
{
    owner.FTickers.push_back(this);
}

TTicker::~TTicker()
{
    if (FOwner.FHandle)
        KillTimer(FOwner.FHandle, FTimerId);
}

void TTicker::SetEnabled(bool value)
{
    FEnabled = value;
    Apply();
}

void TTicker::Apply()
{
    if (!FOwner.FHandle)
        return;
    if (FEnabled) {
        if (!SetTimer(FOwner.FHandle, FTimerId, FInterval, nullptr))
            RaiseLastOSError(L"Таймер");
    } else {
        KillTimer(FOwner.FHandle, FTimerId);
    }
}

// --- TForm ----------------------------------------------------------------------------

TForm::TForm(const std::wstring& className) : FResourceName(className)
{
    std::transform(FResourceName.begin(), FResourceName.end(), FResourceName.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towupper(c)); });
}

TForm::~TForm()
{
    if (FHandle) {
        // The controls and tickers are gone already; from here on the window is the
        // system's alone.
        SetWindowLongPtrW(FHandle, DWLP_USER, 0);
        DestroyWindow(FHandle);
    }
}

void TForm::CreateHandle()
{
    if (!FindResourceW(Application.Instance(), FResourceName.c_str(), RT_DIALOG))
        throw EError(L"Не найден ресурс формы «" + FResourceName + L"» (resource not found)");
    if (!CreateDialogParamW(Application.Instance(), FResourceName.c_str(), nullptr, DialogProc,
                            reinterpret_cast<LPARAM>(this)))
        RaiseLastOSError(L"Окно «" + FResourceName + L"»");
    // A layout's position is where the window's frame stands, but the dialog manager puts
    // the client area there (after fitting it onto the monitor). The frame moves to that
    // point, whatever the thickness of the frame and the caption on this system.
    POINT stored{0, 0};
    ClientToScreen(FHandle, &stored);
    SetWindowPos(FHandle, nullptr, stored.x, stored.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK TForm::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    TForm* self = nullptr;
    if (message == WM_INITDIALOG) {
        self = reinterpret_cast<TForm*>(lParam);
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        self->FHandle = window;
    } else {
        self = reinterpret_cast<TForm*>(GetWindowLongPtrW(window, DWLP_USER));
    }
    if (!self)
        return FALSE;
    try {
        return self->HandleMessage(message, wParam, lParam);
    } catch (...) {
        Application.HandleException();
        return TRUE;
    }
}

TControl* TForm::FindControl(int id) const
{
    for (TControl* control : FControls)
        if (control->Id() == id)
            return control;
    return nullptr;
}

INT_PTR TForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        for (TControl* control : FControls) {
            HWND handle = GetDlgItem(FHandle, control->Id());
            if (!handle)
                throw EError(L"В форме «" + FResourceName + L"» нет элемента " +
                             IntToStr(control->Id()));
            control->Attach(handle);
        }
        if (auto icon = static_cast<HICON>(LoadImageW(Application.Instance(), L"MAINICON",
                                                      IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED))) {
            SendMessageW(FHandle, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
            SendMessageW(FHandle, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
        }
        for (TTicker* ticker : FTickers)
            ticker->Apply();
        FormCreate(this);
        return TRUE;
    }
    case WM_COMMAND: {
        if (HIWORD(wParam) != BN_CLICKED)
            return FALSE;
        const int id = LOWORD(wParam);
        if (TControl* control = FindControl(id)) {
            if (control->Enabled())
                control->Click();
            return TRUE;
        }
        if (id == IDCANCEL && FModal) // Esc
            FModalResult = mrCancel;
        return TRUE;
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->code != NM_CLICK && header->code != NM_RETURN)
            return FALSE;
        if (auto* link = dynamic_cast<TLinkLabel*>(FindControl(static_cast<int>(header->idFrom)))) {
            link->Click();
            return TRUE;
        }
        return FALSE;
    }
    case WM_CTLCOLORSTATIC: {
        TControl* control = FindControl(GetDlgCtrlID(reinterpret_cast<HWND>(lParam)));
        if (!control || !control->HotTrack())
            return FALSE;
        const auto dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, LinkColor());
        SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_SETCURSOR: {
        TControl* control = FindControl(GetDlgCtrlID(reinterpret_cast<HWND>(wParam)));
        if (!control || !control->HotTrack() || LOWORD(lParam) != HTCLIENT)
            return FALSE;
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        SetWindowLongPtrW(FHandle, DWLP_MSGRESULT, TRUE);
        return TRUE;
    }
    case WM_TIMER:
        for (TTicker* ticker : FTickers)
            if (ticker->TimerId() == wParam && ticker->Enabled() && ticker->OnTimer)
                ticker->OnTimer(ticker);
        return TRUE;
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED)
            for (TControl* control : FControls)
                control->Realign(LOWORD(lParam), HIWORD(lParam));
        return FALSE;
    case WM_CLOSE:
        Close();
        return TRUE;
    default:
        return FALSE;
    }
}

void TForm::Close()
{
    if (FModal) {
        FModalResult = mrCancel;
    } else if (Application.MainForm() == this) {
        Hide();
        Application.QuitLoop();
        PostQuitMessage(0);
    } else {
        Hide();
    }
}

std::wstring TForm::Caption() const
{
    wchar_t text[256];
    return std::wstring(text, static_cast<size_t>(GetWindowTextW(FHandle, text, 256)));
}

bool TForm::Visible() const { return IsWindowVisible(FHandle) != FALSE; }

void TForm::Show()
{
    if (Visible()) {
        SetForegroundWindow(FHandle);
        return;
    }
    FormShow(this);
    ShowWindow(FHandle, SW_SHOW);
    SetForegroundWindow(FHandle);
    // Like a dialog opened afresh, the form starts with its active control, or else the
    // first control of its tab order.
    HWND first = FActiveControl && IsWindowEnabled(*FActiveControl) ? FActiveControl->Handle()
                                                                     : GetNextDlgTabItem(FHandle, nullptr, FALSE);
    if (first)
        SendMessageW(FHandle, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), TRUE);
}

void TForm::Hide() { ShowWindow(FHandle, SW_HIDE); }

int TForm::ShowModal()
{
    // The form is owned by the main form only while it is modal: a hidden owned window
    // would take part in the main form's stacking (stay-on-top) in its place.
    TForm* main = Application.MainForm();
    HWND owner = main && main != this ? main->Handle() : nullptr;
    SetWindowLongPtrW(FHandle, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    const bool disableOwner = owner && IsWindowEnabled(owner);
    if (disableOwner)
        EnableWindow(owner, FALSE);
    FModalResult = mrNone;
    FModal = true;
    bool quit = false;
    WPARAM quitCode = 0;
    struct Restore {
        TForm& form;
        HWND owner;
        bool enable;
        ~Restore()
        {
            form.FModal = false;
            // Enable and activate the owner before hiding, so the activation does not
            // wander to another program's window.
            if (enable)
                EnableWindow(owner, TRUE);
            if (owner)
                SetActiveWindow(owner);
            form.Hide();
            SetWindowLongPtrW(form.FHandle, GWLP_HWNDPARENT, 0);
        }
    } restore{*this, owner, disableOwner};

    Show();
    while (FModalResult == mrNone) {
        MSG message;
        const BOOL result = GetMessageW(&message, nullptr, 0, 0);
        if (result == 0) {
            quit = true;
            quitCode = message.wParam;
            break;
        }
        if (result == -1)
            break;
        Application.DispatchOne(message);
    }
    if (quit)
        PostQuitMessage(static_cast<int>(quitCode)); // for the loop around this one
    return FModalResult;
}

void TForm::SetFormStyle(TFormStyle value)
{
    FFormStyle = value;
    SetWindowPos(FHandle, value == fsSystemStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TForm::KeepFocusOn(TControl& control)
{
    HWND focus = GetFocus();
    if (GetActiveWindow() == FHandle && (!focus || !IsWindowEnabled(focus)))
        SendMessageW(FHandle, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control.Handle()), TRUE);
}

// --- TApplication ---------------------------------------------------------------------

void TApplication::Initialize()
{
    // First of all, before common controls or any window: every DLL loaded from now on, by
    // the program or by a system library on its behalf, comes from the system folder, never
    // from the program's own folder (often the browser's downloads) or the current one,
    // where a file of a DLL's name may have been planted. Vista and an unpatched 7 lack the
    // call; there at least the current directory leaves the search.
    using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
    const auto setDefaultDllDirectories = reinterpret_cast<SetDefaultDllDirectoriesFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
    if (setDefaultDllDirectories)
        setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    else
        SetDllDirectoryW(L"");

    FInstance = GetModuleHandleW(nullptr);
    FTerminated = false;
    INITCOMMONCONTROLSEX controls{sizeof controls,
                                  ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES | ICC_LINK_CLASS};
    InitCommonControlsEx(&controls);
}

void TApplication::DispatchOne(MSG& message)
{
    HWND root = message.hwnd ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    if (root) {
        for (const auto& form : FForms) {
            if (form->Handle() != root)
                continue;
            if (message.message == WM_KEYDOWN && IsWindowEnabled(root)) {
                bool handled = false;
                try {
                    handled = form->FormKeyDown(form.get(), message.wParam);
                } catch (...) {
                    HandleException();
                    handled = true;
                }
                if (handled)
                    return;
            }
            if (IsDialogMessageW(root, &message))
                return;
        }
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

void TApplication::Run()
{
    if (!FMainForm)
        return;
    try {
        FMainForm->Show();
    } catch (...) {
        HandleException();
    }
    MSG message;
    while (!FTerminated && GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchOne(message);
}

void TApplication::ProcessMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            FTerminated = true;
            break;
        }
        DispatchOne(message);
    }
}

void TApplication::HandleException()
{
    const std::wstring text = CurrentExceptionText();
    if (OnException) {
        OnException(text);
        return;
    }
    HWND owner = GetActiveWindow();
    if (!owner && FMainForm)
        owner = FMainForm->Handle();
    const std::wstring title = FMainForm ? FMainForm->Caption() : std::wstring();
    MessageBoxW(owner, text.c_str(), title.empty() ? L"Ошибка" : title.c_str(),
                MB_OK | MB_ICONERROR);
}

void TApplication::Terminate()
{
    // The forms go in the reverse order of their creation, owned windows first.
    while (!FForms.empty())
        FForms.pop_back();
    FMainForm = nullptr;
}
