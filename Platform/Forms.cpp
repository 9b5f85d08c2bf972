#include "Forms.h"

#include <commctrl.h>

#include <algorithm>
#include <cwctype>

#include "Errors.h"
#include "Graphics.h"
#include "Text.h"
#include "Ticker.h"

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
        throw EError(Concat({L"Не найден ресурс формы «", FResourceName, L"» (resource not found)"}));
    if (!CreateDialogParamW(Application.Instance(), FResourceName.c_str(), nullptr, DialogProc,
                            reinterpret_cast<LPARAM>(this)))
        RaiseLastOSError(Concat({L"Окно «", FResourceName, L"»"}));
}

void TForm::PrepareFirstShowing()
{
    // A layout's position is where the window's frame stands, but the dialog manager puts
    // the client area there (after fitting it onto the monitor). The frame moves to that
    // point, whatever the thickness of the frame and the caption on this system.
    POINT stored{0, 0};
    ClientToScreen(FHandle, &stored);
    SetWindowPos(FHandle, nullptr, stored.x, stored.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The program's icon keeps its shape in the title bar, the taskbar and Alt+Tab: each slot
    // is square, the image is not.
    FBigIcon = FittedIcon(Application.Instance(), L"MAINICON", GetSystemMetrics(SM_CYICON));
    FSmallIcon = FittedIcon(Application.Instance(), L"MAINICON", GetSystemMetrics(SM_CYSMICON));
    SendMessageW(FHandle, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(FBigIcon.get()));
    SendMessageW(FHandle, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(FSmallIcon.get()));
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
                throw EError(Concat({L"В форме «", FResourceName, L"» нет элемента ", IntToStr(control->Id())}));
            control->Attach(handle);
        }
        for (TTicker* ticker : FTickers)
            ticker->Apply();
        FormCreate(this);
        // The focus is set now, where showing the form will look for it.
        if (HWND first = FirstFocus()) {
            SendMessageW(FHandle, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), TRUE);
            return FALSE;
        }
        return TRUE;
    }
    case WM_COMMAND: {
        if (HIWORD(wParam) != BN_CLICKED)
            return FALSE;
        const int id = LOWORD(wParam);
        if (TControl* control = FindControl(id)) {
            if (control->Enabled())
                ClickControl(*control);
            return TRUE;
        }
        if (id == IDCANCEL && FModal) // Esc
            FModalResult = mrCancel;
        return TRUE;
    }
    case WM_NOTIFY: {
        // A link (of the controls, only links tell of a click this way) clicked by the mouse,
        // or by Enter while it has the focus.
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->code != NM_CLICK && header->code != NM_RETURN)
            return FALSE;
        if (TControl* link = FindControl(static_cast<int>(header->idFrom))) {
            ClickControl(*link);
            return TRUE;
        }
        return FALSE;
    }
    case WM_CTLCOLORSTATIC: {
        TControl* control = FindControl(GetDlgCtrlID(reinterpret_cast<HWND>(lParam)));
        if (!control || !control->FHotTrack)
            return FALSE;
        const auto dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, LinkColor());
        SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_SETCURSOR: {
        TControl* control = FindControl(GetDlgCtrlID(reinterpret_cast<HWND>(wParam)));
        if (!control || !control->FHotTrack || LOWORD(lParam) != HTCLIENT)
            return FALSE;
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        SetWindowLongPtrW(FHandle, DWLP_MSGRESULT, TRUE);
        return TRUE;
    }
    case WM_TIMER:
        for (TTicker* ticker : FTickers)
            if (ticker->TimerId() == wParam)
                ticker->Tick();
        return TRUE;
    case WM_SYSCOLORCHANGE:
        // The common controls keep the colours they draw with, until told.
        for (TControl* control : FControls)
            SendMessageW(control->Handle(), message, wParam, lParam);
        return FALSE;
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

void TForm::ClickControl(TControl& control)
{
    control.Click();
    if (control.FModalResult != mrNone)
        SetModalResult(control.FModalResult);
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

std::wstring TForm::Caption() const { return WindowCaption(FHandle); }

bool TForm::Visible() const { return IsWindowVisible(FHandle) != FALSE; }

void TForm::Show()
{
    if (Visible()) {
        SetForegroundWindow(FHandle);
        return;
    }
    if (!FShownBefore)
        PrepareFirstShowing();
    FormShow(this);
    FShownBefore = true;
    // Focus rectangles and access keys shown if it was opened from the keyboard, hidden until
    // a key is pressed if by the mouse: decided anew at every showing, as the dialog manager
    // decides it for a dialog when it is made.
    SendMessageW(FHandle, WM_CHANGEUISTATE, MAKEWPARAM(UIS_INITIALIZE, 0), 0);
    ShowWindow(FHandle, SW_SHOW);
    SetForegroundWindow(FHandle);
    HWND first = FirstFocus();
    if (first && first != GetFocus())
        SendMessageW(FHandle, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), TRUE);
}

HWND TForm::FirstFocus() const
{
    // Like a dialog opened afresh, the form starts with its active control, or else the
    // first control of its tab order.
    return FActiveControl && FActiveControl->Enabled() ? FActiveControl->Handle()
                                                       : GetNextDlgTabItem(FHandle, nullptr, FALSE);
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
            form.SetFormStyle(form.FFormStyle); // its own band again, now its owner has let it go
        }
    } restore{*this, owner, disableOwner};

    // An owned window is kept topmost while its owner is; the system makes it so when the
    // owner changes band, not when a window becomes owned.
    const bool ownerOnTop = owner && (GetWindowLongPtrW(owner, GWL_EXSTYLE) & WS_EX_TOPMOST);
    SetWindowPos(FHandle, ownerOnTop || FFormStyle == fsSystemStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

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
