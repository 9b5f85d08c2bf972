#include "Buttons.h"

#include "Errors.h"

void TBitBtn::SetGlyph(const wchar_t* iconName, int size)
{
    // Drawn by the button itself (common controls 6): picture and caption side by side,
    // centred together, and the button keeps its visual style, default frame and focus cue.
    // A shared icon of the program's resources: the system keeps it as long as the program.
    auto icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), iconName, IMAGE_ICON, size, size, LR_SHARED));
    if (!icon)
        RaiseLastOSError(L"Рисунок кнопки");
    SendMessageW(FHandle, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
}
