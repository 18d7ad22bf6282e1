/*
 * Gives the scene its inventory and hidden-object panels, deleting a replaced hidden panel that
 * has no parent, and answers task-point queries through it.
 */
#include "quest/CHiddenPanel.h"
#include "quest/CQuest.h"

void CQuest::SetPanels(TWindow* inventory, CHiddenPanel* hidden)
{
    if (hiddenPanel && hiddenPanel != hidden && !hiddenPanel->GetParent())
        delete hiddenPanel;
    inventoryPanel = currentPanel = inventory;
    hiddenPanel = hidden;
}

bool CQuest::GetHogTaskPoint(const std::string& name, TVec2& out)
{
    return hiddenPanel && hiddenPanel->GetTaskPoint(name, out);
}
