#pragma once
// The two converters between the UTF-16 of every Win32 call and the UTF-8 of files, and
// the decimal text of an integer. The bottom of the layer: a conversion that cannot be
// done raises a standard exception.
#include <initializer_list>
#include <string>
#include <string_view>

std::string ToUtf8(std::wstring_view text);
std::wstring ToUtf16(std::string_view text);

// The parts joined, in one allocation: a chain of + makes a temporary string at each step, and
// the code to release each on an error.
std::wstring Concat(std::initializer_list<std::wstring_view> parts);

// Decimal text of an integer; the program's own, so that no printf comes along.
std::wstring IntToStr(long long value);
