#pragma once
// Runtime services the program uses: the tick counter, the local clock and its text, the
// random generator, the opener of web addresses, the DLL search and the system libraries
// loaded on demand, and COM. Each goes through a hook that tests replace, so that
// time-dependent behaviour is checked exactly and without waiting, and an older Windows can
// be played.
#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <functional>
#include <string>

// Milliseconds since the system started (GetTickCount64).
std::uint64_t TickCount64();
// The local date and time (GetLocalTime).
SYSTEMTIME Now();
// The user's short date, one space, the user's long time, in the locale of FormatLocale.
std::wstring DateTimeToStr(const SYSTEMTIME& time);

// Seeds the random generator from the clock.
void Randomize();
// A uniform random integer in [0, range).
int Random(int range);

// Opens a web address or a document in the program the user chose for it, on behalf of the
// owner window. False, with the reason in GetLastError, when it was not opened (ERROR_CANCELLED:
// the person chose not to).
bool OpenDocument(const std::wstring& address, HWND owner);

// Makes the system folder the only place DLLs are loaded from, for the whole process.
void RestrictDllSearch();
// Loads a library of the system folder by its file name ("oleacc.dll"), never a file of
// that name from anywhere else; null, with the reason in GetLastError, when it cannot.
HMODULE LoadSystemLibrary(const wchar_t* name);
// The function `name` of a loaded library, as its type F; null when the library (null) or the
// function is missing.
template <class F> F LibraryFunction(HMODULE library, const char* name)
{
    return library ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(library, name))) : nullptr;
}

// Makes the calling thread (the window thread) a single-threaded COM apartment, the first
// time something needs COM; false when COM cannot be had. Undone by UninitializeCom.
bool InitializeCom();
void UninitializeCom();

namespace Hooks {
extern std::function<std::uint64_t()> TickCount64;
extern std::function<SYSTEMTIME()> Now;
extern std::function<int(int)> Random;
// The shell's ShellExecuteExW, which opens documents.
extern std::function<BOOL(SHELLEXECUTEINFOW&)> ShellExecuteEx;
// The system's loader, and its SetDefaultDllDirectories: null where the system lacks it
// (Vista, and 7 without update KB2533623, whose loader then refuses the
// LOAD_LIBRARY_SEARCH_* flags too).
extern HMODULE(WINAPI* LoadLibraryEx)(const wchar_t* file, HANDLE reserved, DWORD flags);
extern BOOL(WINAPI* SetDefaultDllDirectories)(DWORD flags);
// Locale name for DateTimeToStr; empty means the user's own settings.
extern std::wstring FormatLocale;
// Puts every hook back to the system's own service.
void Reset();
} // namespace Hooks
