#include "Outside.h"

namespace {

struct Search {
    DWORD process;
    const wchar_t* caption;
    HWND except;
    HWND found;
};

BOOL CALLBACK Match(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<Search*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t text[256];
    GetWindowTextW(window, text, 256);
    if (owner == search->process && window != search->except && IsWindowVisible(window) &&
        search->caption == std::wstring(text)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

} // namespace

HWND FindProcessWindow(DWORD process, const wchar_t* caption, HWND except)
{
    Search search{process, caption, except, nullptr};
    EnumWindows(Match, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring ControlText(HWND control)
{
    wchar_t text[4096];
    const LRESULT length = SendMessageW(control, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(text));
    return std::wstring(text, static_cast<size_t>(length));
}

void PostClick(HWND control, int x, int y)
{
    PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}
