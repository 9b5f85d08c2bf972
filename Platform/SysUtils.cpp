#include "SysUtils.h"

#include <shellapi.h>

#include <random>

#include "Com.h"
#include "Errors.h"
#include "Text.h"
#include "Libraries.h"

namespace {

std::mt19937& Generator()
{
    static std::mt19937 generator;
    return generator;
}

int SystemRandom(int range) { return std::uniform_int_distribution<int>(0, range - 1)(Generator()); }

BOOL SystemShellExecuteEx(SHELLEXECUTEINFOW& execute)
{
    // The shell is a large library that a stopwatch needs only when a link is clicked: it
    // is loaded then, and stays, as the shell may still be working in the background.
    const auto shellExecute =
        LibraryFunction<decltype(&ShellExecuteExW)>(LoadSystemLibrary(L"shell32.dll"), "ShellExecuteExW");
    return shellExecute && shellExecute(&execute);
}

SYSTEMTIME SystemNow()
{
    SYSTEMTIME time{};
    GetLocalTime(&time);
    return time;
}

std::wstring FormatPart(const SYSTEMTIME& time, bool date)
{
    const wchar_t* locale = Hooks::FormatLocale.empty() ? LOCALE_NAME_USER_DEFAULT : Hooks::FormatLocale.c_str();
    wchar_t buffer[128];
    const int length = date ? GetDateFormatEx(locale, DATE_SHORTDATE, &time, nullptr, buffer,
                                              static_cast<int>(std::size(buffer)), nullptr)
                            : GetTimeFormatEx(locale, 0, &time, nullptr, buffer, static_cast<int>(std::size(buffer)));
    if (length <= 0)
        RaiseLastOSError(date ? L"Дата" : L"Время");
    return std::wstring(buffer, static_cast<size_t>(length - 1));
}

} // namespace

namespace {
ULONGLONG SystemTickCount64() { return ::GetTickCount64(); }
} // namespace

namespace Hooks {
// The system's own services, from the start; Reset puts them back after a test.
std::function<std::uint64_t()> TickCount64 = SystemTickCount64;
std::function<SYSTEMTIME()> Now = SystemNow;
std::function<int(int)> Random = SystemRandom;
std::function<BOOL(SHELLEXECUTEINFOW&)> ShellExecuteEx = SystemShellExecuteEx;
std::wstring FormatLocale;

void Reset()
{
    TickCount64 = SystemTickCount64;
    Now = SystemNow;
    Random = SystemRandom;
    ShellExecuteEx = SystemShellExecuteEx;
    FormatLocale.clear();
}
} // namespace Hooks

std::uint64_t TickCount64() { return Hooks::TickCount64(); }

SYSTEMTIME Now() { return Hooks::Now(); }

std::wstring DateTimeToStr(const SYSTEMTIME& time)
{
    return Concat({FormatPart(time, true), L" ", FormatPart(time, false)});
}

void Randomize()
{
    // The clock at a fine grain, and who we are, in one word: different at every start, which
    // is all the carousel asks of it.
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    Generator().seed(static_cast<std::uint32_t>(::GetTickCount64()) ^ counter.LowPart ^
                     static_cast<std::uint32_t>(counter.HighPart) * 2654435761u ^ GetCurrentProcessId() << 16 ^
                     GetCurrentThreadId());
}

int Random(int range) { return Hooks::Random(range); }

bool OpenDocument(const std::wstring& address, HWND owner)
{
    if (WindowThreadApartment)
        WindowThreadApartment->Enter();
    // The shell shows no error of its own: the caller reports it, in the program's words. It
    // finishes its work before it returns: the window thread's apartment is the program's, and
    // a person may close the program right after the click. Whatever it asks the person (which
    // program to open the address with) belongs to the window the link is in.
    SHELLEXECUTEINFOW execute{};
    execute.cbSize = sizeof execute;
    execute.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    execute.hwnd = owner;
    execute.lpVerb = L"open";
    execute.lpFile = address.c_str();
    execute.nShow = SW_SHOWNORMAL;
    return Hooks::ShellExecuteEx(execute) != FALSE;
}
