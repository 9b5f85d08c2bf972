// The application object of the Forms unit: the forms it made, the message loop with its
// filter of held keys, and the standard report of unhandled errors.
#include "Forms.h"

#include <commctrl.h>

#include "Errors.h"
#include "Libraries.h"

TApplication Application;

namespace {
// Key repeats (bit 30: the key was down before) of Enter and Space are dropped: the dialog
// manager clicks on every key-down of Enter, the "?" label on every Space, so a held key would
// start, stop, start... One press is one click. Space in a field that takes text still types.
bool IsRepeatOfAClickKey(const MSG& message)
{
    if (message.message != WM_KEYDOWN || !(message.lParam & (1 << 30)))
        return false;
    return message.wParam == VK_RETURN ||
           (message.wParam == VK_SPACE && !(SendMessageW(message.hwnd, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL));
}

// The same for the boxes the system runs a message loop of its own for (the error box, a menu):
// a filter in the program's loop never sees their input, this hook of the thread does.
LRESULT CALLBACK DropRepeatedClickKeys(int code, WPARAM wParam, LPARAM lParam)
{
    if (code >= 0 && IsRepeatOfAClickKey(*reinterpret_cast<const MSG*>(lParam)))
        return TRUE;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
} // namespace

void TApplication::Initialize()
{
    // First of all, before common controls or any window.
    RestrictDllSearch();

    FInstance = GetModuleHandleW(nullptr);
    FTerminated = false;
    // The controls' window procedures hand their exceptions to the application too, and what
    // needs COM enters the window thread's apartment, which the application owns.
    ApplicationHandleException = [] { Application.HandleException(); };
    WindowThreadApartment = &FCom;
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES | ICC_LINK_CLASS};
    InitCommonControlsEx(&controls);
    FKeyFilter.reset(SetWindowsHookExW(WH_MSGFILTER, DropRepeatedClickKeys, nullptr, GetCurrentThreadId()));
}

void TApplication::DispatchOne(MSG& message)
{
    if (IsRepeatOfAClickKey(message))
        return;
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
            // The dialog manager acts on keys alone (Tab, arrows, Enter, Esc, mnemonics); every
            // message it is given first passes the thread's key filter above, a hook call and,
            // under Wine, three round trips to its server: ten a second of those while counting.
            if (message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST && IsDialogMessageW(root, &message))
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
    MessageBoxW(owner, text.c_str(), title.empty() ? L"Ошибка" : title.c_str(), MB_OK | MB_ICONERROR);
}

void TApplication::Terminate()
{
    // The forms go in the reverse order of their creation, owned windows first.
    while (!FForms.empty())
        FForms.pop_back();
    FMainForm = nullptr;
    FKeyFilter.reset();
    FCom.Leave();
}
