// One of several copies of the log writer that the stress test runs at once:
//
//   zamblo_logwriter.exe ID COUNT START-EVENT
//
// Waits for the named event, then appends COUNT entries "writer ID entry N" to zamblo.log in
// the current directory, through the program's own WriteToLog.
#include <windows.h>

#include <cstdio>
#include <string>

#include "Platform/Errors.h"
#include "Zamblo/umain.h"

int wmain(int argc, wchar_t** argv)
{
    if (argc != 4)
        return 2;
    const std::wstring id = argv[1];
    const int count = _wtoi(argv[2]);
    HANDLE start = OpenEventW(SYNCHRONIZE, FALSE, argv[3]);
    if (!start || WaitForSingleObject(start, 30000) != WAIT_OBJECT_0)
        return 3;
    CloseHandle(start);
    LogFile.Name = LogFileName;
    try {
        for (int n = 0; n < count; ++n)
            WriteToLog(L"writer " + id + L" entry " + std::to_wstring(n));
    } catch (const EError& e) {
        fwprintf(stderr, L"%ls\n", e.Message().c_str());
        return 1;
    }
    return 0;
}
