#include "Errors.h"

#include <memory>

#include "Text.h"

EError::EError(std::wstring message) : FMessage(std::move(message))
{
    try {
        FUtf8 = ToUtf8(FMessage);
    } catch (...) {
        FUtf8 = "error";
    }
}

namespace {
struct LocalFreer {
    void operator()(wchar_t* p) const { LocalFree(p); }
};
} // namespace

std::wstring SystemErrorText(DWORD code)
{
    wchar_t* raw = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&raw), 0, nullptr);
    const std::unique_ptr<wchar_t, LocalFreer> buffer(raw);
    std::wstring text = length ? std::wstring(raw, length) : std::wstring();
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.pop_back();
    if (text.empty())
        text = L"системная ошибка " + IntToStr(code);
    return text;
}

std::wstring OSErrorText(std::wstring_view context, DWORD code)
{
    return Concat({context, L": ", SystemErrorText(code)});
}

void RaiseOSError(std::wstring_view context, DWORD code) { throw EError(OSErrorText(context, code)); }

void RaiseLastOSError(std::wstring_view context) { RaiseOSError(context, GetLastError()); }

std::wstring CurrentExceptionText()
{
    try {
        throw;
    } catch (const EError& e) {
        return e.Message();
    } catch (const std::exception& e) {
        try {
            return ToUtf16(e.what());
        } catch (...) {
            return L"Неизвестная ошибка";
        }
    } catch (...) {
        return L"Неизвестная ошибка";
    }
}
