#pragma once
// Buttons with a glyph.
#include <windows.h>

#include "StdCtrls.h"

class TBitBtn final : public TButton {
public:
    using TButton::TButton;
    // A small picture left of the caption, from an icon resource of the program (the check
    // mark of an OK button).
    void SetGlyph(const wchar_t* iconName, int size = 16);
};
