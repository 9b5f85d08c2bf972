// Both windows at 96 DPI in Windows' dialog font, against the pixel tables they were drawn
// from: where the windows stand, their client areas and every visible control.
#include <cstdlib>

#include "Platform/Controls.h"
#include "Support.h"
#include "Zamblo/uabout.h"
#include "Zamblo/umain.h"

namespace {

// Dialog units cannot hit every pixel of the tables, and Windows and Wine round the shell
// font's metrics alike only to a pixel or two.
constexpr int Tolerance = 3;

enum class Check {
    Box,       // the whole rectangle
    TextLeft,  // sized to its text: where its text begins (left and top)
    TextRight, // sized to its text and anchored right: where its text ends (right and top)
    Frame,     // a window's frame on the screen: where it stands (left and top)
};

struct Expected {
    const char* name;
    HWND (*window)();
    Check check;
    int left, top, width, height;
};

// The control's rectangle in its window's client area; for a label, the rectangle its text
// is drawn in, which must lie inside the control (nothing clipped).
RECT Bounds(HWND control, Check check)
{
    RECT r;
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    wchar_t kind[32];
    GetClassNameW(control, kind, 32);
    if (check == Check::Box || std::wstring(kind) != L"Static")
        return r;
    const std::wstring text = WindowText(control);
    const auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    HDC dc = GetDC(control);
    HGDIOBJ previous = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, previous);
    ReleaseDC(control, dc);
    const SIZE size{TextWidth(control, font, text), metrics.tmHeight};
    const LONG align = GetWindowLongW(control, GWL_STYLE) & SS_TYPEMASK;
    const LONG free = (r.right - r.left) - size.cx;
    EXPECT_GE(free, 0) << "text clipped: " << size.cx << " px in " << r.right - r.left;
    EXPECT_GE(r.bottom - r.top, size.cy) << "text clipped";
    const LONG left = r.left + (align == SS_CENTER ? free / 2 : align == SS_RIGHT ? free : 0);
    return RECT{left, r.top, left + size.cx, r.top + size.cy};
}

using GeometryTest = WindowTest;

TEST_F(GeometryTest, WindowsAndControlsMatchThePixelTables)
{
    // Labels and links sized to their text are placed by the edge they keep; their width and
    // height are those of their text in the dialog font (the tables' come from another font).
    const Expected table[] = {
        {"Form1 frame", [] { return Form1->Handle(); }, Check::Frame, 344, 235, 0, 0},
        {"Form1 client area", [] { return Form1->Handle(); }, Check::Box, 0, 0, 343, 220},
        {"BitBtn1 (Start)", [] { return Form1->BitBtn1.Handle(); }, Check::Box, 72, 48, 75, 30},
        {"BitBtn2 (Stop)", [] { return Form1->BitBtn2.Handle(); }, Check::Box, 176, 48, 75, 30},
        {"Label1 (display)", [] { return Form1->Label1.Handle(); }, Check::Box, 8, 104, 327, 89},
        {"CheckBox1", [] { return Form1->CheckBox1.Handle(); }, Check::Box, 4, 1, 90, 19},
        {"Label2 (?)", [] { return Form1->Label2.Handle(); }, Check::TextRight, 325, 1, 5, 15},
        {"AboutForm frame", [] { return AboutForm->Handle(); }, Check::Frame, 316, 120, 0, 0},
        {"AboutForm client area", [] { return AboutForm->Handle(); }, Check::Box, 0, 0, 515, 348},
        {"Label1 (version)", [] { return AboutForm->Label1.Handle(); }, Check::TextLeft, 216, 20, 68, 20},
        {"Label2 (credit)", [] { return AboutForm->Label2.Handle(); }, Check::TextLeft, 191, 50, 142, 20},
        {"Label3 (link)", [] { return AboutForm->Label3.Handle(); }, Check::TextLeft, 10, 80, 182, 20},
        {"Label5 (link)", [] { return AboutForm->Label5.Handle(); }, Check::TextRight, 344, 80, 156, 20},
        {"Label4 (heading)", [] { return AboutForm->Label4.Handle(); }, Check::TextLeft, 40, 144, 106, 20},
        {"PrevBtn", [] { return AboutForm->PrevBtn.Handle(); }, Check::Box, 8, 168, 30, 104},
        {"Memo1", [] { return AboutForm->Memo1.Handle(); }, Check::Box, 38, 168, 434, 105},
        {"NextBtn", [] { return AboutForm->NextBtn.Handle(); }, Check::Box, 472, 168, 30, 105},
        {"BitBtn1 (OK)", [] { return AboutForm->BitBtn1.Handle(); }, Check::Box, 168, 288, 180, 38},
    };
    // Measured as the user sees them: the About window open, which is when its links are
    // fitted to their text.
    AboutForm->Show();
    for (const Expected& item : table) {
        HWND window = item.window();
        RECT r;
        if (item.check == Check::Frame)
            GetWindowRect(window, &r);
        else if (window == Form1->Handle() || window == AboutForm->Handle())
            GetClientRect(window, &r);
        else
            r = Bounds(window, item.check);
        const int width = r.right - r.left, height = r.bottom - r.top;
        printf("%-22s %4ld %4ld %4d x %3d   table %4d %4d %4d x %3d\n", item.name, r.left, r.top, width, height,
               item.left, item.top, item.width, item.height);
        EXPECT_LE(std::abs(r.top - item.top), Tolerance) << item.name;
        switch (item.check) {
        case Check::Box:
            EXPECT_LE(std::abs(r.left - item.left), Tolerance) << item.name;
            EXPECT_LE(std::abs(width - item.width), Tolerance) << item.name;
            EXPECT_LE(std::abs(height - item.height), Tolerance) << item.name;
            break;
        case Check::Frame:
        case Check::TextLeft:
            EXPECT_LE(std::abs(r.left - item.left), Tolerance) << item.name;
            break;
        case Check::TextRight:
            EXPECT_LE(std::abs(r.right - (item.left + item.width)), Tolerance) << item.name;
            break;
        }
    }
    AboutForm->Hide();
}

} // namespace
