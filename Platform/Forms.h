#pragma once
// Forms and the application: a window made from a dialog resource, shown alone or modally,
// and the object that makes the forms and runs the message loop. Every call from Win32
// into the program's handlers passes TApplication::HandleException, so no C++ exception
// ever crosses a window procedure.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes.h"
#include "Com.h"
#include "Controls.h"
#include "Handles.h"

enum TFormStyle { fsNormal, fsSystemStayOnTop };

// A window made from the dialog resource named after its class in upper case.
class TForm : public TWinControl {
public:
    explicit TForm(const std::wstring& className);
    ~TForm() override;

    std::wstring Caption() const;
    bool Visible() const;
    void Show();
    void Hide();
    // Shows the form modally: the other forms take no input until the modal result is set;
    // ticks and painting go on. Returns the modal result.
    int ShowModal();
    bool Modal() const { return FModal; }
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult value) { FModalResult = value; }

    TFormStyle FormStyle() const { return FFormStyle; }
    void SetFormStyle(TFormStyle value);

    // The control that has the focus when the form is shown (else the first in Tab order).
    void SetActiveControl(TControl& control) { FActiveControl = &control; }

    // Gives the keyboard focus to the control when the form has lost track of it (the
    // focused control was disabled), so keyboard users are never left with no focus.
    void KeepFocusOn(TControl& control);

protected:
    // Whether the form has been shown before; in FormShow, false on its first showing.
    bool ShownBefore() const { return FShownBefore; }
    virtual void FormCreate(TObject* /*Sender*/) {}
    virtual void FormShow(TObject* /*Sender*/) {}
    // Sees every key pressed in the form before its controls do; true when handled.
    virtual bool FormKeyDown(TObject* /*Sender*/, WPARAM /*Key*/) { return false; }

private:
    friend class TApplication;

    void CreateHandle();
    // What only a window on the screen needs, done when the form is first shown: a form
    // created hidden (the About window) then costs the program's start-up nothing for it.
    void PrepareFirstShowing();
    // The control that has the focus when the form opens.
    HWND FirstFocus() const;
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    TControl* FindControl(int id) const;
    // Runs the control's click, then sets the modal result the control stands for.
    void ClickControl(TControl& control);
    void Close();

    std::wstring FResourceName;
    // Released after the window, which shows them until it goes.
    UniqueIcon FBigIcon, FSmallIcon;
    TControl* FActiveControl = nullptr;
    TFormStyle FFormStyle = fsNormal;
    TModalResult FModalResult = mrNone;
    bool FModal = false;
    bool FShownBefore = false;
};

class TApplication {
public:
    // Restricts the DLL search to the system folder, then prepares common controls.
    void Initialize();

    // Creates a form from its stored layout; the first one becomes the main form.
    // The reference is set before the form's FormCreate runs.
    template <class T> void CreateForm(T*& reference)
    {
        auto form = std::make_unique<T>();
        reference = form.get();
        try {
            form->CreateHandle();
        } catch (...) {
            reference = nullptr;
            throw;
        }
        if (!FMainForm)
            FMainForm = form.get();
        FForms.push_back(std::move(form));
    }

    // Shows the main form and runs the message loop until it is closed.
    void Run();
    // Handles every message waiting now, then returns.
    void ProcessMessages();
    // Shows the exception being handled (call from a catch block) and carries on.
    void HandleException();
    // Releases every form.
    void Terminate();

    TForm* MainForm() const { return FMainForm; }
    HINSTANCE Instance() const { return FInstance; }
    bool Terminated() const { return FTerminated; }

    // Replaces the standard error report (a message box); tests record the texts.
    std::function<void(const std::wstring&)> OnException;

private:
    friend class TForm;
    void DispatchOne(MSG& message);
    void QuitLoop() { FTerminated = true; }

    HINSTANCE FInstance = nullptr;
    TForm* FMainForm = nullptr;
    std::vector<std::unique_ptr<TForm>> FForms;
    UniqueHook FKeyFilter;
    TComApartment FCom;
    bool FTerminated = false;
};

extern TApplication Application;
