#pragma once
// What a screen reader is told about a control: its own name instead of the one the system
// derives from its caption (a symbol, link markup, or nothing), and a shortcut key.
#include <windows.h>

#include <string>

// The answer to WM_GETOBJECT for the control's client object: the system's standard object
// for it, with the name (and the shortcut, when not empty) replaced. 0 when the system's own
// answer must do (another object asked for, or the accessibility library missing).
LRESULT NamedAccessibleObject(HWND control, WPARAM wParam, LPARAM objectId, const std::wstring& name,
                              const std::wstring& shortcut);
