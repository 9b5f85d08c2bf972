#include "Text.h"

#include <windows.h>

#include <climits>
#include <cstdint>
#include <iterator>

namespace {

// The system converts at most INT_MAX units in a call, into at most as many, and that is
// all that can make these conversions fail: without flags, what has no equivalent becomes
// U+FFFD. A longer text would have its length wrap, and be cut without a word. It is
// refused the way the standard strings refuse a length they cannot hold.
[[noreturn]] void TooLong() { std::__throw_length_error("Текст слишком длинный для перекодировки"); }

int Length(size_t size)
{
    if (size > INT_MAX)
        TooLong();
    return static_cast<int>(size);
}

} // namespace

std::string ToUtf8(std::wstring_view text)
{
    if (text.empty())
        return {};
    const int length = Length(text.size());
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        TooLong();
    std::string result(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, result.data(), size, nullptr, nullptr);
    return result;
}

std::wstring ToUtf16(std::string_view text)
{
    if (text.empty())
        return {};
    const int length = Length(text.size());
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    if (size <= 0)
        TooLong();
    std::wstring result(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, result.data(), size);
    return result;
}

std::wstring Concat(std::initializer_list<std::wstring_view> parts)
{
    std::size_t length = 0;
    for (std::wstring_view part : parts)
        length += part.size();
    std::wstring text;
    text.reserve(length);
    for (std::wstring_view part : parts)
        text.append(part);
    return text;
}

std::wstring IntToStr(long long value)
{
    wchar_t digits[24];
    wchar_t* first = std::end(digits);
    const unsigned long long magnitude =
        value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    // Divided by ten in 16-bit steps of 32-bit arithmetic: i686 has no 64-bit division, and the
    // compiler's routine for it would come along for this alone.
    std::uint32_t parts[4] = {
        static_cast<std::uint32_t>(magnitude >> 48), static_cast<std::uint32_t>(magnitude >> 32) & 0xFFFF,
        static_cast<std::uint32_t>(magnitude >> 16) & 0xFFFF, static_cast<std::uint32_t>(magnitude) & 0xFFFF};
    bool more = true;
    while (more) {
        std::uint32_t remainder = 0;
        more = false;
        for (std::uint32_t& part : parts) {
            const std::uint32_t dividend = remainder << 16 | part;
            part = dividend / 10;
            remainder = dividend % 10;
            more = more || part;
        }
        *--first = static_cast<wchar_t>(L'0' + remainder);
    }
    if (value < 0)
        *--first = L'-';
    return std::wstring(first, std::end(digits));
}
