#include "Ticker.h"

#include "Errors.h"

namespace {
UINT_PTR NextTimerId = 1;
}

TTicker::TTicker(TWinControl& owner, UINT interval) : FOwner(owner), FInterval(interval), FTimerId(NextTimerId++)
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
        Arm(FInterval);
    } else {
        KillTimer(FOwner.FHandle, FTimerId);
        FArmed = 0;
    }
}

void TTicker::Arm(UINT period)
{
    // Setting the timer again replaces it: its period counts from now.
    if (!SetTimer(FOwner.FHandle, FTimerId, period, nullptr))
        RaiseLastOSError(L"Таймер");
    FArmed = period;
}

void TTicker::NextTickIn(UINT due)
{
    if (!FEnabled || !FOwner.FHandle)
        return;
    Arm(due);
    FMoved = true;
}

void TTicker::Tick()
{
    // A tick already queued when the ticker was stopped is dropped.
    if (!FEnabled)
        return;
    FMoved = false;
    if (OnTimer)
        OnTimer(this);
    if (FEnabled && !FMoved && FArmed != FInterval)
        Arm(FInterval);
}
