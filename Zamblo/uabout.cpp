#include "uabout.h"

TAboutForm* AboutForm = nullptr;

TAboutForm::TAboutForm() : TForm(L"TAboutForm") {}
