// The floor the benchmark measures Zamblo against: the least a program doing Zamblo's job
// must do. Built the same way, with the same manifest (so Common Controls 6 and its theme
// libraries load) and the same stored layouts: before the main window is shown it creates
// the About window from its layout, with its controls, and keeps it hidden, as Zamblo must;
// every 100 ms it writes the elapsed time into the display label, in the same 67-pixel
// font, counted from the click on the first button, when its tenths start anew, as Zamblo's
// do at Start. Nothing else: no actions, no log, no version record read, no maxims.
#include <windows.h>
#include <commctrl.h>

#include "Zamblo/resource.h"

namespace {

ULONGLONG Started;
HFONT DisplayFont;

void ShowElapsed(HWND dialog)
{
    const ULONGLONG ms = GetTickCount64() - Started;
    wchar_t text[16];
    const unsigned hours = static_cast<unsigned>(ms / 3600000), minutes = (ms / 60000) % 60, seconds = (ms / 1000) % 60,
                   tenths = (ms / 100) % 10;
    text[0] = static_cast<wchar_t>(L'0' + hours / 10 % 10);
    text[1] = static_cast<wchar_t>(L'0' + hours % 10);
    text[2] = L':';
    text[3] = static_cast<wchar_t>(L'0' + minutes / 10);
    text[4] = static_cast<wchar_t>(L'0' + minutes % 10);
    text[5] = L':';
    text[6] = static_cast<wchar_t>(L'0' + seconds / 10);
    text[7] = static_cast<wchar_t>(L'0' + seconds % 10);
    text[8] = L'.';
    text[9] = static_cast<wchar_t>(L'0' + tenths);
    text[10] = 0;
    SetDlgItemTextW(dialog, IDC_LABEL1, text);
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG: {
        LOGFONTW font{};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)), sizeof font, &font);
        font.lfHeight = -67;
        font.lfWidth = 0;
        DisplayFont = CreateFontIndirectW(&font);
        SendDlgItemMessageW(dialog, IDC_LABEL1, WM_SETFONT, reinterpret_cast<WPARAM>(DisplayFont), TRUE);
        SetTimer(dialog, 1, 100, nullptr);
        return TRUE;
    }
    case WM_TIMER:
        ShowElapsed(dialog);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_BITBTN1) {
            Started = GetTickCount64();
            SetTimer(dialog, 1, 100, nullptr);
        }
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(dialog);
        return TRUE;
    case WM_DESTROY:
        PostQuitMessage(0);
        return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK HiddenDialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show)
{
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_LINK_CLASS};
    InitCommonControlsEx(&controls);
    Started = GetTickCount64();
    HWND dialog = CreateDialogParamW(instance, L"TFORM1", nullptr, DialogProc, 0);
    if (!dialog || !CreateDialogParamW(instance, L"TABOUTFORM", nullptr, HiddenDialogProc, 0))
        return 1;
    ShowWindow(dialog, show);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!IsDialogMessageW(dialog, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    DeleteObject(DisplayFont);
    return 0;
}
