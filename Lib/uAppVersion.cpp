#include "uAppVersion.h"

#include <vector>

#include "Platform/Errors.h"

TVersionInfo::TVersionInfo() : FVersResource(std::make_unique<TVersionResource>()) {}

TVersionInfo::~TVersionInfo() = default;

void TVersionInfo::Load(HMODULE Instance)
{
    HRSRC resource = FindResourceW(Instance, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(16));
    if (!resource)
        throw EError(L"Не найдена запись о версии программы (resource not found)");
    HGLOBAL loaded = LoadResource(Instance, resource);
    const auto* bytes = loaded ? static_cast<const unsigned char*>(LockResource(loaded)) : nullptr;
    if (!bytes)
        RaiseLastOSError(L"Запись о версии программы");

    // A private copy of the record, released on every way out of here, also when the
    // decoding fails.
    const std::vector<unsigned char> stream(bytes, bytes + SizeofResource(Instance, resource));
    FVersResource->SetRawData(&stream);
    struct Detach {
        TVersionResource& resource;
        ~Detach() { resource.SetRawData(nullptr); }
    } detach{*FVersResource};
    FVersResource->FixedInfo();
}

const TVersionFixedInfo& TVersionInfo::GetFixedInfo() { return FVersResource->FixedInfo(); }
