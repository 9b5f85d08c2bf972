#pragma once
// The two converters between the UTF-16 of every Win32 call and the UTF-8 of files.
#include <string>
#include <string_view>

std::string ToUtf8(std::wstring_view text);
std::wstring ToUtf16(std::string_view text);
