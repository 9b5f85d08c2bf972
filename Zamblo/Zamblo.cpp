// Zamblo, a stopwatch that keeps a log of what it measured.
#include <windows.h>

#include "Platform/Forms.h"
#include "uabout.h"
#include "umain.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    try {
        Application.Initialize();
        Application.CreateForm(Form1);
        Application.CreateForm(AboutForm);
    } catch (...) {
        // Without both windows there is nothing to run.
        Application.HandleException();
        Application.Terminate();
        return 1;
    }
    Application.Run();
    Application.Terminate();
    return 0;
}
