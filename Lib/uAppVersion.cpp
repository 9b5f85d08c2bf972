#include "uAppVersion.h"

#include "Platform/Errors.h"

TVersionInfo::TVersionInfo() : FVersResource(std::make_unique<TVersionResource>()) {}

TVersionInfo::~TVersionInfo() = default;

void TVersionInfo::Load(HMODULE Instance)
{
    HRSRC resource = FindResourceW(Instance, MAKEINTRESOURCEW(VS_VERSION_INFO), RT_VERSION);
    if (!resource)
        throw EError(L"Не найдена запись о версии программы (resource not found)");
    HGLOBAL loaded = LoadResource(Instance, resource);
    const auto* bytes = loaded ? static_cast<const unsigned char*>(LockResource(loaded)) : nullptr;
    if (!bytes)
        RaiseLastOSError(L"Запись о версии программы");

    // Read where it lies, in the module's image, which nothing writes: nothing to copy, and
    // nothing kept of it but the numbers.
    FVersResource->Decode({bytes, SizeofResource(Instance, resource)});
}

const TVersionFixedInfo& TVersionInfo::GetFixedInfo() const { return FVersResource->FixedInfo(); }
