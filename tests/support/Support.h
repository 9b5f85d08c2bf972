#pragma once
// What the window tests share: both forms created as at start-up, inside a scratch
// working directory, with the tick counter, the clock and the error report replaced.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Forms.h"
#include "Platform/SysUtils.h"

// A fresh empty directory that is the process's working directory while the object
// lives; removed with everything in it afterwards.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    const std::wstring& Path() const { return FPath; }
    // A new empty subdirectory of this one.
    std::wstring Subdirectory(const std::wstring& name) const;

private:
    std::wstring FPath;
    std::wstring FPrevious;
};

SYSTEMTIME MakeTime(int year, int month, int day, int hour, int minute, int second);

std::string ReadFileBytes(const std::wstring& path);
void WriteFileBytes(const std::wstring& path, const std::string& bytes);
bool FileExists(const std::wstring& path);
std::wstring WindowText(HWND window);
// The path of a file in the folder of the running test program.
std::wstring BesideTests(const wchar_t* name);
// The value of an environment variable; empty when it is not set.
std::wstring EnvironmentVariable(const wchar_t* name);
// Whether the tests run under Wine rather than Windows itself.
bool UnderWine();
// What the program reports when an entry cannot go into the log of the current directory for
// the given reason: "Не удалось записать в журнал «<full path>»: <the system's reason>", and,
// when the line could not be truncated away, that it may be in the file.
std::wstring LogFailureMessage(DWORD reason, bool lineLeft = false);
// A folder where no file can be made, even by an administrator, made in `parent` if need be.
std::wstring FolderWhereNothingCanBeCreated(const std::wstring& parent);

// Steps run one after another from inside a modal loop (a form's, or a box of the system's),
// each once the loop has handled what was already queued: SetTimer(nullptr, 0, 0, RunStep)
// before the call that opens the loop.
extern std::deque<std::function<void()>> Steps;
void CALLBACK RunStep(HWND, UINT, UINT_PTR id, DWORD);

// Handles messages, as the program's loop would, until the condition holds; false after the
// time-out. For what the system brings about in its own time (real input).
bool ProcessMessagesUntil(const std::function<bool()>& condition, DWORD timeoutMs = 5000);

// What COM is on the calling thread.
enum class TApartment { None, SingleThreaded, MultiThreaded };
TApartment ThreadApartment();

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Sets the system tick counter as the program sees it.
    void SetTicks(std::uint64_t value) { Ticks = value; }
    // One tick of the main window's ticker, as the message loop would deliver it.
    void FireTick();
    // A click on the control, as the mouse gives it.
    static void Click(HWND control);
    static bool IsTopmost(HWND window);

    // A line of the log as the program writes it at the fixture's clock in the fixture's locale
    // (ru-RU: "15.12.2026 14:05:33: <message>" and CR LF): the one place the tests spell out
    // the form of an entry's date and time.
    std::string LogLine(const std::string& message) const;
    std::string StartedLine() const { return LogLine("Started"); }
    std::string FinishedLine(const std::string& display) const { return LogLine("Finished after " + display); }

    std::uint64_t Ticks = 0;
    SYSTEMTIME Clock{};
    std::vector<std::wstring> Errors;
    std::optional<ScratchDirectory> Scratch;
};
