#pragma once
// The ticker: a periodic tick over SetTimer, delivered through the message loop of the
// window it lives on.
#include <windows.h>

#include "Classes.h"

class TTicker : public TObject {
public:
    TTicker(TWinControl& owner, UINT interval);
    ~TTicker() override;

    UINT Interval() const { return FInterval; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    UINT_PTR TimerId() const { return FTimerId; }

    // Moves the next tick: it comes `due` milliseconds from now, and the ones after it every
    // Interval again, unless the tick handler moves them too.
    void NextTickIn(UINT due);
    // The milliseconds the system's timer is set to now.
    UINT Armed() const { return FArmed; }

    TNotifyEvent OnTimer;

private:
    friend class TForm;
    // Arms or disarms the system's timer as the ticker is set, once the window exists.
    void Apply();
    void Arm(UINT period);
    // One tick, as the window's timer message brings it.
    void Tick();

    TWinControl& FOwner;
    UINT FInterval;
    UINT FArmed = 0;
    bool FEnabled = false;
    bool FMoved = false;
    UINT_PTR FTimerId;
};
