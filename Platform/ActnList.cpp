#include "ActnList.h"

#include "Controls.h"

TAction::TAction(TActionList& list, std::wstring caption) : TBasicAction(std::move(caption))
{
    list.Actions.push_back(this);
}

void TAction::SetEnabled(bool value)
{
    FEnabled = value;
    for (TControl* client : FClients)
        client->SetEnabled(value);
}

void TAction::SetChecked(bool value)
{
    FChecked = value;
    for (TControl* client : FClients)
        client->ShowAction();
}
