#pragma once
// Actions: a command with a caption, an enabled and a checked state, shared by the
// controls that show it, and the list that holds a form's actions.
#include <string>
#include <vector>

#include "Classes.h"

class TAction;

class TActionList : public TObject {
public:
    std::vector<TAction*> Actions;
};

class TAction : public TBasicAction {
public:
    TAction(TActionList& list, std::wstring caption);

    void SetEnabled(bool value);
    void SetChecked(bool value);
};
