#pragma once
// Runtime services the program uses: the tick counter, the local clock and its text, the
// random generator and the opener of web addresses. Each goes through a hook that tests
// replace, so that time-dependent behaviour is checked exactly and without waiting.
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

namespace Hooks {
extern std::function<std::uint64_t()> TickCount64;
extern std::function<SYSTEMTIME()> Now;
extern std::function<int(int)> Random;
// The shell's ShellExecuteExW, which opens documents.
extern std::function<BOOL(SHELLEXECUTEINFOW&)> ShellExecuteEx;
// Locale name for DateTimeToStr; empty means the user's own settings.
extern std::wstring FormatLocale;
// Puts these hooks back to the system's own services (the loader's are Libraries').
void Reset();
} // namespace Hooks
