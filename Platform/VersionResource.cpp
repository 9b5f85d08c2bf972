#include "VersionResource.h"

#include <windows.h>

#include <cstring>
#include <string_view>

#include "Errors.h"

namespace {

TVersionNumbers Split(DWORD mostSignificant, DWORD leastSignificant)
{
    return {HIWORD(mostSignificant), LOWORD(mostSignificant), HIWORD(leastSignificant), LOWORD(leastSignificant)};
}

[[noreturn]] void RaiseMalformed() { throw EError(L"Запись о версии повреждена (malformed version resource)"); }

} // namespace

const TVersionFixedInfo& TVersionResource::FixedInfo() const
{
    if (!FDecoded)
        RaiseMalformed();
    return FFixedInfo;
}

void TVersionResource::Decode(std::span<const unsigned char> data)
{
    FDecoded = false;

    // Decoded here, not by VerQueryValueW: VERSION.dll is no known DLL, and importing it would
    // load a planted one. The fixed part follows the 6-byte header, the key and its zero, and
    // padding to 4 bytes.
    static constexpr std::wstring_view key = L"VS_VERSION_INFO";
    const size_t keyEnd = 3 * sizeof(WORD) + (key.size() + 1) * sizeof(wchar_t);
    const size_t valueAt = (keyEnd + 3) & ~size_t{3};
    if (data.size() < keyEnd)
        RaiseMalformed();
    WORD length = 0;
    WORD valueLength = 0;
    std::memcpy(&length, data.data(), sizeof length);
    std::memcpy(&valueLength, data.data() + sizeof(WORD), sizeof valueLength);
    // The key is compared with its zero, which ends the literal behind the view.
    if (length > data.size() ||
        std::memcmp(data.data() + 3 * sizeof(WORD), key.data(), (key.size() + 1) * sizeof(wchar_t)) != 0)
        RaiseMalformed();
    if (valueLength < sizeof(VS_FIXEDFILEINFO) || valueAt + valueLength > length)
        RaiseMalformed();
    VS_FIXEDFILEINFO fixed;
    std::memcpy(&fixed, data.data() + valueAt, sizeof fixed);
    if (fixed.dwSignature != VS_FFI_SIGNATURE)
        RaiseMalformed();

    FFixedInfo.FileVersion = Split(fixed.dwFileVersionMS, fixed.dwFileVersionLS);
    FFixedInfo.ProductVersion = Split(fixed.dwProductVersionMS, fixed.dwProductVersionLS);
    FFixedInfo.FileFlagsMask = fixed.dwFileFlagsMask;
    FFixedInfo.FileFlags = fixed.dwFileFlags;
    FFixedInfo.FileOS = fixed.dwFileOS;
    FFixedInfo.FileType = fixed.dwFileType;
    FFixedInfo.FileSubType = fixed.dwFileSubtype;
    FFixedInfo.FileDate = (static_cast<std::uint64_t>(fixed.dwFileDateMS) << 32) | fixed.dwFileDateLS;
    FDecoded = true;
}
