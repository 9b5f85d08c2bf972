// Holds the suite's Wine desktop open. Wine closes a virtual desktop a moment after the last
// program on it has ended: between two tests it would go, and the next test would wait for a
// new one, or start just as the old one is closing. This program stays on the desktop, doing
// nothing, until the suite's last step takes Wine down.
//
// The test runner starts it before any test program, with its output going nowhere, and
// waits for the file named on its command line: written once the keeper's window exists, so
// the desktop is up and no test program has to start it. (A desktop or Wine server started
// from within a test program would inherit that program's output and keep it open after the
// program ends, and whoever reads the output would wait for it.)
//
// What stops it early it says on its standard error, which the runner keeps in a file of the
// Wine prefix and shows when the keeper ends before the desktop is up.
#include <windows.h>

#include <cstdio>

namespace {

int Failed(const char* what)
{
    fprintf(stderr, "zamblo_desktop: %s failed, system error %lu\n", what, GetLastError());
    return 1;
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR readyMark, int)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"ZambloDesktopKeeper";
    if (!RegisterClassW(&windowClass))
        return Failed("registering its window class");
    // A hidden top-level window: creating it needs the desktop, so Wine brings it up first.
    HWND window =
        CreateWindowExW(0, windowClass.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, instance, nullptr);
    if (!window)
        return Failed("creating its window on the desktop");
    if (*readyMark) {
        HANDLE mark = CreateFileW(readyMark, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (mark == INVALID_HANDLE_VALUE)
            return Failed("writing the ready mark");
        CloseHandle(mark);
    }
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchMessageW(&message);
    return 0;
}
