// The main window as a person uses it: buttons, keyboard, display, stay-on-top, resizing.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cmath>

#include "outside/Outside.h"
#include "Platform/Controls.h"
#include "Platform/Handles.h"
#include "Platform/Text.h"
#include "Support.h"
#include "Zamblo/umain.h"

namespace {

using MainWindowTest = WindowTest;

int DialogBoxFilterCalls = 0;
LRESULT CALLBACK CountDialogBoxFilterCalls(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == MSGF_DIALOGBOX)
        ++DialogBoxFilterCalls;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Keys pass the dialog manager, and with it the thread's key filter; a tick, or any message
// that is not a key, goes straight to its window: a hook call, ten a second while counting,
// that has nothing to do with it.
TEST_F(MainWindowTest, OnlyKeysPassTheKeyFilter)
{
    UniqueHook counter(SetWindowsHookExW(WH_MSGFILTER, CountDialogBoxFilterCalls, nullptr, GetCurrentThreadId()));
    ASSERT_TRUE(counter);
    struct {
        UINT message;
        int calls;
    } const cases[] = {{WM_TIMER, 0}, {WM_NULL, 0}, {WM_LBUTTONUP, 0}, {WM_KEYUP, 1}};
    for (const auto& c : cases) {
        DialogBoxFilterCalls = 0;
        // A timer id that is none of the program's, and the Shift key, which does nothing alone.
        const bool key = c.message == WM_KEYUP;
        PostMessageW(Form1->BitBtn1, c.message, key ? VK_SHIFT : 999, key ? 0xC0000001 : 0);
        Application.ProcessMessages();
        EXPECT_EQ(DialogBoxFilterCalls, c.calls) << std::hex << c.message;
    }
}

TEST_F(MainWindowTest, StartsIdleWithZeroDisplay)
{
    EXPECT_EQ(WindowText(*Form1), L"Замбло");
    EXPECT_TRUE(IsWindowVisible(*Form1));
    EXPECT_EQ(WindowText(Form1->Label1), L"00:00:00.0");
    EXPECT_EQ(WindowText(Form1->BitBtn1), L"Старт");
    EXPECT_EQ(WindowText(Form1->BitBtn2), L"Стоп");
    EXPECT_EQ(WindowText(Form1->CheckBox1), L"Поверх окон");
    EXPECT_EQ(Form1->Label2.Caption(), L"?");
    EXPECT_TRUE(IsWindowEnabled(Form1->BitBtn1));
    EXPECT_FALSE(IsWindowEnabled(Form1->BitBtn2));
    EXPECT_EQ(SendMessageW(Form1->CheckBox1, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_FALSE(IsTopmost(*Form1));
    EXPECT_FALSE(Form1->Ticker1.Enabled());
    EXPECT_EQ(Form1->Ticker1.Interval(), 100u);
    EXPECT_EQ(GetFocus(), Form1->BitBtn1.Handle());
}

// The caption shows the program's icon, the stopwatch. The system draws a caption's icon from
// the window's small icon (WM_GETICON, ICON_SMALL), at the small icon size (SM_CXSMICON by
// SM_CYSMICON, 16 by 16 at 96 DPI): drawn so, from the compressed 50 by 64 image, the red of its
// hand is there. Smoothed to that size (Windows' frame, drawn by the desktop window manager,
// smooths it), the 2.6-pixel hand blends with the white face: red above green and blue, not a
// pure red. And the frame is not looked at: a Wine prefix without a virtual desktop draws none.
TEST_F(MainWindowTest, ShowsTheStopwatchInItsCaption)
{
    EXPECT_NE(SendMessageW(*Form1, WM_GETICON, ICON_BIG, 0), 0);
    const auto icon = reinterpret_cast<HICON>(SendMessageW(*Form1, WM_GETICON, ICON_SMALL, 0));
    ASSERT_NE(icon, nullptr);
    const int width = GetSystemMetrics(SM_CXSMICON), height = GetSystemMetrics(SM_CYSMICON);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof info.bmiHeader, width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    RECT all{0, 0, width, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_TRUE(DrawIconEx(dc, 0, 0, icon, width, height, 0, nullptr, DI_NORMAL));
    GdiFlush();
    int red = 0;
    for (int i = 0; i < width * height; ++i) {
        const DWORD pixel = static_cast<const DWORD*>(bits)[i]; // 0x00RRGGBB
        const int r = pixel >> 16 & 0xFF, g = pixel >> 8 & 0xFF, b = pixel & 0xFF;
        red += r > 120 && r - std::max(g, b) >= 50;
    }
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    EXPECT_GT(red, 0) << "no stopwatch hand in the caption's icon, " << width << " by " << height;
}

TEST_F(MainWindowTest, StartAndStopSwapWhichButtonIsEnabled)
{
    Click(Form1->BitBtn1);
    EXPECT_FALSE(IsWindowEnabled(Form1->BitBtn1));
    EXPECT_TRUE(IsWindowEnabled(Form1->BitBtn2));
    EXPECT_TRUE(Form1->Ticker1.Enabled());

    Click(Form1->BitBtn2);
    EXPECT_TRUE(IsWindowEnabled(Form1->BitBtn1));
    EXPECT_FALSE(IsWindowEnabled(Form1->BitBtn2));
    EXPECT_FALSE(Form1->Ticker1.Enabled());
    EXPECT_TRUE(Errors.empty());
}

TEST_F(MainWindowTest, SpaceStartsAndStopsWithoutTheMouse)
{
    auto pressSpace = [] {
        HWND focus = GetFocus();
        ASSERT_NE(focus, nullptr);
        PostMessageW(focus, WM_KEYDOWN, VK_SPACE, 0x00390001);
        PostMessageW(focus, WM_KEYUP, VK_SPACE, 0xC0390001);
        Application.ProcessMessages();
    };
    ASSERT_EQ(GetFocus(), Form1->BitBtn1.Handle());
    pressSpace();
    EXPECT_TRUE(Form1->Ticker1.Enabled());
    EXPECT_EQ(GetFocus(), Form1->BitBtn2.Handle()); // the focus follows to Stop
    pressSpace();
    EXPECT_FALSE(Form1->Ticker1.Enabled());
    EXPECT_EQ(GetFocus(), Form1->BitBtn1.Handle());
    EXPECT_EQ(ReadFileBytes(L"zamblo.log"), StartedLine() + FinishedLine("00:00:00.0"));
}

// A key held down repeats its key-down, each repeat marked as such (bit 30: the key was down
// before), and each reaches whichever control has the focus by then.
TEST_F(MainWindowTest, HoldingEnterStartsOrStopsOnceAPress)
{
    auto holdEnter = [] {
        for (int keyDown = 0; keyDown < 7; ++keyDown) {
            PostMessageW(GetFocus(), WM_KEYDOWN, VK_RETURN, keyDown == 0 ? 0x001C0001 : 0x401C0001);
            Application.ProcessMessages();
        }
        PostMessageW(GetFocus(), WM_KEYUP, VK_RETURN, 0xC01C0001);
        Application.ProcessMessages();
    };
    holdEnter();
    EXPECT_TRUE(Form1->Ticker1.Enabled());
    EXPECT_EQ(GetFocus(), Form1->BitBtn2.Handle());
    EXPECT_EQ(ReadFileBytes(L"zamblo.log"), StartedLine());
    holdEnter();
    EXPECT_FALSE(Form1->Ticker1.Enabled());
    EXPECT_EQ(ReadFileBytes(L"zamblo.log"), StartedLine() + FinishedLine("00:00:00.0"));
}

// The error box is a message box of the system's, with a message loop of its own: Enter held
// on Start when the log cannot be written leaves it up, through the repeats, until a new press
// answers it.
BOOL CALLBACK FindErrorBox(HWND window, LPARAM found)
{
    wchar_t kind[16];
    if (IsWindowVisible(window) && window != Form1->Handle() && GetClassNameW(window, kind, 16) &&
        lstrcmpW(kind, L"#32770") == 0)
        *reinterpret_cast<HWND*>(found) = window;
    return TRUE;
}

TEST_F(MainWindowTest, HoldingEnterLeavesTheErrorBoxUpUntilItIsAnswered)
{
    ASSERT_TRUE(CreateDirectoryW(L"zamblo.log", nullptr)); // the log's name is taken by a folder
    Application.OnException = nullptr;                     // the real error box
    HWND box = nullptr;
    bool stayed = false;
    Steps.assign({[&] {
                      EnumThreadWindows(GetCurrentThreadId(), FindErrorBox, reinterpret_cast<LPARAM>(&box));
                      for (int repeat = 0; repeat < 6; ++repeat)
                          PostMessageW(GetFocus(), WM_KEYDOWN, VK_RETURN, 0x401C0001);
                  },
                  [&] {
                      stayed = box && IsWindowVisible(box);
                      PostMessageW(GetFocus(), WM_KEYUP, VK_RETURN, 0xC01C0001);
                  },
                  [&] { PostMessageW(GetFocus(), WM_KEYDOWN, VK_RETURN, 0x001C0001); }});
    SetTimer(nullptr, 0, 0, RunStep);
    PostMessageW(Form1->BitBtn1, WM_KEYDOWN, VK_RETURN, 0x001C0001);
    Application.ProcessMessages();
    ASSERT_NE(box, nullptr) << "no error box";
    EXPECT_TRUE(stayed) << "a repeat of Enter answered the error box";
    EXPECT_TRUE(Steps.empty());
    EXPECT_FALSE(IsWindow(box)) << "a new press did not answer it";
    EXPECT_TRUE(Form1->Ticker1.Enabled()); // Start has happened all the same
}

// Space held where text is typed (an edit field, as the system's own dialogs have) types a space
// at every repeat: only clicks are kept to one a press.
TEST_F(MainWindowTest, HoldingSpaceInAFieldOfTextTypesSpaces)
{
    HWND field = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 100, 10, 100, 20, *Form1, nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(field, nullptr);
    SendMessageW(*Form1, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(field), TRUE);
    for (int keyDown = 0; keyDown < 4; ++keyDown)
        PostMessageW(field, WM_KEYDOWN, VK_SPACE, keyDown == 0 ? 0x00390001 : 0x40390001);
    PostMessageW(field, WM_KEYUP, VK_SPACE, 0xC0390001);
    Application.ProcessMessages();
    EXPECT_EQ(WindowText(field), L"    ");
    EXPECT_FALSE(Form1->Ticker1.Enabled());
    DestroyWindow(field);
}

TEST_F(MainWindowTest, TicksShowTheTimeSinceStart)
{
    SetTicks(7'000'000);
    Click(Form1->BitBtn1);
    SetTicks(7'000'100);
    FireTick();
    EXPECT_EQ(WindowText(Form1->Label1), L"00:00:00.1");
    SetTicks(7'000'000 + 3'723'456);
    FireTick();
    EXPECT_EQ(WindowText(Form1->Label1), L"01:02:03.4");
}

TEST_F(MainWindowTest, StopFreezesTheLastTickUntilTheNextStart)
{
    SetTicks(1'000);
    Click(Form1->BitBtn1);
    SetTicks(1'000 + 62'300);
    FireTick();
    SetTicks(1'000 + 62'390); // later than the last tick: Stop does not recompute
    Click(Form1->BitBtn2);
    EXPECT_EQ(WindowText(Form1->Label1), L"00:01:02.3");
    FireTick(); // a tick that was already queued when the ticker stopped
    EXPECT_EQ(WindowText(Form1->Label1), L"00:01:02.3");

    // A new Start shows the old time until its first tick, then counts from zero.
    SetTicks(500'000);
    Click(Form1->BitBtn1);
    EXPECT_EQ(WindowText(Form1->Label1), L"00:01:02.3");
    SetTicks(500'100);
    FireTick();
    EXPECT_EQ(WindowText(Form1->Label1), L"00:00:00.1");
}

// The system's timer and tick counter as a model, each on a grid of its own. A timer fires at
// the first beat of its grid at or after the time it was set for, counted from the tick before,
// and the message loop hands it over `late` milliseconds after that. The
// tick counter steps by `step`: it reads the whole milliseconds of the last step begun, values
// it can hold. On Windows the counter steps 15.625 ms whatever the timers do; timers keep that
// grid too, unless a program asked for 1 ms timers (timeBeginPeriod, global on Windows 7 and on
// 10 before version 2004). Wine keeps exact time for both.
struct TimerModel {
    const char* name;
    double timerBeat;
    double counterStep;
    double late;
};

class TenthsTest : public WindowTest, public ::testing::WithParamInterface<TimerModel> {};

// Every tenth is shown, none skipped, each no later than one step of the counter after it
// begins (and the millisecond the counter reads down). A busy loop's lateness adds to that,
// twice where the tick before was late too and set the timer anew: its period began late.
TEST_P(TenthsTest, EveryTenthIsShownNoneSkippedEachOnTime)
{
    const TimerModel& model = GetParam();
    auto counter = [&](double now) {
        return static_cast<std::uint64_t>(std::floor(std::floor(now / model.counterStep) * model.counterStep));
    };
    // Started at a moment the counter steps, at a whole millisecond: the elapsed time by the
    // counter is then the elapsed time.
    double now = 448'000 * 15.625; // 7,000,000 ms
    const double start = now;
    SetTicks(counter(now));
    Click(Form1->BitBtn1);
    ASSERT_EQ(Form1->Ticker1.Armed(), 100u);
    int shown = 0;
    int ticks = 0;
    while (shown < 600) {
        ASSERT_LT(++ticks, 1200) << "the ticker keeps firing without the display moving on";
        now = std::ceil((now + Form1->Ticker1.Armed()) / model.timerBeat) * model.timerBeat + model.late;
        SetTicks(counter(now));
        FireTick();
        const std::wstring text = WindowText(Form1->Label1);
        const int tenths = _wtoi(text.c_str() + 3) * 600 + _wtoi(text.c_str() + 6) * 10 + _wtoi(text.c_str() + 9);
        ASSERT_GE(tenths, shown) << "went back";
        ASSERT_LE(tenths, shown + 1) << "skipped a tenth: " << ToUtf8(text) << " at " << now - start << " ms";
        if (tenths == shown + 1) {
            shown = tenths;
            const double due = shown * 100.0;
            EXPECT_LE(now - start - due, model.counterStep + 1 + 2 * model.late)
                << ToUtf8(text) << " came " << now - start - due << " ms after its tenth began";
        }
    }
    printf("%d ticks for 600 tenths\n", ticks);
}

INSTANTIATE_TEST_SUITE_P(
    Timers, TenthsTest,
    ::testing::Values(TimerModel{"WindowsClock", 15.625, 15.625, 0},     // Windows' own clock
                      TimerModel{"WindowsClockBusy", 15.625, 15.625, 7}, // ...and a busy message loop
                      TimerModel{"OneMsTimers", 1, 15.625, 0},           // a program asked for 1 ms timers
                      TimerModel{"OneMsTimersBusy", 1, 15.625, 9}, TimerModel{"Exact", 1, 1, 0}, // Wine
                      TimerModel{"ExactLateBy9", 1, 1, 9}), // every tick 9 ms late: 109 ms apart
    [](const ::testing::TestParamInfo<TimerModel>& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, StayOnTopFlipsOncePerClick)
{
    for (bool expected : {true, false, true, false}) {
        Click(Form1->CheckBox1);
        EXPECT_EQ(SendMessageW(Form1->CheckBox1, BM_GETCHECK, 0, 0) == BST_CHECKED, expected);
        EXPECT_EQ(Form1->OnTopAction.Checked(), expected);
        EXPECT_EQ(IsTopmost(*Form1), expected);
    }
}

// Two real clicks within the double-click time are two clicks, each flipping the state once.
TEST_F(MainWindowTest, StayOnTopFlipsOnEachOfTwoQuickClicks)
{
    POINT at{3, 5};
    ClientToScreen(Form1->CheckBox1, &at);
    ASSERT_TRUE(BringToFront(*Form1));
    ASSERT_EQ(WindowFromPoint(at), Form1->CheckBox1.Handle()) << "the check box is not in sight where it is clicked";
    int flips = 0;
    Form1->OnTopAction.OnExecute = [&](TObject* sender) {
        ++flips;
        Form1->OnTopActionExecute(sender);
    };
    const DWORD first = GetTickCount();
    MouseClick(Form1->CheckBox1, first);
    MouseClick(Form1->CheckBox1, first + GetDoubleClickTime() / 2);
    EXPECT_TRUE(ProcessMessagesUntil([&] { return flips == 2; })) << flips << " flips";
    ProcessMessagesUntil([] { return false; }, 300); // and nothing more
    EXPECT_EQ(flips, 2);
    EXPECT_FALSE(Form1->OnTopAction.Checked());
    EXPECT_FALSE(IsTopmost(*Form1));
}

// The window's large and small icons are square, as the system's slots for them are, and the
// stopwatch in each keeps its shape: the 50 by 64 image as tall as the slot, as wide as its
// shape makes it, in the middle. Measured by what is at least half opaque (smoothed edges are
// less), in the image as the executable holds it and in each icon, within a pixel.
TEST_F(MainWindowTest, ItsIconsKeepTheStopwatchsShape)
{
    struct Box {
        int left = 0, top = 0, right = 0, bottom = 0, width = 0, height = 0; // right and bottom exclusive
    };
    auto opaque = [](HICON icon) {
        ICONINFO parts{};
        Box box;
        if (!GetIconInfo(icon, &parts))
            return box;
        BITMAP bitmap{};
        GetObjectW(parts.hbmColor, sizeof bitmap, &bitmap);
        box.width = bitmap.bmWidth, box.height = bitmap.bmHeight;
        std::vector<DWORD> pixels(static_cast<size_t>(box.width) * box.height);
        BITMAPINFO info{};
        info.bmiHeader = {sizeof info.bmiHeader, box.width, -box.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        HDC dc = GetDC(nullptr);
        GetDIBits(dc, parts.hbmColor, 0, static_cast<UINT>(box.height), pixels.data(), &info, DIB_RGB_COLORS);
        ReleaseDC(nullptr, dc);
        DeleteObject(parts.hbmColor);
        DeleteObject(parts.hbmMask);
        box.left = box.width, box.top = box.height;
        for (int y = 0; y < box.height; ++y)
            for (int x = 0; x < box.width; ++x)
                if (pixels[static_cast<size_t>(y) * box.width + x] >> 24 >= 128) {
                    box.left = std::min(box.left, x), box.right = std::max(box.right, x + 1);
                    box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y + 1);
                }
        return box;
    };
    const UniqueIcon image(static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON, 0, 0, 0)));
    const Box source = opaque(image.get());
    ASSERT_EQ(source.width, 50);
    ASSERT_EQ(source.height, 64);
    const struct {
        const char* name;
        WPARAM kind;
        int size;
    } slots[] = {{"large", ICON_BIG, GetSystemMetrics(SM_CYICON)},
                 {"small", ICON_SMALL, GetSystemMetrics(SM_CYSMICON)}};
    for (const auto& slot : slots) {
        const auto icon = reinterpret_cast<HICON>(SendMessageW(*Form1, WM_GETICON, slot.kind, 0));
        ASSERT_NE(icon, nullptr) << slot.name;
        const Box box = opaque(icon);
        EXPECT_EQ(box.width, slot.size) << slot.name << ": as wide as the slot";
        EXPECT_EQ(box.height, slot.size) << slot.name << ": as high as the slot";
        // The image as tall as the slot: each of its parts at the slot's scale, the width by the
        // image's shape.
        const double scale = double(slot.size) / source.height;
        const double imageWidth = source.width * scale, imageLeft = (slot.size - imageWidth) / 2;
        EXPECT_NEAR(box.bottom - box.top, (source.bottom - source.top) * scale, 1.0) << slot.name << ": height";
        EXPECT_NEAR(box.right - box.left, (source.right - source.left) * scale, 1.0) << slot.name << ": width";
        EXPECT_NEAR(box.left, imageLeft + source.left * scale, 1.0) << slot.name << ": left edge";
        EXPECT_NEAR(box.top, source.top * scale, 1.0) << slot.name << ": top edge";
    }
}

TEST_F(MainWindowTest, ResizingWidensOnlyTheDisplay)
{
    auto bounds = [](HWND control) {
        RECT r;
        GetWindowRect(control, &r);
        MapWindowPoints(nullptr, *Form1, reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    const HWND others[] = {Form1->BitBtn1, Form1->BitBtn2, Form1->CheckBox1, Form1->Label2};
    std::vector<RECT> before;
    for (HWND control : others)
        before.push_back(bounds(control));
    const RECT display = bounds(Form1->Label1);
    RECT window;
    GetWindowRect(*Form1, &window);

    SetWindowPos(*Form1, nullptr, 0, 0, window.right - window.left + 120, window.bottom - window.top + 40,
                 SWP_NOMOVE | SWP_NOZORDER);

    const RECT wider = bounds(Form1->Label1);
    EXPECT_EQ(wider.left, display.left);
    EXPECT_EQ(wider.top, display.top);
    EXPECT_EQ(wider.right - wider.left, display.right - display.left + 120);
    EXPECT_EQ(wider.bottom - wider.top, display.bottom - display.top);
    for (size_t i = 0; i < std::size(others); ++i) {
        const RECT now = bounds(others[i]);
        EXPECT_EQ(now.left, before[i].left);
        EXPECT_EQ(now.top, before[i].top);
        EXPECT_EQ(now.right, before[i].right);
    }
}

// Notes each control that is told of a new colour scheme.
LRESULT CALLBACK NoteColourChange(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR told)
{
    if (message == WM_SYSCOLORCHANGE)
        reinterpret_cast<std::vector<HWND>*>(told)->push_back(control);
    return DefSubclassProc(control, message, wParam, lParam);
}

// The common controls take up a new colour scheme (high contrast, say) only when told: the
// window passes the news on to each of its controls.
TEST_F(MainWindowTest, AColourSchemeChangeReachesEveryControl)
{
    const std::vector<HWND> controls{Form1->BitBtn1, Form1->BitBtn2, Form1->Label1, Form1->CheckBox1, Form1->Label2};
    std::vector<HWND> told;
    for (HWND control : controls)
        SetWindowSubclass(control, NoteColourChange, 1, reinterpret_cast<DWORD_PTR>(&told));
    SendMessageW(*Form1, WM_SYSCOLORCHANGE, 0, 0);
    for (HWND control : controls)
        RemoveWindowSubclass(control, NoteColourChange, 1);
    EXPECT_EQ(told, controls);
}

// The link colour: the system's, where it stands out from the dialog's face by the lightness
// the eye sees (80 of 255 or more), else the selection colour.
struct LinkColours {
    const char* name;
    COLORREF hyperlink, face, highlight, drawn;
};

class LinkColourTest : public ::testing::TestWithParam<LinkColours> {};

TEST_P(LinkColourTest, IsTheSystemsWhereItStandsOutElseTheSelections)
{
    const LinkColours& c = GetParam();
    EXPECT_EQ(LinkColor(c.hyperlink, c.face, c.highlight), c.drawn);
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, LinkColourTest,
    ::testing::Values(
        // Blue (lightness 83) on light grey (240), as Windows' default scheme has them.
        LinkColours{"BlueOnLightGrey", RGB(0, 102, 204), RGB(240, 240, 240), RGB(0, 120, 215), RGB(0, 102, 204)},
        // Light grey (180) on grey (208): the selection colour instead.
        LinkColours{"LightGreyOnGrey", RGB(180, 180, 180), RGB(212, 208, 200), RGB(255, 140, 0), RGB(255, 140, 0)},
        // A high-contrast scheme: yellow (225) on black.
        LinkColours{"HighContrastBlack", RGB(255, 255, 0), RGB(0, 0, 0), RGB(0, 255, 255), RGB(255, 255, 0)},
        // Exactly 80 apart, and 79.
        LinkColours{"EightyApart", RGB(120, 120, 120), RGB(200, 200, 200), RGB(1, 2, 3), RGB(120, 120, 120)},
        LinkColours{"SeventyNineApart", RGB(121, 121, 121), RGB(200, 200, 200), RGB(1, 2, 3), RGB(1, 2, 3)},
        // A dark link on a dark face, and a light one on a light face.
        LinkColours{"DarkOnDark", RGB(0, 0, 139), RGB(32, 32, 32), RGB(255, 255, 255), RGB(255, 255, 255)}),
    [](const ::testing::TestParamInfo<LinkColours>& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, QuestionMarkLooksLikeALink)
{
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Form1->Label2, WM_GETFONT, 0, 0)), sizeof font, &font);
    EXPECT_GE(font.lfWeight, FW_BOLD);
    EXPECT_TRUE(font.lfUnderline);

    HDC dc = GetDC(Form1->Label2);
    SendMessageW(*Form1, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                 reinterpret_cast<LPARAM>(Form1->Label2.Handle()));
    const COLORREF link = GetTextColor(dc);
    ReleaseDC(Form1->Label2, dc);
    // The colour the choice below gives for the system's colours.
    EXPECT_EQ(link, LinkColor(GetSysColor(COLOR_HOTLIGHT), GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_HIGHLIGHT)));
    // Other labels keep the ordinary colour.
    dc = GetDC(Form1->Label1);
    SendMessageW(*Form1, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                 reinterpret_cast<LPARAM>(Form1->Label1.Handle()));
    EXPECT_NE(GetTextColor(dc), LinkColor());
    ReleaseDC(Form1->Label1, dc);
}

struct LongTime {
    const char* name;
    std::uint64_t elapsed;
    const wchar_t* text;
};

class LongTimeTest : public WindowTest, public ::testing::WithParamInterface<LongTime> {};

// In the window as it opens, the whole time is shown: in the 67-pixel font while it fits, else
// in the largest that fits; at the next Start the font is its own size again.
TEST_P(LongTimeTest, IsShownWholeInTheLargestFontThatFits)
{
    const std::wstring text = GetParam().text;
    SetTicks(1'000);
    Click(Form1->BitBtn1);
    SetTicks(1'000 + GetParam().elapsed);
    FireTick();
    ASSERT_EQ(WindowText(Form1->Label1), text);

    RECT label;
    GetClientRect(Form1->Label1, &label);
    const auto font = reinterpret_cast<HFONT>(SendMessageW(Form1->Label1, WM_GETFONT, 0, 0));
    LOGFONTW logFont{};
    ASSERT_TRUE(GetObjectW(font, sizeof logFont, &logFont));
    const int width = TextWidth(Form1->Label1, font, text);
    printf("%s: %d px wide in a %ld-pixel font, of %ld\n", ToUtf8(text).c_str(), width, -logFont.lfHeight, label.right);
    EXPECT_LE(width, label.right) << "cut off";
    EXPECT_GE(-logFont.lfHeight, 50);
    if (logFont.lfHeight != -67) {
        --logFont.lfHeight; // a pixel larger
        const UniqueFont larger(CreateFontIndirectW(&logFont));
        EXPECT_GT(TextWidth(Form1->Label1, larger.get(), text), label.right) << "smaller than it needs to be";
    }

    Click(Form1->BitBtn2);
    SetTicks(9'000'000);
    Click(Form1->BitBtn1);
    SetTicks(9'000'100);
    FireTick();
    ASSERT_TRUE(
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Form1->Label1, WM_GETFONT, 0, 0)), sizeof logFont, &logFont));
    EXPECT_EQ(logFont.lfHeight, -67) << "not grown back";
}

INSTANTIATE_TEST_SUITE_P(Hours, LongTimeTest,
                         ::testing::Values(LongTime{"Under100", 359'999'900, L"99:59:59.9"},
                                           LongTime{"Over100", 443'045'600, L"123:04:05.6"},
                                           LongTime{"Largest", 4'294'967'295, L"1193:02:47.2"}),
                         [](const ::testing::TestParamInfo<LongTime>& info) { return std::string(info.param.name); });

// The display widens and narrows with the window: a time shown smaller gets its font back
// when the window is wide enough, and a time that no longer fits a narrowed window shrinks.
TEST_F(MainWindowTest, TheTimeIsFittedAgainWhenTheWindowChangesWidth)
{
    auto fontHeight = [] {
        LOGFONTW logFont{};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Form1->Label1, WM_GETFONT, 0, 0)), sizeof logFont, &logFont);
        return -logFont.lfHeight;
    };
    auto fits = [] {
        RECT label;
        GetClientRect(Form1->Label1, &label);
        const auto font = reinterpret_cast<HFONT>(SendMessageW(Form1->Label1, WM_GETFONT, 0, 0));
        return TextWidth(Form1->Label1, font, WindowText(Form1->Label1)) <= label.right;
    };
    RECT window;
    GetWindowRect(*Form1, &window);
    auto widenBy = [&](int pixels) {
        SetWindowPos(*Form1, nullptr, 0, 0, window.right - window.left + pixels, window.bottom - window.top,
                     SWP_NOMOVE | SWP_NOZORDER);
    };

    SetTicks(1'000);
    Click(Form1->BitBtn1);
    SetTicks(1'000 + 4'294'967'295);
    FireTick();
    ASSERT_EQ(WindowText(Form1->Label1), L"1193:02:47.2");
    ASSERT_LT(fontHeight(), 67);
    widenBy(120);
    EXPECT_EQ(fontHeight(), 67) << "not grown back in a window wide enough";
    EXPECT_TRUE(fits());
    widenBy(0);
    EXPECT_LT(fontHeight(), 67);
    EXPECT_TRUE(fits()) << "cut off in the window narrowed again";

    Click(Form1->BitBtn2);
    SetTicks(9'000'000);
    Click(Form1->BitBtn1);
    SetTicks(9'000'100);
    FireTick();
    ASSERT_EQ(fontHeight(), 67);
    widenBy(-60);
    EXPECT_LT(fontHeight(), 67);
    EXPECT_TRUE(fits()) << "cut off in a narrower window";
    widenBy(0);
    EXPECT_EQ(fontHeight(), 67);
}

// Counts the fonts a control is given, and notes whether the font it has is still there when
// its window goes.
struct FontWatch {
    int given = 0;
    DWORD atDestroy = OBJ_FONT; // what GetObjectType says of the control's font then
};

LRESULT CALLBACK WatchFonts(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR watch)
{
    auto* seen = reinterpret_cast<FontWatch*>(watch);
    if (message == WM_SETFONT)
        ++seen->given;
    else if (message == WM_DESTROY)
        seen->atDestroy = GetObjectType(reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
    return DefSubclassProc(control, message, wParam, lParam);
}

// Dragging the window's bottom edge changes nothing the display's font depends on: it is given
// no font, and so is not redrawn for it (it would flicker). A change of width fits it anew.
TEST_F(MainWindowTest, OnlyAChangeOfWidthFitsTheDisplayAgain)
{
    FontWatch watch;
    SetWindowSubclass(Form1->Label1, WatchFonts, 1, reinterpret_cast<DWORD_PTR>(&watch));
    RECT window;
    GetWindowRect(*Form1, &window);
    for (int taller : {10, 20, 30, 0})
        SetWindowPos(*Form1, nullptr, 0, 0, window.right - window.left, window.bottom - window.top + taller,
                     SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(watch.given, 0) << "a height-only resize gave the display a font";
    SetWindowPos(*Form1, nullptr, 0, 0, window.right - window.left - 60, window.bottom - window.top,
                 SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_GE(watch.given, 1) << "a narrower window did not fit the display";
    RemoveWindowSubclass(Form1->Label1, WatchFonts, 1);
}

// A control's own font is released only once no window uses it: the display's windows go with
// their form, after the control objects.
TEST_F(MainWindowTest, AControlsFontOutlivesItsWindow)
{
    FontWatch display, help;
    SetWindowSubclass(Form1->Label1, WatchFonts, 1, reinterpret_cast<DWORD_PTR>(&display));
    SetWindowSubclass(Form1->Label2, WatchFonts, 1, reinterpret_cast<DWORD_PTR>(&help));
    Application.Terminate();
    EXPECT_EQ(display.atDestroy, static_cast<DWORD>(OBJ_FONT)) << "the display's font was deleted while in use";
    EXPECT_EQ(help.atDestroy, static_cast<DWORD>(OBJ_FONT)) << "the font of '?' was deleted while in use";
}

// The layout asks for a 67-pixel display. "00:00:00.0" fits its 327-pixel label at that size in
// Wine's Tahoma with 3 pixels to spare (324); where the system's font draws it wider, the whole
// time wins over the size: the display opens in the largest font that fits, a pixel or two
// smaller, never cut off (and has its own size again once the time fits).
TEST_F(MainWindowTest, DisplayOpensInTheLargeFontOrTheLargestThatFits)
{
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(Form1->Label1, WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    LOGFONTW logFont{};
    GetObjectW(font, sizeof logFont, &logFont);
    EXPECT_EQ(logFont.lfQuality, DEFAULT_QUALITY) << "smoothed otherwise than the user chose";

    RECT label;
    GetClientRect(Form1->Label1, &label);
    const std::wstring text = WindowText(Form1->Label1);
    ASSERT_EQ(text, L"00:00:00.0");
    const int width = TextWidth(Form1->Label1, font, text);
    printf("%s: %d of %ld px wide in a %ld-pixel font\n", ToUtf8(text).c_str(), width, label.right, -logFont.lfHeight);
    EXPECT_LE(width, label.right) << "cut off";
    HDC dc = GetDC(Form1->Label1);
    HGDIOBJ previous = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, previous);
    ReleaseDC(Form1->Label1, dc);
    EXPECT_LE(metrics.tmHeight, label.bottom);
    EXPECT_LE(-logFont.lfHeight, 67);
    EXPECT_GE(-logFont.lfHeight, 64) << "much smaller than the layout asks";
    if (logFont.lfHeight != -67) {
        --logFont.lfHeight; // a pixel larger
        const UniqueFont larger(CreateFontIndirectW(&logFont));
        EXPECT_GT(TextWidth(Form1->Label1, larger.get(), text), label.right) << "smaller than it needs to be";
    }
}

using StopwatchWrap = WindowTest;

TEST_F(StopwatchWrap, RunsThroughTheCounterAndTheElapsedTimeWrapping)
{
    // Start 0.5 s before the low 32 bits of the tick counter wrap.
    const std::uint64_t start = 0x1'FFFF'FE0CULL;
    SetTicks(start);
    Click(Form1->BitBtn1);
    const std::pair<std::uint64_t, const wchar_t*> ticks[] = {
        {start + 400, L"00:00:00.4"},
        {start + 1'500, L"00:00:01.5"}, // past the counter's wrap
        {start + 4'294'967'295ULL, L"1193:02:47.2"},
        {start + 4'294'967'296ULL, L"00:00:00.0"}, // the elapsed time itself wraps
        {start + 4'294'968'396ULL, L"00:00:01.1"},
    };
    for (const auto& [now, text] : ticks) {
        SetTicks(now);
        FireTick();
        EXPECT_EQ(WindowText(Form1->Label1), text);
    }
    Click(Form1->BitBtn2);
    EXPECT_EQ(ReadFileBytes(L"zamblo.log"), StartedLine() + FinishedLine("00:00:01.1"));
}

} // namespace
