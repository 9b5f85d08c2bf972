/*
 * Drives another program from outside, as a user would: starts it, finds its windows, reads their
 * text and pixels, and sends clicks and keys. ChildProcess keeps the process handle and id, and
 * its Window polls FindProcessWindow with that id; the handles found are what the other functions
 * take. PostClick addresses one control through its message queue, while MouseClick and KeyPress
 * feed the system's own input, which goes to the window under the pointer or with the focus, so
 * the target has to be in front first.
 */
#include "Outside.h"

namespace {

struct Search {
    DWORD process;
    const wchar_t* caption;
    HWND except;
    HWND found;
};

// Returning FALSE ends the enumeration, so the first match is kept; with none, found stays null.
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
    // The message is sent because GetWindowTextW does not fetch a control's text from another
    // process. Text beyond 4095 characters is cut.
    const LRESULT length = SendMessageW(control, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(text));
    return std::wstring(text, static_cast<size_t>(length));
}

TPicture PictureOf(HWND window)
{
    RECT r;
    GetWindowRect(window, &r);
    TPicture picture;
    picture.Width = r.right - r.left;
    picture.Height = r.bottom - r.top;
    picture.Pixels.resize(static_cast<size_t>(picture.Width) * picture.Height);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    // The negative height puts the top row first, so the pixel at x, y is Pixels[y * Width + x].
    info.bmiHeader = {sizeof info.bmiHeader, picture.Width, -picture.Height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    // The copy is taken from the screen, so a window lying over this one appears in the picture.
    BitBlt(memory, 0, 0, picture.Width, picture.Height, screen, r.left, r.top, SRCCOPY);
    // GDI may batch its drawing; it must be finished before the bits are read directly.
    GdiFlush();
    for (size_t i = 0; i < picture.Pixels.size(); ++i)
        picture.Pixels[i] = static_cast<const DWORD*>(bits)[i] & 0xFFFFFF;
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return picture;
}

void PostClick(HWND control, int x, int y)
{
    PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

void MouseClick(HWND control, DWORD time, int x, int y)
{
    POINT at{x, y};
    ClientToScreen(control, &at);
    // Absolute positions are in 65536ths of the screen: the first that falls on the pixel.
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    // Each event moves the pointer to the point as well: under Wine the pointer can be put back
    // where the X server last had it in between (a late event of an earlier move).
    INPUT inputs[3]{};
    const DWORD buttons[3] = {0, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP};
    for (int i = 0; i < 3; ++i) {
        inputs[i].type = INPUT_MOUSE;
        // Rounded up: at width 1920, x = 100 gives 3414, which maps back to 100, where 3413 would
        // fall on 99.
        inputs[i].mi.dx = (at.x * 65536 + width - 1) / width;
        inputs[i].mi.dy = (at.y * 65536 + height - 1) / height;
        inputs[i].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | buttons[i];
        inputs[i].mi.time = time;
    }
    SendInput(3, inputs, sizeof(INPUT));
}

void KeyPress(WORD key)
{
    INPUT inputs[2]{};
    for (INPUT& input : inputs) {
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    }
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, inputs, sizeof(INPUT));
}

bool BringToFront(HWND window)
{
    if (SetForegroundWindow(window) && GetForegroundWindow() == window)
        return true;
    // Windows can refuse the foreground to a process without recent input; a press of Alt lifts
    // that.
    KeyPress(VK_MENU);
    return WaitFor([&] { return SetForegroundWindow(window) && GetForegroundWindow() == window; }, 2000);
}

ChildProcess::ChildProcess(const std::wstring& exe, const std::wstring& arguments, const std::wstring& folder)
{
    // Quoted, so that a path with spaces stays one argument.
    std::wstring command = L"\"" + exe + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                        &info))
        return;
    CloseHandle(info.hThread);
    // While this handle is open, Windows does not give the id to another process, so FId stays
    // good for searches.
    FProcess.reset(info.hProcess);
    FId = info.dwProcessId;
}

ChildProcess::~ChildProcess()
{
    // A wait of zero only asks whether the process still runs; one that has ended is left alone.
    if (FProcess && WaitForSingleObject(FProcess.get(), 0) == WAIT_TIMEOUT)
        TerminateProcess(FProcess.get(), 1);
}

HWND ChildProcess::Window(const wchar_t* caption, HWND except) const
{
    HWND found = nullptr;
    WaitFor([&] { return (found = FindProcessWindow(FId, caption, except)) != nullptr; });
    return found;
}

bool ChildProcess::Exited(DWORD* code, DWORD timeoutMs) const
{
    // False also when the process never started; code is written only once it has ended.
    if (!FProcess || WaitForSingleObject(FProcess.get(), timeoutMs) != WAIT_OBJECT_0)
        return false;
    GetExitCodeProcess(FProcess.get(), code);
    return true;
}
