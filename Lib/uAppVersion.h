#pragma once
// Reads the version record a module carries about itself.
#include <windows.h>

#include <memory>

#include "Platform/VersionResource.h"

class TVersionInfo {
public:
    TVersionInfo();
    ~TVersionInfo();
    TVersionInfo(const TVersionInfo&) = delete;
    TVersionInfo& operator=(const TVersionInfo&) = delete;

    // Reads the version record (RT_VERSION, id 1) of the module. Raises EError when the
    // module has none or it is malformed.
    void Load(HMODULE Instance);
    // The decoded fixed part; valid as long as this object lives.
    const TVersionFixedInfo& GetFixedInfo() const;

private:
    std::unique_ptr<TVersionResource> FVersResource;
};
