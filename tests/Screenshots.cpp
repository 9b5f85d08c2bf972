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

#include "Outside.h"
#include "resource.h"

namespace {

bool SaveWindow(HWND window, const std::wstring& path)
{
    RECT r;
    GetWindowRect(window, &r);
    const int width = r.right - r.left, height = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    GdiFlush();
    const DWORD stride = ((width * 3 + 3) & ~3u);
    const DWORD size = stride * height;
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info.bmiHeader;
    file.bfSize = file.bfOffBits + size;
    bool ok = false;
    if (FILE* out = _wfopen(path.c_str(), L"wb")) {
        ok = fwrite(&file, sizeof file, 1, out) == 1 && fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out) == 1 &&
             fwrite(bits, size, 1, out) == 1;
        fclose(out);
    }
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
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

    ChildProcess zamblo(ZAMBLO_EXE, L"", temp);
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
