#pragma once
// What a screen reader hears of a control, asked through Active Accessibility as a screen
// reader asks: from its own process, or from the program's.
#include <windows.h>
#include <oleacc.h>

#include <string>
#include <utility>

// The name and shortcut that Active Accessibility gives for the control's client object.
inline std::pair<std::wstring, std::wstring> AskScreenReader(HWND control)
{
    // A client of Active Accessibility sets COM up on its thread, as a screen reader does: on
    // Windows, nothing else promises it.
    struct Com {
        const bool ours = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        ~Com()
        {
            if (ours)
                CoUninitialize();
        }
    } com;
    IAccessible* object = nullptr;
    if (FAILED(AccessibleObjectFromWindow(control, OBJID_CLIENT, __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&object))) ||
        !object)
        return {L"<no object>", L""};
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    auto text = [](HRESULT result, BSTR value) {
        std::wstring out = SUCCEEDED(result) && value ? std::wstring(value, SysStringLen(value)) : L"";
        SysFreeString(value);
        return out;
    };
    BSTR name = nullptr, shortcut = nullptr;
    const HRESULT named = object->get_accName(self, &name);
    const HRESULT shortcutGiven = object->get_accKeyboardShortcut(self, &shortcut);
    std::pair<std::wstring, std::wstring> answer{text(named, name), text(shortcutGiven, shortcut)};
    object->Release();
    return answer;
}
