#pragma once
// The About window.
#include "Platform/Forms.h"
#include "resource.h"

class TAboutForm : public TForm {
public:
    TAboutForm();
};

extern TAboutForm* AboutForm;
