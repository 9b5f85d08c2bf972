#pragma once
#include <cstddef>

// Every function that a build of the program may import, with the oldest Windows that
// Microsoft's documentation of the function gives for it ("Minimum supported client").
enum TOldestWindows {
    Windows2000,
    WindowsXP,
    WindowsXPSP1,
    WindowsVista,
    // The unwinding functions of 64-bit code (64-bit builds only): their pages leave the client
    // row empty and name Windows XP Professional x64 Edition as the product.
    WindowsXP64,
    // Documented without a Windows version: the C run-time's functions and variables, in
    // msvcrt.dll, which Microsoft describes as a system component owned and built by Windows;
    // and the 64-bit exception handler that C programs import from kernel32.dll.
    NotVersioned,
    Windows7, // and later: none may be imported
};

struct TAllowedImport {
    const char* dll; // lower case
    const char* function;
    TOldestWindows oldest;
};

extern const TAllowedImport AllowedImports[];
extern const std::size_t AllowedImportCount;
