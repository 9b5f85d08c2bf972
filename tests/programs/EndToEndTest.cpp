// The real zamblo.exe, started in a scratch folder and driven from outside like a user.
#include <regex>

#include "Platform/Text.h"
#include "outside/Outside.h"
#include "ProgramUnderTest.h"
#include "ScreenReader.h"
#include "Support.h"
#include "Zamblo/resource.h"

namespace {

// The real program, started in the folder.
ChildProcess Zamblo(const ScratchDirectory& folder)
{
    ChildProcess program(ProgramUnderTest(), L"", folder.Path());
    EXPECT_TRUE(program.Started()) << "cannot start " << ToUtf8(ProgramUnderTest());
    return program;
}

TEST(EndToEnd, StartAndStopFromOutsideLeaveTwoLinesInTheLog)
{
    ScratchDirectory folder;
    ChildProcess zamblo = Zamblo(folder);
    HWND main = zamblo.Window(L"Замбло");
    ASSERT_NE(main, nullptr);
    HWND display = GetDlgItem(main, IDC_LABEL1);
    HWND start = GetDlgItem(main, IDC_BITBTN1);
    HWND stop = GetDlgItem(main, IDC_BITBTN2);
    EXPECT_EQ(WindowText(display), L"00:00:00.0");
    EXPECT_FALSE(IsWindowEnabled(stop));

    SendMessageW(start, BM_CLICK, 0, 0);
    EXPECT_TRUE(IsWindowEnabled(stop));
    // The display counts on its own now.
    EXPECT_TRUE(WaitFor([&] { return WindowText(display) >= L"00:00:00.3"; }));
    SendMessageW(stop, BM_CLICK, 0, 0);
    const std::wstring shown = WindowText(display);
    EXPECT_TRUE(IsWindowEnabled(start));

    SendMessageW(main, WM_CLOSE, 0, 0);
    DWORD code = 99;
    ASSERT_TRUE(zamblo.Exited(&code));
    EXPECT_EQ(code, 0u);

    const std::string log = ReadFileBytes(folder.Path() + L"\\zamblo.log");
    std::smatch lines;
    ASSERT_TRUE(std::regex_match(log, lines,
                                 std::regex("([^\r\n]+ [^\r\n]+): Started\r\n"
                                            "([^\r\n]+ [^\r\n]+): Finished after ([0-9:.]+)\r\n")))
        << log;
    EXPECT_EQ(lines[3].str(), ToUtf8(shown)); // the log says what the display showed
}

// A callback of Windows' own: stdcall on 32-bit, so no lambda.
BOOL CALLBACK MessageNamingTheLog(HWND child, LPARAM message)
{
    const std::wstring text = WindowText(child);
    if (text.find(L"zamblo.log") != std::wstring::npos)
        *reinterpret_cast<std::wstring*>(message) = text;
    return TRUE;
}

TEST(EndToEnd, AFailingLogWriteIsShownAndTheStopwatchGoesOn)
{
    ScratchDirectory folder;
    const std::wstring log = folder.Path() + L"\\zamblo.log";
    ASSERT_TRUE(CreateDirectoryW(log.c_str(), nullptr)); // the log's name is taken by a folder
    ChildProcess zamblo = Zamblo(folder);
    HWND main = zamblo.Window(L"Замбло");
    ASSERT_NE(main, nullptr);
    HWND display = GetDlgItem(main, IDC_LABEL1);

    // Start's handler shows the error in a modal box, so the click must not wait for it.
    PostMessageW(GetDlgItem(main, IDC_BITBTN1), BM_CLICK, 0, 0);
    HWND box = zamblo.Window(L"Замбло", main);
    ASSERT_NE(box, nullptr);
    std::wstring message;
    EnumChildWindows(box, MessageNamingTheLog, reinterpret_cast<LPARAM>(&message));
    EXPECT_NE(message.find(L"zamblo.log"), std::wstring::npos);
    EXPECT_FALSE(IsWindowEnabled(main)) << "the error box is modal";

    // Behind the box the stopwatch runs on.
    EXPECT_TRUE(WaitFor([&] { return WindowText(display) >= L"00:00:00.2"; }));

    PostMessageW(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(main) != FALSE; }));
    ASSERT_TRUE(RemoveDirectoryW(log.c_str()));
    SendMessageW(GetDlgItem(main, IDC_BITBTN2), BM_CLICK, 0, 0);
    const std::wstring shown = WindowText(display);
    SendMessageW(main, WM_CLOSE, 0, 0);
    DWORD code = 99;
    ASSERT_TRUE(zamblo.Exited(&code));
    EXPECT_EQ(code, 0u);

    const std::string written = ReadFileBytes(log);
    EXPECT_TRUE(std::regex_match(written, std::regex("[^\r\n]+: Finished after " + ToUtf8(shown) + "\r\n"))) << written;
}

TEST(EndToEnd, TheAboutWindowFromOutside)
{
    ScratchDirectory folder;
    ChildProcess zamblo = Zamblo(folder);
    HWND main = zamblo.Window(L"Замбло");
    ASSERT_NE(main, nullptr);

    // "?" opens the About window modally, so the click is posted, not sent.
    PostClick(GetDlgItem(main, IDC_LABEL2));
    HWND about = zamblo.Window(L"О программе");
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(WindowText(GetDlgItem(about, IDC_ABOUT_LABEL1)), L"Замбло 1.0.0.4");
    EXPECT_FALSE(IsWindowEnabled(main));

    HWND memo = GetDlgItem(about, IDC_MEMO1);
    const std::wstring first = ControlText(memo);
    EXPECT_FALSE(first.empty());
    SendMessageW(GetDlgItem(about, IDC_NEXTBTN), BM_CLICK, 0, 0);
    const std::wstring second = ControlText(memo);
    EXPECT_NE(second, first); // no maxim repeats before all have been shown
    SendMessageW(GetDlgItem(about, IDC_PREVBTN), BM_CLICK, 0, 0);
    EXPECT_EQ(ControlText(memo), first);
    SendMessageW(GetDlgItem(about, IDC_NEXTBTN), BM_CLICK, 0, 0);
    EXPECT_EQ(ControlText(memo), second);

    SendMessageW(GetDlgItem(about, IDOK), BM_CLICK, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(about) && IsWindowEnabled(main); }));

    // Still answering: a measurement goes through as usual.
    SendMessageW(GetDlgItem(main, IDC_BITBTN1), BM_CLICK, 0, 0);
    SendMessageW(GetDlgItem(main, IDC_BITBTN2), BM_CLICK, 0, 0);
    SendMessageW(main, WM_CLOSE, 0, 0);
    DWORD code = 99;
    ASSERT_TRUE(zamblo.Exited(&code));
    EXPECT_EQ(code, 0u);
    const std::string log = ReadFileBytes(folder.Path() + L"\\zamblo.log");
    EXPECT_NE(log.find(": Started\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(": Finished after "), std::string::npos) << log;
}

// The program loads what it answers screen readers with only when one asks; asked from
// outside, as a screen reader does, the real program names its symbol controls in words.
TEST(EndToEnd, AScreenReaderHearsTheRealProgramsNames)
{
    // A screen reader lives in a COM apartment of its own.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    struct Uninitialize {
        ~Uninitialize() { CoUninitialize(); }
    } uninitialize;
    ScratchDirectory folder;
    ChildProcess zamblo = Zamblo(folder);
    HWND main = zamblo.Window(L"Замбло");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(AskScreenReader(GetDlgItem(main, IDC_LABEL2)),
              std::make_pair(std::wstring(L"О программе (F1)"), std::wstring(L"F1")));
    EXPECT_EQ(AskScreenReader(GetDlgItem(main, IDC_BITBTN1)).first, L"Старт");

    PostClick(GetDlgItem(main, IDC_LABEL2));
    HWND about = zamblo.Window(L"О программе");
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(AskScreenReader(GetDlgItem(about, IDC_PREVBTN)).first, L"Предыдущая мысль");
    EXPECT_EQ(AskScreenReader(GetDlgItem(about, IDC_ABOUT_LABEL3)).first, L"https://ru.wikipedia.org/wiki/Секундомер");

    SendMessageW(GetDlgItem(about, IDOK), BM_CLICK, 0, 0);
    SendMessageW(main, WM_CLOSE, 0, 0);
    DWORD code = 99;
    ASSERT_TRUE(zamblo.Exited(&code));
    EXPECT_EQ(code, 0u);
}

} // namespace
