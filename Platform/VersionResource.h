#pragma once
// Decoder of one VS_VERSIONINFO block: the fixed part, split into its numbers.
#include <cstdint>
#include <span>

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
    // Decodes the fixed part of the block, read where it lies and kept of it nothing but the
    // numbers. Raises EError when the block is malformed.
    void Decode(std::span<const unsigned char> data);
    // The fixed part decoded. Raises EError when nothing was.
    const TVersionFixedInfo& FixedInfo() const;

private:
    TVersionFixedInfo FFixedInfo;
    bool FDecoded = false;
};
