#pragma once
// Links: the SysLink control of common controls 6.
#include <windows.h>

#include <string>

#include "Controls.h"

// A link: its caption is the plain text, which the control shows as one link. Clicked by the
// mouse, or by Enter or Space when it has the focus; a screen reader reads its caption.
class TLinkLabel final : public TControl {
public:
    using TControl::TControl;
    std::wstring Caption() const override;
    void SetCaption(const std::wstring& text) override;
    std::wstring AccessibleName() const override { return Caption(); }

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool NeedsMessages() const override { return true; }
};
