#pragma once
// Driving Zamblo from another process, the way a user would: find its windows, read its
// controls, click.
#include <windows.h>

#include <string>
#include <vector>

#include "Platform/Handles.h"

// A program started in a folder of its choosing; ended on destruction if still running.
class ChildProcess {
public:
    ChildProcess(const std::wstring& exe, const std::wstring& arguments, const std::wstring& folder);
    ChildProcess(ChildProcess&&) = default;
    ~ChildProcess();

    bool Started() const { return FProcess != nullptr; }
    DWORD Id() const { return FId; }
    HANDLE Handle() const { return FProcess.get(); }
    // Waits for a visible top-level window of the program with this caption.
    HWND Window(const wchar_t* caption, HWND except = nullptr) const;
    // Waits for the program to end; false after the time-out.
    bool Exited(DWORD* code, DWORD timeoutMs = 15000) const;

private:
    UniqueFileHandle FProcess;
    DWORD FId = 0;
};

// A visible top-level window of the process with this caption, other than `except`.
HWND FindProcessWindow(DWORD process, const wchar_t* caption, HWND except = nullptr);

// The text of a control, asked of the control itself (GetWindowText of another process's
// control sees only its caption).
std::wstring ControlText(HWND control);

// What a window shows on the screen now, frame included: rows top first, each pixel
// 0x00RRGGBB. Under Wine, what a window drew reaches the screen once its program handles
// messages again.
struct TPicture {
    int Width = 0;
    int Height = 0;
    std::vector<DWORD> Pixels;
    DWORD At(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
};
TPicture PictureOf(HWND window);

// A mouse click posted to the control at (x, y), for clicks whose handler opens a modal
// window and so would not return to a sender.
void PostClick(HWND control, int x = 3, int y = 5);

// Real input, as the mouse and the keyboard give it (SendInput): the system makes the messages
// of it, a double-click among them. A click carries its time stamp, so that two clicks come
// within the double-click time or not by design, whatever the machine's speed (0: the system's
// own time); at (x, y) of the control, which must be in sight there.
void MouseClick(HWND control, DWORD time, int x = 3, int y = 5);
// A key pressed and let go, for the window with the keyboard focus.
void KeyPress(WORD key);
// Makes the window the foreground one, where keys go; true when it is. Windows refuses that to
// a program that did not have the last input, unless it makes some itself (Alt alone).
bool BringToFront(HWND window);

// Waits for a condition that another process brings about; false after the time-out.
template <class Condition> bool WaitFor(Condition condition, DWORD timeoutMs = 15000)
{
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (!condition()) {
        if (GetTickCount64() > deadline)
            return false;
        Sleep(10);
    }
    return true;
}
