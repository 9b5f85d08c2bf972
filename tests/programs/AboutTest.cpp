// The About window as a person uses it, and the carousel of maxims behind it.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <new>
#include <set>

#include "outside/Outside.h"
#include "Platform/Errors.h"
#include "Platform/Text.h"
#include "Support.h"
#include "Zamblo/uabout.h"
#include "Zamblo/umain.h"

namespace {

// How many maxims the carousel holds, as its table says.
constexpr int MaximCount = static_cast<int>(std::size(Words));

// Pixels of a picture taken from the screen (0x00RRGGBB), by what they show.
bool IsDark(DWORD pixel) { return ((pixel >> 16) & 0xFF) < 90 && ((pixel >> 8) & 0xFF) < 90 && (pixel & 0xFF) < 90; }
bool IsGreen(DWORD pixel)
{
    const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return g > r + 50 && g > b + 50;
}

// Answers for a control as Windows does while focus and keyboard cues are hidden.
LRESULT CALLBACK AnswerCuesHidden(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    if (message == WM_QUERYUISTATE)
        return UISF_HIDEFOCUS | UISF_HIDEACCEL;
    return DefSubclassProc(control, message, wParam, lParam);
}

// The messages a window is sent or posted while the recorder is on it, before the program's
// own handling sees them.
class MessageRecorder {
public:
    explicit MessageRecorder(HWND window) : FWindow(window)
    {
        SetWindowSubclass(window, Record, 7, reinterpret_cast<DWORD_PTR>(this));
    }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;
    ~MessageRecorder() { RemoveWindowSubclass(FWindow, Record, 7); }
    int Count(UINT message) const
    {
        return static_cast<int>(
            std::count_if(Seen.begin(), Seen.end(), [&](const MSG& m) { return m.message == message; }));
    }
    int Count(UINT message, WPARAM wParam) const
    {
        return static_cast<int>(std::count_if(
            Seen.begin(), Seen.end(), [&](const MSG& m) { return m.message == message && m.wParam == wParam; }));
    }
    std::vector<MSG> Seen;

private:
    static LRESULT CALLBACK Record(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self)
    {
        reinterpret_cast<MessageRecorder*>(self)->Seen.push_back({window, message, wParam, lParam, 0, {}});
        return DefSubclassProc(window, message, wParam, lParam);
    }
    HWND FWindow;
};

// While it lives, the About window is closed with OK as soon as it shows, from whatever loop
// runs then (a thread timer of 10 ms, which the program's loops dispatch): it counts the
// openings, and the keyboard cues the window showed at each (WM_QUERYUISTATE).
int Openings = 0;
std::vector<LRESULT> CuesAtOpening;

class AboutCloser {
public:
    AboutCloser()
    {
        Openings = 0;
        CuesAtOpening.clear();
        FTimer = SetTimer(nullptr, 0, 10, Close);
    }
    AboutCloser(const AboutCloser&) = delete;
    AboutCloser& operator=(const AboutCloser&) = delete;
    ~AboutCloser() { KillTimer(nullptr, FTimer); }

private:
    static void CALLBACK Close(HWND, UINT, UINT_PTR, DWORD)
    {
        if (!AboutForm || !AboutForm->Modal() || !AboutForm->Visible() || AboutForm->ModalResult() != mrNone)
            return;
        ++Openings;
        CuesAtOpening.push_back(SendMessageW(*AboutForm, WM_QUERYUISTATE, 0, 0));
        SendMessageW(AboutForm->BitBtn1, BM_CLICK, 0, 0);
    }
    UINT_PTR FTimer;
};

// While set, every allocation of the program sets the thread's last error as it succeeds, as
// some functions of the system do: an error must be told by the code read right after the call
// that failed, not by one read after other work.
bool AllocationsSetLastError = false;

// A click on a link, where its text is.
void ClickLink(HWND link)
{
    SendMessageW(link, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 5));
    SendMessageW(link, WM_LBUTTONUP, 0, MAKELPARAM(3, 5));
}

// A key pressed and let go on the control, which gets the focus first, as the keyboard gives it.
void PressOn(HWND control, WPARAM key, LPARAM scanCode = 0)
{
    SetFocus(control);
    PostMessageW(control, WM_KEYDOWN, key, scanCode | 1);
    PostMessageW(control, WM_KEYUP, key, scanCode | 0xC0000001);
}

class AboutTest : public WindowTest {
protected:
    // Clicks "?" on the main window and runs the steps while the About window is open. The
    // last step must close it.
    void WhileAboutIsOpen(std::vector<std::function<void()>> steps)
    {
        Steps.assign(steps.begin(), steps.end());
        SetTimer(nullptr, 0, 0, RunStep);
        ClickLink(Form1->Label2);
        EXPECT_TRUE(Steps.empty()) << "the About window did not stay open for every step";
        EXPECT_FALSE(AboutForm->Visible());
        EXPECT_TRUE(IsWindowEnabled(*Form1));
    }

    static void PressKey(WPARAM key) { PressOn(GetFocus(), key); }

    // The maxim the memo shows; a failure, and -1, when it shows none.
    static int Shown()
    {
        const std::wstring text = WindowText(AboutForm->Memo1);
        for (int i = 0; i < MaximCount; ++i)
            if (text == ToUtf16(Words[i]))
                return i;
        ADD_FAILURE() << "the memo shows no maxim: \"" << ToUtf8(text) << "\"";
        return -1;
    }

    static void Ok() { SendMessageW(AboutForm->BitBtn1, BM_CLICK, 0, 0); }
    static void Next() { SendMessageW(AboutForm->NextBtn, BM_CLICK, 0, 0); }
    static void Prev() { SendMessageW(AboutForm->PrevBtn, BM_CLICK, 0, 0); }
};

TEST_F(AboutTest, OpensModallyWithTheVersionLineAlreadySet)
{
    EXPECT_EQ(WindowText(AboutForm->Label1), L"Замбло 1.0.0.4"); // set at start-up
    EXPECT_FALSE(AboutForm->Visible());
    WhileAboutIsOpen({[&] {
        EXPECT_TRUE(AboutForm->Visible());
        EXPECT_EQ(WindowText(*AboutForm), L"О программе");
        EXPECT_EQ(WindowText(AboutForm->Label1), L"Замбло 1.0.0.4");
        EXPECT_EQ(WindowText(AboutForm->Label4), L"Мудрые мысли");
        EXPECT_FALSE(IsWindowEnabled(*Form1)) << "the main window takes no input meanwhile";
        EXPECT_EQ(GetFocus(), AboutForm->BitBtn1.Handle());
        EXPECT_EQ(HistoryPointer, 0);
        EXPECT_GE(Shown(), 0);
        Ok();
    }});
    EXPECT_EQ(AboutForm->ModalResult(), mrOK);
    EXPECT_TRUE(Errors.empty());
}

TEST_F(AboutTest, F1OpensItFromTheKeyboard)
{
    Steps.assign({[&] {
        EXPECT_TRUE(AboutForm->Visible());
        PressKey(VK_ESCAPE);
    }});
    SetTimer(nullptr, 0, 0, RunStep);
    PressKey(VK_F1);
    Application.ProcessMessages();
    EXPECT_TRUE(Steps.empty());
    EXPECT_FALSE(AboutForm->Visible());
    EXPECT_EQ(AboutForm->ModalResult(), mrCancel);
}

TEST_F(AboutTest, TabReachesHelpWhoseEnterOrSpaceOpensItWithTabThroughItsControls)
{
    // The main window: from Start round to Start again (Stop is disabled, the display takes
    // no focus), by way of the check box and "?".
    ASSERT_EQ(GetFocus(), Form1->BitBtn1.Handle());
    std::vector<HWND> walked;
    for (int i = 0; i < 3; ++i) {
        PressKey(VK_TAB);
        Application.ProcessMessages();
        walked.push_back(GetFocus());
    }
    EXPECT_EQ(walked, (std::vector<HWND>{Form1->CheckBox1, Form1->Label2, Form1->BitBtn1}));

    // "?" shows that it has the focus: the dots of a focus rectangle along its edges, on the
    // screen.
    auto focusDots = [] {
        Application.ProcessMessages(); // paints, and Wine puts the drawing on the screen
        const TPicture picture = PictureOf(Form1->Label2);
        int dark = 0;
        for (int y : {0, picture.Height - 1})
            for (int x = 0; x < picture.Width; ++x)
                dark += IsDark(picture.At(x, y));
        return dark;
    };
    EXPECT_TRUE(WaitFor([&] { return focusDots() == 0; }, 5000)) << "a focus rectangle without the focus";
    SendMessageW(*Form1, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Form1->Label2.Handle()), TRUE);
    EXPECT_TRUE(WaitFor([&] { return focusDots() >= 4; }, 5000)) << "no focus rectangle around '?'";
    // As the system's own controls do, it hides the cue while focus cues are hidden (Windows
    // hides them from a mouse user until a key is pressed, unless the user asked to see them
    // always), and shows it again with them. Wine keeps no such state (it answers every
    // WM_QUERYUISTATE with 0: cues shown), so the label is told what Windows would tell it.
    SetWindowSubclass(Form1->Label2, AnswerCuesHidden, 1, 0);
    InvalidateRect(Form1->Label2, nullptr, TRUE);
    EXPECT_TRUE(WaitFor([&] { return focusDots() == 0; }, 5000)) << "a focus rectangle while cues are hidden";
    RemoveWindowSubclass(Form1->Label2, AnswerCuesHidden, 1);
    InvalidateRect(Form1->Label2, nullptr, TRUE);
    EXPECT_TRUE(WaitFor([&] { return focusDots() >= 4; }, 5000)) << "no focus rectangle with cues shown again";

    for (WPARAM key : {VK_RETURN, VK_SPACE}) {
        SendMessageW(*Form1, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Form1->Label2.Handle()), TRUE);
        ASSERT_EQ(GetFocus(), Form1->Label2.Handle());
        // In the About window: OK first, then Tab goes round its controls.
        std::vector<HWND> about;
        std::vector<std::function<void()>> steps{[&] {
            EXPECT_TRUE(AboutForm->Visible());
            about.push_back(GetFocus());
            PressKey(VK_TAB);
        }};
        for (int i = 0; i < 6; ++i)
            steps.push_back([&] {
                about.push_back(GetFocus());
                PressKey(VK_TAB);
            });
        steps.push_back([&] {
            about.push_back(GetFocus());
            PressKey(VK_ESCAPE);
        });
        Steps.assign(steps.begin(), steps.end());
        SetTimer(nullptr, 0, 0, RunStep);
        PressKey(key);
        Application.ProcessMessages();
        EXPECT_TRUE(Steps.empty()) << "key " << key << " did not open the About window";
        EXPECT_FALSE(AboutForm->Visible());
        EXPECT_EQ(about,
                  (std::vector<HWND>{AboutForm->BitBtn1, AboutForm->Label3, AboutForm->Label5, AboutForm->PrevBtn,
                                     AboutForm->Memo1, AboutForm->NextBtn, AboutForm->BitBtn1, AboutForm->Label3}))
            << "key " << key;
    }
    EXPECT_TRUE(Errors.empty());
}

// Over a main window kept on top, the About window opens above it, where a person sees it, and
// the main window is still kept on top once it is closed.
TEST_F(AboutTest, OpensAboveAMainWindowKeptOnTop)
{
    Click(Form1->CheckBox1);
    ASSERT_TRUE(IsTopmost(*Form1));
    bool above = false;
    WhileAboutIsOpen({[&] {
        for (HWND window = GetWindow(*Form1, GW_HWNDPREV); window; window = GetWindow(window, GW_HWNDPREV))
            above = above || window == AboutForm->Handle();
        EXPECT_TRUE(IsWindowVisible(*AboutForm));
        Ok();
    }});
    EXPECT_TRUE(above) << "the About window opened behind the main window";
    EXPECT_TRUE(IsTopmost(*Form1));
    EXPECT_TRUE(Form1->OnTopAction.Checked());
}

// The About window is topmost exactly while the main window is: an owned window follows its
// owner's band, and one left topmost once «Поверх окон» is cleared floats above every other
// program's windows. Read at each step of a person's way, the hidden window too.
TEST_F(AboutTest, IsTopmostExactlyWhileTheMainWindowIs)
{
    enum Opened { NotOpened, OpenedOnTop, OpenedNotOnTop };
    Opened opened = NotOpened;
    auto openAndClose = [&] {
        WhileAboutIsOpen({[&] {
            opened = IsTopmost(*AboutForm) ? OpenedOnTop : OpenedNotOnTop;
            Ok();
        }});
    };
    auto tick = [&] { Click(Form1->CheckBox1); };
    const struct {
        const char* name;
        std::function<void()> act;
        bool mainOnTop;
        Opened about;
    } steps[] = {
        {"ticked", tick, true, NotOpened},
        {"opened and closed", openAndClose, true, OpenedOnTop},
        {"cleared", tick, false, NotOpened},
        {"opened and closed again", openAndClose, false, OpenedNotOnTop},
    };
    for (const auto& step : steps) {
        opened = NotOpened;
        step.act();
        EXPECT_EQ(IsTopmost(*Form1), step.mainOnTop) << step.name << ": the main window";
        EXPECT_EQ(opened, step.about) << step.name << ": the About window while open";
        EXPECT_FALSE(IsTopmost(*AboutForm)) << step.name << ": the About window once hidden";
    }
    EXPECT_TRUE(Errors.empty());
}

// A second click on «?» within the double-click time of the first, with the About window closed
// between, opens it again: the system makes the second click a double-click, which the label
// takes for the click it is, as a push button does. Real clicks, stamped half the double-click
// time apart.
TEST_F(AboutTest, ASecondClickOnHelpWithinTheDoubleClickTimeOpensItAgain)
{
    HWND help = Form1->Label2;
    POINT at{3, 5};
    ClientToScreen(help, &at);
    ASSERT_TRUE(BringToFront(*Form1));
    ASSERT_EQ(WindowFromPoint(at), help) << "«?» is not in sight where it is clicked";
    const MessageRecorder label(help);
    const AboutCloser closer;
    const DWORD first = GetTickCount();
    MouseClick(help, first);
    EXPECT_TRUE(ProcessMessagesUntil([&] { return Openings == 1 && !AboutForm->Visible(); }))
        << "the first click opened nothing";
    MouseClick(help, first + GetDoubleClickTime() / 2);
    EXPECT_TRUE(ProcessMessagesUntil([&] { return Openings == 2 && !AboutForm->Visible(); }))
        << "the second click, " << GetDoubleClickTime() / 2 << " ms after the first, opened nothing";
    // The rest of the input, and a moment more: nothing opens it a third time.
    ProcessMessagesUntil([] { return false; }, 300);
    EXPECT_EQ(Openings, 2);
    EXPECT_EQ(label.Count(WM_LBUTTONDOWN), 1);
    EXPECT_EQ(label.Count(WM_LBUTTONDBLCLK), 1) << "the system did not make a double-click of the second click";
    EXPECT_TRUE(Errors.empty());
}

// Two real clicks inside the double-click time on any control of the About window that clicks
// are two clicks: a link opens twice, «>» draws twice. (A link of Wine's does not ask for
// double-clicks, so there its second click is a click anyway; Windows' may.)
struct DoubleClicked {
    const char* name;
    TControl& (*control)();
};

class DoubleClickTest : public AboutTest, public ::testing::WithParamInterface<DoubleClicked> {};

TEST_P(DoubleClickTest, IsTwoClicks)
{
    int opened = 0;
    Hooks::ShellExecuteEx = [&](SHELLEXECUTEINFOW&) {
        ++opened;
        return TRUE;
    };
    std::size_t drawn = 0;
    WhileAboutIsOpen({[&] {
        HWND control = GetParam().control();
        POINT at{3, 5};
        ClientToScreen(control, &at);
        EXPECT_EQ(WindowFromPoint(at), control) << "not in sight where it is clicked";
        const std::size_t before = History.size();
        const DWORD first = GetTickCount();
        MouseClick(control, first);
        MouseClick(control, first + GetDoubleClickTime() / 2);
        ProcessMessagesUntil([&] { return opened + (History.size() - before) >= 2; });
        ProcessMessagesUntil([] { return false; }, 300); // and nothing more
        drawn = History.size() - before;
        Ok();
    }});
    EXPECT_EQ(opened + drawn, 2u) << opened << " opened, " << drawn << " drawn";
    EXPECT_TRUE(Errors.empty());
}

INSTANTIATE_TEST_SUITE_P(Clicks, DoubleClickTest,
                         ::testing::Values(DoubleClicked{"FirstLink", []() -> TControl& { return AboutForm->Label3; }},
                                           DoubleClicked{"SecondLink", []() -> TControl& { return AboutForm->Label5; }},
                                           DoubleClicked{"Next", []() -> TControl& { return AboutForm->NextBtn; }}),
                         [](const ::testing::TestParamInfo<DoubleClicked>& info) {
                             return std::string(info.param.name);
                         });

// Focus rectangles and access keys are decided at each opening of the About window, from how it
// was opened, as for a dialog made anew: shown after a key (F1), hidden after a click until a key
// is pressed (unless the person asked to see them always). In both orders, so that neither
// opening's state outlives it. The program asks the system to decide from the last input
// (WM_CHANGEUISTATE, UIS_INITIALIZE); Windows keeps the state it decides, Wine keeps none (it
// shows the cues always), so there the request alone is read.
TEST_F(AboutTest, EachOpeningDecidesItsKeyboardCuesFromHowItWasOpened)
{
    MessageRecorder about(*AboutForm);
    BOOL alwaysShown = FALSE;
    SystemParametersInfoW(SPI_GETKEYBOARDCUES, 0, &alwaysShown, 0);
    const LRESULT hidden = UISF_HIDEFOCUS | UISF_HIDEACCEL;
    const WPARAM DecideFromTheLastInput = MAKEWPARAM(UIS_INITIALIZE, 0);
    auto open = [&](bool byKey) {
        ASSERT_TRUE(BringToFront(*Form1));
        if (byKey) {
            SendMessageW(*Form1, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Form1->BitBtn1.Handle()), TRUE);
            KeyPress(VK_F1);
        } else {
            MouseClick(Form1->Label2, 0);
        }
    };
    for (const bool keyFirst : {true, false}) {
        for (const bool byKey : {keyFirst, !keyFirst}) {
            const char* how = byKey ? "opened by F1" : "opened by a click";
            const AboutCloser closer;
            about.Seen.clear();
            open(byKey);
            ASSERT_TRUE(ProcessMessagesUntil([&] { return Openings == 1 && !AboutForm->Visible(); })) << how;
            EXPECT_EQ(about.Count(WM_CHANGEUISTATE, DecideFromTheLastInput), 1)
                << how << ": the keyboard cues were not decided anew";
            if (!UnderWine()) {
                EXPECT_EQ(CuesAtOpening.at(0) & hidden, byKey || alwaysShown ? 0 : hidden) << how;
            }
        }
    }
    EXPECT_TRUE(Errors.empty());
}

// What the shell was asked to open, and how.
struct Opened {
    std::wstring address;
    std::wstring verb;
    HWND owner;
    ULONG mask;
    TApartment apartment;
};

// How a person activates a link: with the mouse, or with Enter or Space while it has the
// focus.
struct Activation {
    const char* name;
    std::function<void(HWND link)> activate;
};

class LinkActivationTest : public AboutTest, public ::testing::WithParamInterface<Activation> {};

TEST_P(LinkActivationTest, EachLinkOpensExactlyTheAddressItShows)
{
    std::vector<Opened> opened;
    Hooks::ShellExecuteEx = [&](SHELLEXECUTEINFOW& execute) {
        // The shell may do its work through COM.
        opened.push_back(
            {execute.lpFile, execute.lpVerb ? execute.lpVerb : L"", execute.hwnd, execute.fMask, ThreadApartment()});
        return TRUE;
    };
    WhileAboutIsOpen({[&] { GetParam().activate(AboutForm->Label3); }, [&] { GetParam().activate(AboutForm->Label5); },
                      [&] { Ok(); }});
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].address, AboutForm->Label3.Caption());
    EXPECT_EQ(opened[1].address, AboutForm->Label5.Caption());
    EXPECT_NE(opened[0].address, opened[1].address);
    for (const Opened& link : opened) {
        EXPECT_EQ(link.address.rfind(L"https://", 0), 0u) << ToUtf8(link.address);
        EXPECT_EQ(link.verb, L"open");
        // On behalf of the About window; the shell shows no error box of its own, and is done
        // before it returns (the program may end right after).
        EXPECT_EQ(link.owner, AboutForm->Handle());
        EXPECT_EQ(link.mask & (SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC), ULONG{SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC});
        EXPECT_EQ(link.apartment, TApartment::SingleThreaded);
    }
    EXPECT_TRUE(Errors.empty());
}

INSTANTIATE_TEST_SUITE_P(Links, LinkActivationTest,
                         ::testing::Values(Activation{"Click", ClickLink},
                                           Activation{"Enter", [](HWND link) { PressOn(link, VK_RETURN, 0x001C0000); }},
                                           Activation{"Space", [](HWND link) { PressOn(link, VK_SPACE, 0x00390000); }},
                                           // Held a moment too long: its repeats open nothing more.
                                           Activation{"SpaceHeld",
                                                      [](HWND link) {
                                                          SetFocus(link);
                                                          for (int keyDown = 0; keyDown < 7; ++keyDown)
                                                              PostMessageW(link, WM_KEYDOWN, VK_SPACE,
                                                                           keyDown == 0 ? 0x00390001 : 0x40390001);
                                                          PostMessageW(link, WM_KEYUP, VK_SPACE, 0xC0390001);
                                                      }}),
                         [](const ::testing::TestParamInfo<Activation>& info) { return std::string(info.param.name); });

// A link that cannot be opened is reported with the system's reason; one the person chose not
// to open (cancelling the shell's question which program to open it with) is not an error.
struct LinkFailure {
    const char* name;
    DWORD error;
    bool reported;
};

class LinkFailureTest : public AboutTest, public ::testing::WithParamInterface<LinkFailure> {};

TEST_P(LinkFailureTest, IsReportedWithTheReasonUnlessCancelled)
{
    Hooks::ShellExecuteEx = [](SHELLEXECUTEINFOW&) {
        AllocationsSetLastError = true;
        SetLastError(GetParam().error);
        return FALSE;
    };
    WhileAboutIsOpen({[&] {
        ClickLink(AboutForm->Label5);
        AllocationsSetLastError = false;
        EXPECT_TRUE(AboutForm->Visible());
        Ok();
    }});
    if (GetParam().reported) {
        ASSERT_EQ(Errors.size(), 1u);
        EXPECT_EQ(Errors[0],
                  L"Не удалось открыть «" + AboutForm->Label5.Caption() + L"»: " + SystemErrorText(GetParam().error));
    } else {
        EXPECT_TRUE(Errors.empty()) << ToUtf8(Errors[0]);
    }
}

INSTANTIATE_TEST_SUITE_P(Failures, LinkFailureTest,
                         ::testing::Values(LinkFailure{"NoProgramForIt", ERROR_NO_ASSOCIATION, true},
                                           LinkFailure{"FileNotFound", ERROR_FILE_NOT_FOUND, true},
                                           LinkFailure{"CancelledByThePerson", ERROR_CANCELLED, false}),
                         [](const ::testing::TestParamInfo<LinkFailure>& info) {
                             return std::string(info.param.name);
                         });

// A key held on "?": the first key-down opens the About window, and the repeats, which reach
// its OK button now, and the key coming up there, do not close it again.
struct HeldKey {
    const char* name;
    WPARAM key;
    LPARAM down; // the first key-down; its repeats carry bit 30, the key-up bits 30 and 31
};

class HeldKeyOnHelpTest : public AboutTest, public ::testing::WithParamInterface<HeldKey> {};

TEST_P(HeldKeyOnHelpTest, OpensTheAboutWindowOnceAndItStaysOpen)
{
    const HeldKey& held = GetParam();
    SendMessageW(*Form1, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Form1->Label2.Handle()), TRUE);
    bool stayedOpen = false;
    HWND focus = nullptr;
    Steps.assign({[&] {
                      for (int repeat = 0; repeat < 6; ++repeat)
                          PostMessageW(GetFocus(), WM_KEYDOWN, held.key, held.down | 0x40000000);
                      PostMessageW(GetFocus(), WM_KEYUP, held.key, held.down | 0xC0000000);
                  },
                  [&] {
                      stayedOpen = AboutForm->Visible();
                      focus = GetFocus();
                      if (stayedOpen) // a new press: OK
                          PostMessageW(GetFocus(), WM_KEYDOWN, VK_RETURN, 0x001C0001);
                  }});
    SetTimer(nullptr, 0, 0, RunStep);
    PostMessageW(Form1->Label2, WM_KEYDOWN, held.key, held.down);
    Application.ProcessMessages();
    EXPECT_TRUE(stayedOpen) << "the held key closed the About window again";
    EXPECT_EQ(focus, AboutForm->BitBtn1.Handle());
    EXPECT_TRUE(Steps.empty());
    EXPECT_FALSE(AboutForm->Visible());
    EXPECT_EQ(AboutForm->ModalResult(), mrOK);
}

INSTANTIATE_TEST_SUITE_P(Keys, HeldKeyOnHelpTest,
                         ::testing::Values(HeldKey{"Enter", VK_RETURN, 0x001C0001},
                                           HeldKey{"Space", VK_SPACE, 0x00390001}),
                         [](const ::testing::TestParamInfo<HeldKey>& info) { return std::string(info.param.name); });

struct Closer {
    const char* name;
    std::function<void()> close;
};

class AboutCloseTest : public AboutTest, public ::testing::WithParamInterface<Closer> {};

TEST_P(AboutCloseTest, HidesAndReopensWithANewDrawAndAnEmptyHistory)
{
    int lastShown = -1;
    WhileAboutIsOpen({[&] { Next(); },
                      [&] {
                          lastShown = Shown();
                          GetParam().close();
                      }});
    ASSERT_GE(lastShown, 0);
    EXPECT_GE(ShowCounters[lastShown], 1);
    WhileAboutIsOpen({[&] {
        EXPECT_EQ(History.size(), 1u) << "a new opening starts a new history";
        EXPECT_EQ(HistoryPointer, 0);
        const int first = Shown();
        Prev(); // nothing before the first maxim of this opening
        EXPECT_EQ(Shown(), first);
        Ok();
    }});
    int draws = 0;
    for (int shows : ShowCounters)
        draws += shows;
    EXPECT_EQ(draws, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Closers, AboutCloseTest,
    ::testing::Values(Closer{"OkButton", [] { SendMessageW(AboutForm->BitBtn1, BM_CLICK, 0, 0); }},
                      Closer{"EnterKey", [] { PostMessageW(GetFocus(), WM_KEYDOWN, VK_RETURN, 1); }},
                      Closer{"EscapeKey", [] { PostMessageW(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 1); }},
                      Closer{"CloseButton", [] { SendMessageW(*AboutForm, WM_SYSCOMMAND, SC_CLOSE, 0); }}),
    [](const ::testing::TestParamInfo<Closer>& info) { return std::string(info.param.name); });

TEST_F(AboutTest, TheStopwatchCountsOnBehindIt)
{
    SetTicks(1'000);
    Click(Form1->BitBtn1);
    WhileAboutIsOpen({[&] {
                          SetTicks(1'000 + 4'200);
                          // The ticker's message, queued as the system would, reaches the
                          // main window through the About window's loop.
                          PostMessageW(*Form1, WM_TIMER, Form1->Ticker1.TimerId(), 0);
                      },
                      [&] {
                          EXPECT_EQ(WindowText(Form1->Label1), L"00:00:04.2");
                          Ok();
                      }});
    EXPECT_TRUE(Form1->Ticker1.Enabled());
}

// The carousel, with the random source scripted.
class CarouselTest : public AboutTest {
protected:
    void SetUp() override
    {
        AboutTest::SetUp();
        Hooks::Random = [this](int range) {
            EXPECT_EQ(range, MaximCount);
            ++Picks;
            return Script.empty() ? 0 : Script[(Picks - 1) % Script.size()];
        };
    }
    std::vector<int> Script;
    int Picks = 0;
};

TEST_F(CarouselTest, ForwardAndBackReplayTheHistoryAndDrawOnlyPastIt)
{
    Script = {5, 9, 20};
    std::vector<int> seen;
    WhileAboutIsOpen({[&] {
        seen.push_back(Shown());
        Next();
        seen.push_back(Shown());
        Next();
        seen.push_back(Shown());
        Prev();
        seen.push_back(Shown());
        Prev();
        seen.push_back(Shown());
        Next();
        seen.push_back(Shown());
        Ok();
    }});
    EXPECT_EQ(seen, (std::vector<int>{5, 9, 20, 9, 5, 9}));
    EXPECT_EQ(Picks, 3) << "replaying draws nothing";
    EXPECT_EQ(History, (std::vector<std::int32_t>{5, 9, 20}));
    for (int i = 0; i < 34; ++i)
        EXPECT_EQ(ShowCounters[i], (i == 5 || i == 9 || i == 20) ? 1 : 0) << i;
}

TEST_F(CarouselTest, DrawsOnlyAmongTheLeastShown)
{
    // The script offers 7 again and again before anything else: once 7 has been shown,
    // those picks are passed over until every maxim has caught up.
    Script = {7, 7, 7, 3};
    std::vector<int> seen;
    WhileAboutIsOpen({[&] {
        seen.push_back(Shown());
        Next();
        seen.push_back(Shown());
        Ok();
    }});
    EXPECT_EQ(seen, (std::vector<int>{7, 3}));
    EXPECT_EQ(Picks, 4); // 7 drawn; then 7 and 7 passed over, 3 drawn
}

using RealCarouselTest = AboutTest;

TEST_F(RealCarouselTest, NoMaximRepeatsBeforeAllHaveBeenShown)
{
    // With the real generator: 68 draws over several openings are two full rounds.
    std::vector<int> drawn;
    auto record = [&] { drawn.push_back(History.back()); };
    for (int opening = 0; opening < 4; ++opening) {
        std::vector<std::function<void()>> steps{[&] { record(); }};
        for (int i = 1; i < MaximCount / 2; ++i)
            steps.push_back([&] {
                Next();
                record();
            });
        steps.push_back([&] { Ok(); });
        WhileAboutIsOpen(steps);
    }
    ASSERT_EQ(drawn.size(), 2u * MaximCount);
    const std::set<int> firstRound(drawn.begin(), drawn.begin() + MaximCount);
    const std::set<int> secondRound(drawn.begin() + MaximCount, drawn.end());
    EXPECT_EQ(firstRound.size(), size_t{MaximCount});
    EXPECT_EQ(secondRound.size(), size_t{MaximCount});
    EXPECT_TRUE(std::all_of(ShowCounters.begin(), ShowCounters.end(), [](int n) { return n == 2; }));
}

TEST(Maxims, AreTheTextsAsGivenByteForByte)
{
    // Thirty-four of them; length and FNV-1a hash of the texts in UTF-8, joined by line feeds,
    // taken from the texts as they were handed to us.
    ASSERT_EQ(MaximCount, 34);
    std::string joined;
    for (int i = 0; i < MaximCount; ++i)
        joined += (i ? "\n" : "") + std::string(Words[i]);
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (unsigned char c : joined)
        hash = (hash ^ c) * 0x100000001b3ULL;
    EXPECT_EQ(joined.size(), 6287u);
    EXPECT_EQ(hash, 0x987ed7506ee6d5adULL);
    // The easiest to get wrong by hand.
    EXPECT_NE(ToUtf16(Words[0]).find(L"твоей,  тогда"), std::wstring::npos);
    EXPECT_EQ(ToUtf16(Words[3]), L"Мудрость разумного – знание пути своего, глупость же безрассудных – заблуждение.");
    EXPECT_EQ(ToUtf16(Words[23]),
              L"Знание мудрого увеличивается подобно наводнению, и совет его,- как источник жизни.");
    EXPECT_EQ(ToUtf16(Words[33]), L"Мудрые наследуют славу, а глупые - бесславие.");
}

TEST_F(AboutTest, OkShowsTheGreenCheckMarkLeftOfItsCaption)
{
    WhileAboutIsOpen({[&] {
        HWND ok = AboutForm->BitBtn1;
        const auto glyph = reinterpret_cast<HICON>(SendMessageW(ok, BM_GETIMAGE, IMAGE_ICON, 0));
        ASSERT_NE(glyph, nullptr) << "no glyph";
        ICONINFO icon{};
        ASSERT_TRUE(GetIconInfo(glyph, &icon));
        BITMAP mask{};
        GetObjectW(icon.hbmMask, sizeof mask, &mask);
        DeleteObject(icon.hbmMask);
        DeleteObject(icon.hbmColor);
        EXPECT_EQ(mask.bmWidth, 16);
        EXPECT_EQ(mask.bmHeight, 16) << "a colour icon's mask is as high as the picture";
        EXPECT_FALSE(GetWindowLongW(ok, GWL_STYLE) & (BS_ICON | BS_BITMAP)) << "the caption must show too";

        // Green: the check mark. Dark: the caption's text. Both looked for inside the
        // button's frame and focus cue. Wine shows what was drawn on the X display only once
        // the program handles its messages again, so the picture is taken until both are there.
        int green = 0, greenRight = -1, text = 0, textLeft = 0, width = 0;
        RedrawWindow(ok, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
        WaitFor(
            [&] {
                Application.ProcessMessages(); // Wine puts the drawing on the screen
                const TPicture picture = PictureOf(ok);
                width = picture.Width;
                green = 0, greenRight = -1, text = 0, textLeft = width;
                for (int y = 5; y < picture.Height - 5; ++y)
                    for (int x = 6; x < width - 6; ++x) {
                        if (IsGreen(picture.At(x, y))) {
                            ++green;
                            greenRight = std::max(greenRight, x);
                        } else if (IsDark(picture.At(x, y))) {
                            ++text;
                            textLeft = std::min(textLeft, x);
                        }
                    }
                return green >= 20 && text >= 20;
            },
            5000);
        EXPECT_GE(green, 20) << "no check mark to be seen";
        EXPECT_GE(text, 20) << "no caption to be seen";
        EXPECT_LT(greenRight, textLeft) << "the mark is not left of the caption";
        EXPECT_LT(greenRight, width / 2) << "the mark is not in the button's left part";
        EXPECT_EQ(WindowText(ok), L"OK");
        Ok();
    }});
}

TEST_F(AboutTest, ShowsTheLongestMaximWhole)
{
    // The longest maxim, as the carousel draws it, wraps inside the memo rather than running
    // off to the side, and its last letter is in sight without scrolling.
    const auto longest = static_cast<int>(
        std::max_element(std::begin(Words), std::end(Words),
                         [](const char* a, const char* b) { return ToUtf16(a).size() < ToUtf16(b).size(); }) -
        std::begin(Words));
    Hooks::Random = [longest](int) { return longest; };
    WhileAboutIsOpen({[&] {
        EXPECT_EQ(Shown(), longest);
        HWND memo = AboutForm->Memo1;
        EXPECT_GT(SendMessageW(memo, EM_GETLINECOUNT, 0, 0), 2);
        const auto last = static_cast<WPARAM>(ToUtf16(Words[longest]).size() - 1);
        const LRESULT at = SendMessageW(memo, EM_POSFROMCHAR, last, 0);
        RECT client{};
        GetClientRect(memo, &client);
        const POINT point{static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
        EXPECT_TRUE(PtInRect(&client, point)) << "the last letter is at " << point.x << ", " << point.y << " of "
                                              << client.right << " x " << client.bottom;
        EXPECT_EQ(SendMessageW(memo, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
        Ok();
    }});
}

} // namespace

void* operator new(std::size_t size)
{
    void* block = std::malloc(size ? size : 1);
    if (!block)
        throw std::bad_alloc();
    if (AllocationsSetLastError)
        SetLastError(ERROR_SUCCESS);
    return block;
}
