// Takes the pictures of Zamblo's windows for the documentation: starts the program in a
// scratch folder, drives it like a user and saves each window, frame included, as a BMP.
//
//   zamblo_screenshots.exe OUTPUT-FOLDER
//
// Run it inside a Wine virtual desktop, so the windows have their title bars.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "outside/Outside.h"
#include "ProgramUnderTest.h"
#include "Zamblo/resource.h"

namespace {

bool SaveWindow(HWND window, const std::wstring& path)
{
    const TPicture picture = PictureOf(window);
    BITMAPINFOHEADER header{sizeof header, picture.Width, -picture.Height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    const DWORD size = static_cast<DWORD>(picture.Pixels.size() * sizeof(DWORD));
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = file.bfOffBits + size;
    bool ok = false;
    if (FILE* out = _wfopen(path.c_str(), L"wb")) {
        ok = fwrite(&file, sizeof file, 1, out) == 1 && fwrite(&header, sizeof header, 1, out) == 1 &&
             fwrite(picture.Pixels.data(), size, 1, out) == 1;
        fclose(out);
    }
    return ok;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) {
        fwprintf(stderr, L"usage: zamblo_screenshots OUTPUT-FOLDER\n");
        return 2;
    }
    const std::wstring out = argv[1];
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);

    ChildProcess zamblo(ProgramUnderTest(), L"", temp);
    if (!zamblo.Started()) {
        fwprintf(stderr, L"cannot start Zamblo (%lu)\n", GetLastError());
        return 1;
    }

    int failures = 0;
    HWND main = zamblo.Window(L"Замбло");
    if (!main) {
        fwprintf(stderr, L"Zamblo's window did not appear\n");
        return 1;
    }
    Sleep(700);
    failures += !SaveWindow(main, out + L"\\main-idle.bmp");

    SendMessageW(GetDlgItem(main, IDC_BITBTN1), BM_CLICK, 0, 0);
    Sleep(2400);
    failures += !SaveWindow(main, out + L"\\main-counting.bmp");

    PostClick(GetDlgItem(main, IDC_LABEL2));
    if (HWND about = zamblo.Window(L"О программе")) {
        Sleep(700);
        failures += !SaveWindow(about, out + L"\\about.bmp");
        SendMessageW(GetDlgItem(about, IDOK), BM_CLICK, 0, 0);
    } else {
        ++failures;
    }
    SendMessageW(GetDlgItem(main, IDC_BITBTN2), BM_CLICK, 0, 0);
    PostMessageW(main, WM_CLOSE, 0, 0);
    DWORD code = 0;
    zamblo.Exited(&code, 10000);
    // The scratch log of this session goes with it.
    DeleteFileW((std::wstring(temp) + L"zamblo.log").c_str());
    return failures ? 1 : 0;
}
