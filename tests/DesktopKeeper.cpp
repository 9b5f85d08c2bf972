// Holds the suite's Wine desktop open. Wine closes a virtual desktop a moment after the last
// program on it has ended: between two tests it would go, and the next test would wait for a
// new one, or start just as the old one is closing. This program stays on the desktop, doing
// nothing, until the suite's last step takes Wine down.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchMessageW(&message);
    return 0;
}
