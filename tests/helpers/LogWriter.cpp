// One of several copies of the log writer that the stress test runs at once:
//
//   zamblo_logwriter.exe ID COUNT START-EVENT
//
// Waits for the named event, then appends COUNT entries "writer ID entry N" to zamblo.log in
// the current directory, through the program's own WriteToLog. An entry that fails is reported
// as the program reports it, and the copy goes on: the reports go to writer-ID.failed, a line
// each, "N message" in UTF-8.
#include <windows.h>

#include <cstdio>
#include <string>

#include "Platform/Errors.h"
#include "Platform/Text.h"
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
    std::string failed;
    for (int n = 0; n < count; ++n) {
        try {
            WriteToLog(L"writer " + id + L" entry " + std::to_wstring(n));
        } catch (const EError& e) {
            failed += std::to_string(n) + " " + ToUtf8(e.Message()) + "\n";
        }
    }
    FILE* reports = _wfopen((L"writer-" + id + L".failed").c_str(), L"wb");
    if (!reports)
        return 4;
    const bool saved = std::fwrite(failed.data(), 1, failed.size(), reports) == failed.size();
    return std::fclose(reports) == 0 && saved ? 0 : 4;
}
