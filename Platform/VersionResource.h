#pragma once
// Decoder of one VS_VERSIONINFO block: the fixed part, split into its numbers.
#include <cstdint>
#include <vector>

struct TVersionNumbers {
    std::uint16_t Major = 0;
    std::uint16_t Minor = 0;
    std::uint16_t Revision = 0;
    std::uint16_t Build = 0;
};

struct TVersionFixedInfo {
    TVersionNumbers FileVersion;
    TVersionNumbers ProductVersion;
    std::uint32_t FileFlagsMask = 0;
    std::uint32_t FileFlags = 0;
    std::uint32_t FileOS = 0;
    std::uint32_t FileType = 0;
    std::uint32_t FileSubType = 0;
    std::uint64_t FileDate = 0;
};

class TVersionResource {
public:
    // The raw block to decode; the resource keeps no reference to it after FixedInfo.
    void SetRawData(const std::vector<unsigned char>* data) { FRawData = data; }
    // The fixed part; decodes the raw data the first time it is asked for.
    // Raises EError when the block is malformed or there is nothing to decode.
    const TVersionFixedInfo& FixedInfo();

private:
    const std::vector<unsigned char>* FRawData = nullptr;
    TVersionFixedInfo FFixedInfo;
    bool FDecoded = false;
};
