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

    TNotifyEvent OnTimer;

private:
    friend class TForm;
    // Arms or disarms the system's timer as the ticker is set, once the window exists.
    void Apply();

    TWinControl& FOwner;
    UINT FInterval;
    bool FEnabled = false;
    UINT_PTR FTimerId;
};
