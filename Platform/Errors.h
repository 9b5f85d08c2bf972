#pragma once
// The one error type the program raises, and the one place where a system error code
// becomes words.
#include <windows.h>

#include <exception>
#include <string>
#include <string_view>

class EError : public std::exception {
public:
    explicit EError(std::wstring message);
    const std::wstring& Message() const noexcept { return FMessage; }
    const char* what() const noexcept override { return FUtf8.c_str(); }

private:
    std::wstring FMessage;
    std::string FUtf8;
};

// The system's own wording for an error code, without the trailing line break.
std::wstring SystemErrorText(DWORD code);

// "<context>: <system's reason>" for the given code: how every error of the system is told.
std::wstring OSErrorText(std::wstring_view context, DWORD code);

// Raises EError with that text for the given code.
[[noreturn]] void RaiseOSError(std::wstring_view context, DWORD code);
[[noreturn]] void RaiseLastOSError(std::wstring_view context);

// The text of the exception now being handled; for use inside a catch block only.
std::wstring CurrentExceptionText();
