#include "quest/CHiddenPanel.h"
#include "quest/CQuest.h"
#include "views/CHogView.h"

CHiddenPanel* CQuest::CreateHiddenPanel()
{
    if (!hiddenPanel)
        hiddenPanel = new CHiddenPanel(this);
    return GetHiddenPanel();
}

CHiddenPanel* CQuest::GetHiddenPanel() const { return SafeCast<CHiddenPanel>(hiddenPanel); }

void CQuest::SelectPanelFor(CView* view)
{
    if (currentPanel && currentPanel->GetParent() == this)
        RemoveChild(currentPanel);
    currentPanel = SafeCast<CHogView>(view) && hiddenPanel ? hiddenPanel : inventoryPanel;
    if (!currentPanel)
        return;
    // Above the view, whatever opened later.
    AddChild(currentPanel);
    currentPanel->BringToFront();
    currentPanel->Update(0);
}

bool CQuest::GetHogTaskPoint(const std::string& name, TVec2& out)
{
    CHiddenPanel* panel = GetHiddenPanel();
    return panel && panel->GetTaskPoint(name, out);
}
