#include "SysUtils.h"

#include <objbase.h>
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

namespace {
ULONGLONG SystemTickCount64() { return ::GetTickCount64(); }

using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);

SetDefaultDllDirectoriesFunction SystemSetDefaultDllDirectories()
{
    return LibraryFunction<SetDefaultDllDirectoriesFunction>(GetModuleHandleW(L"kernel32.dll"),
                                                             "SetDefaultDllDirectories");
}
} // namespace

namespace Hooks {
// The system's own services, from the start; Reset puts them back after a test.
std::function<std::uint64_t()> TickCount64 = SystemTickCount64;
std::function<SYSTEMTIME()> Now = SystemNow;
std::function<int(int)> Random = SystemRandom;
std::function<BOOL(SHELLEXECUTEINFOW&)> ShellExecuteEx = SystemShellExecuteEx;
HMODULE(WINAPI* LoadLibraryEx)(const wchar_t*, HANDLE, DWORD) = ::LoadLibraryExW;
BOOL(WINAPI* SetDefaultDllDirectories)(DWORD) = SystemSetDefaultDllDirectories();
std::wstring FormatLocale;

void Reset()
{
    TickCount64 = SystemTickCount64;
    Now = SystemNow;
    Random = SystemRandom;
    ShellExecuteEx = SystemShellExecuteEx;
    LoadLibraryEx = ::LoadLibraryExW;
    SetDefaultDllDirectories = SystemSetDefaultDllDirectories();
    FormatLocale.clear();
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
    // leaves the search, and the program's own loads name their files in full.
    if (Hooks::SetDefaultDllDirectories)
        Hooks::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    else
        SetDllDirectoryW(L"");
}

HMODULE LoadSystemLibrary(const wchar_t* name)
{
    if (Hooks::SetDefaultDllDirectories)
        return Hooks::LoadLibraryEx(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    // Without it the loader refuses the search flags: the file by its full path, and what it
    // imports looked for beside it first.
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (!length || length >= MAX_PATH)
        return nullptr;
    return Hooks::LoadLibraryEx((std::wstring(folder, length) + L"\\" + name).c_str(), nullptr,
                                LOAD_WITH_ALTERED_SEARCH_PATH);
}

namespace {
// Whether this thread's COM is ours to take down at exit, or there at all.
enum class TCom { NotYet, Ours, Others, Missing } ComState = TCom::NotYet;
} // namespace

bool InitializeCom()
{
    // The shell may hand the opening of a link to extensions it makes through COM, and a
    // screen reader's object is handed over through COM: on Windows, nothing else promises
    // that the window thread has it. OLE 1's DDE is of no use to the program.
    if (ComState == TCom::NotYet) {
        const auto initialize =
            LibraryFunction<decltype(&CoInitializeEx)>(LoadSystemLibrary(L"ole32.dll"), "CoInitializeEx");
        const HRESULT result =
            initialize ? initialize(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE) : E_NOTIMPL;
        // A thread already in another kind of apartment can use COM all the same.
        ComState = SUCCEEDED(result) ? TCom::Ours : result == RPC_E_CHANGED_MODE ? TCom::Others : TCom::Missing;
    }
    return ComState != TCom::Missing;
}

void UninitializeCom()
{
    if (ComState == TCom::Ours) {
        const auto uninitialize =
            LibraryFunction<decltype(&CoUninitialize)>(GetModuleHandleW(L"ole32.dll"), "CoUninitialize");
        if (uninitialize)
            uninitialize();
    }
    ComState = TCom::NotYet;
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

bool OpenDocument(const std::wstring& address, HWND owner)
{
    InitializeCom();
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
