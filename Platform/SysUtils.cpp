#include "SysUtils.h"

#include <shellapi.h>

#include <random>

#include "Errors.h"

namespace {

std::mt19937& Generator()
{
    static std::mt19937 generator;
    return generator;
}

int SystemRandom(int range)
{
    return std::uniform_int_distribution<int>(0, range - 1)(Generator());
}

bool SystemOpenDocument(const std::wstring& address)
{
    // The shell is a large library that a stopwatch needs only when a link is clicked: it
    // is loaded then, and stays, as the shell may still be working in the background.
    using ShellExecuteFunction = decltype(&ShellExecuteW);
    static const auto shellExecute = [] {
        HMODULE shell = LoadLibraryExW(L"shell32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        return shell ? reinterpret_cast<ShellExecuteFunction>(
                           reinterpret_cast<void*>(GetProcAddress(shell, "ShellExecuteW")))
                     : nullptr;
    }();
    if (!shellExecute)
        return false;
    const auto result = reinterpret_cast<INT_PTR>(
        shellExecute(nullptr, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

SYSTEMTIME SystemNow()
{
    SYSTEMTIME time{};
    GetLocalTime(&time);
    return time;
}

std::wstring FormatPart(const SYSTEMTIME& time, bool date)
{
    const wchar_t* locale = Hooks::FormatLocale.empty() ? LOCALE_NAME_USER_DEFAULT
                                                        : Hooks::FormatLocale.c_str();
    wchar_t buffer[128];
    const int length = date ? GetDateFormatEx(locale, DATE_SHORTDATE, &time, nullptr, buffer,
                                              static_cast<int>(std::size(buffer)), nullptr)
                            : GetTimeFormatEx(locale, 0, &time, nullptr, buffer,
                                              static_cast<int>(std::size(buffer)));
    if (length <= 0)
        RaiseLastOSError(date ? L"Дата" : L"Время");
    return std::wstring(buffer, static_cast<size_t>(length - 1));
}

} // namespace

namespace Hooks {
std::function<std::uint64_t()> TickCount64;
std::function<SYSTEMTIME()> Now;
std::function<int(int)> Random;
std::function<bool(const std::wstring&)> OpenDocument;
std::wstring FormatLocale;

void Reset()
{
    TickCount64 = [] { return ::GetTickCount64(); };
    Now = SystemNow;
    Random = SystemRandom;
    OpenDocument = SystemOpenDocument;
    FormatLocale.clear();
}

namespace {
const bool initialised = (Reset(), true);
}
} // namespace Hooks

std::uint64_t TickCount64() { return Hooks::TickCount64(); }

SYSTEMTIME Now() { return Hooks::Now(); }

std::wstring DateTimeToStr(const SYSTEMTIME& time)
{
    return FormatPart(time, true) + L" " + FormatPart(time, false);
}

void RestrictDllSearch()
{
    // Every DLL loaded from now on, by the program or by a system library on its behalf,
    // comes from the system folder, never from the program's own folder (often the
    // browser's downloads) or the current one, where a file of a DLL's name may have been
    // planted. Vista and an unpatched 7 lack the call; there at least the current directory
    // leaves the search.
    using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
    const auto setDefaultDllDirectories = reinterpret_cast<SetDefaultDllDirectoriesFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
    if (setDefaultDllDirectories)
        setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    else
        SetDllDirectoryW(L"");
}

void Randomize()
{
    // The clock at a fine grain, and who we are: different at every start, which is all the
    // carousel asks of it.
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    std::seed_seq seed{static_cast<unsigned>(::GetTickCount64()), static_cast<unsigned>(counter.LowPart),
                       static_cast<unsigned>(counter.HighPart), static_cast<unsigned>(GetCurrentProcessId()),
                       static_cast<unsigned>(GetCurrentThreadId())};
    Generator().seed(seed);
}

int Random(int range) { return Hooks::Random(range); }

bool OpenDocument(const std::wstring& address) { return Hooks::OpenDocument(address); }
