// Holds a file without sharing it for a while, as a virus scanner, an indexer or a backup
// agent does right after a program wrote to it:
//
//   zamblo_holder.exe FILE MILLISECONDS READY-EVENT
//
// Opens the existing FILE with no sharing, sets the named event, holds the file for
// MILLISECONDS and lets it go. Exit code 0, or 3 when it could not open the file.
#include <windows.h>

#include <cstdlib>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 4)
        return 2;
    HANDLE file = CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 3;
    if (HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[3])) {
        SetEvent(ready);
        CloseHandle(ready);
    }
    Sleep(static_cast<DWORD>(_wtoi(argv[2])));
    CloseHandle(file);
    return 0;
}
