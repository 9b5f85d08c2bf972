#include "Com.h"

#include <objbase.h>

#include "Libraries.h"

bool TComApartment::Enter()
{
    // The shell may hand the opening of a link to extensions it makes through COM, and a
    // screen reader's object is handed over through COM: on Windows, nothing else promises
    // that the window thread has it. OLE 1's DDE is of no use to the program.
    if (FState == TState::NotYet) {
        const auto initialize =
            LibraryFunction<decltype(&CoInitializeEx)>(LoadSystemLibrary(L"ole32.dll"), "CoInitializeEx");
        const HRESULT result =
            initialize ? initialize(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE) : E_NOTIMPL;
        FState = SUCCEEDED(result) ? TState::Ours : result == RPC_E_CHANGED_MODE ? TState::Others : TState::Missing;
    }
    return FState != TState::Missing;
}

void TComApartment::Leave()
{
    if (FState == TState::Ours) {
        const auto uninitialize =
            LibraryFunction<decltype(&CoUninitialize)>(GetModuleHandleW(L"ole32.dll"), "CoUninitialize");
        if (uninitialize)
            uninitialize();
    }
    FState = TState::NotYet;
}
