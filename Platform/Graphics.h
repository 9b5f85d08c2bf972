#pragma once
// Pictures: an icon of the program's resources made for a square slot of the system's (the
// window's large and small icons), keeping the image's shape.
#include <windows.h>

#include "Handles.h"

// The icon resource's image scaled to the slot's height and centred on a transparent square
// of that size; empty when the image cannot be read. The caller owns the icon.
UniqueIcon FittedIcon(HINSTANCE module, const wchar_t* name, int size) noexcept;
