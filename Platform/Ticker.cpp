#include "Ticker.h"

#include "Errors.h"

namespace {
UINT_PTR NextTimerId = 1;
}

TTicker::TTicker(TWinControl& owner, UINT interval)
    : FOwner(owner), FInterval(interval), FTimerId(NextTimerId++)
{
    owner.FTickers.push_back(this);
}

TTicker::~TTicker()
{
    if (FOwner.FHandle)
        KillTimer(FOwner.FHandle, FTimerId);
}

void TTicker::SetEnabled(bool value)
{
    FEnabled = value;
    Apply();
}

void TTicker::Apply()
{
    if (!FOwner.FHandle)
        return;
    if (FEnabled) {
        if (!SetTimer(FOwner.FHandle, FTimerId, FInterval, nullptr))
            RaiseLastOSError(L"Таймер");
    } else {
        KillTimer(FOwner.FHandle, FTimerId);
    }
}
