#include "VersionResource.h"

#include <windows.h>

#include <cstring>
#include <string_view>

#include "Errors.h"

namespace {

TVersionNumbers Split(DWORD mostSignificant, DWORD leastSignificant)
{
    return {HIWORD(mostSignificant), LOWORD(mostSignificant), HIWORD(leastSignificant),
            LOWORD(leastSignificant)};
}

[[noreturn]] void RaiseMalformed()
{
    throw EError(L"Запись о версии повреждена (malformed version resource)");
}

} // namespace

const TVersionFixedInfo& TVersionResource::FixedInfo()
{
    if (FDecoded)
        return FFixedInfo;
    if (!FRawData)
        RaiseMalformed();

    // The system's parser trusts the lengths inside the block, so check the outer header
    // before handing it over: the total length fits the data and the key is the one the
    // format prescribes.
    static constexpr std::wstring_view key = L"VS_VERSION_INFO";
    const std::vector<unsigned char>& data = *FRawData;
    const size_t headerSize = 3 * sizeof(WORD) + (key.size() + 1) * sizeof(wchar_t);
    if (data.size() < headerSize)
        RaiseMalformed();
    WORD length = 0;
    std::memcpy(&length, data.data(), sizeof length);
    if (length < headerSize || length > data.size() ||
        std::memcmp(data.data() + 3 * sizeof(WORD), key.data(), key.size() * sizeof(wchar_t)) != 0)
        RaiseMalformed();

    // VerQueryValueW may write into the block it reads, so it works on a copy of its own.
    std::vector<unsigned char> copy(data.begin(), data.begin() + length);
    void* value = nullptr;
    UINT valueSize = 0;
    if (!VerQueryValueW(copy.data(), L"\\", &value, &valueSize) || !value ||
        valueSize < sizeof(VS_FIXEDFILEINFO))
        RaiseMalformed();
    VS_FIXEDFILEINFO fixed;
    std::memcpy(&fixed, value, sizeof fixed);
    if (fixed.dwSignature != 0xFEEF04BD)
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
    return FFixedInfo;
}
