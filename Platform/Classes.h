#pragma once
// What every component shares: the base object, the event type, the part of an action
// that controls see, the window that holds a form's controls and tickers, and the hook
// through which a window procedure of any unit hands an exception to the application.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// A method of an object as an event's handler (Button1.OnClick = MethodOf(this,
// &TForm1::Button1Click)): the handlers of one class share one kind of callable.
template <class T> TNotifyEvent MethodOf(T* object, void (T::*method)(TObject*))
{
    return [object, method](TObject* sender) { (object->*method)(sender); };
}

class TControl;
class TTicker;

// An action as the controls that show it see it: a caption, an enabled and a checked
// state, and what it does. TAction changes the state, and its controls with it.
class TBasicAction : public TObject {
public:
    const std::wstring& Caption() const { return FCaption; }
    bool Enabled() const { return FEnabled; }
    bool Checked() const { return FChecked; }

    // Runs OnExecute once when the action is enabled; false when it did not run.
    bool Execute()
    {
        if (!FEnabled)
            return false;
        if (OnExecute)
            OnExecute(this);
        return true;
    }

    TNotifyEvent OnExecute;

protected:
    explicit TBasicAction(std::wstring caption) : FCaption(std::move(caption)) {}

    std::wstring FCaption;
    bool FEnabled = true;
    bool FChecked = false;
    std::vector<TControl*> FClients;

private:
    friend class TControl;
};

// The window that controls and tickers live on (a form): its handle, and the components
// it holds, which register themselves when they are made.
class TWinControl : public TObject {
public:
    HWND Handle() const { return FHandle; }
    operator HWND() const { return FHandle; }

protected:
    HWND FHandle = nullptr;
    std::vector<TControl*> FControls;
    std::vector<TTicker*> FTickers;

private:
    friend class TControl;
    friend class TTicker;
};

// Shows the exception being handled and carries on; called from a catch block in a window
// procedure, so that no C++ exception ever crosses into the system. The application
// object sets it.
inline void (*ApplicationHandleException)() = nullptr;
