/*
 * Sits between the mouse and CView: a press or move that hits the busy door stops here, and
 * everything else goes on to the base view. Opening resets the button panel view, while a hint
 * request and a save both send it the floor found by FindActionStage. Without a floor container
 * the cabin counts as standing still, the hint is empty and saving is the plain view's.
 */
#include "views/CLift.h"

#include "engine/data/TXmlNode.h"
#include "engine/window/TCursorManager.h"
#include "scene/entities/CAnimEntity.h"
#include "scene/entities/CStageContainer.h"
#include "ui/IQuest.h"

namespace {
const char* const kPanelView = "lift_knopki";
const char* const kButtons[] = {"stage1", "stage2", "stage3", "stage4"};
} // namespace

CLift::CLift(TXmlNode& element, IQuest* quest) : CView(element, quest)
{
    kind = "LIFT";
    Stages = SafeCast<CStageContainer>(FindEntity("stages"));
}

CLift::~CLift() = default;

CStageContainer* CLift::GetStages() const { return SafeCast<CStageContainer>(Stages.GetRaw()); }

bool CLift::IsDoorBlocked()
{
    auto* door = SafeCast<CAnimEntity>(FindEntity("lift_door"));
    if (!door)
        return false;
    // Reached only with an animated door: without one, even a moving cabin blocks nothing.
    return (GetStages() && GetStages()->IsMoving()) || door->IsPlaying();
}

bool CLift::OnBlockedDoor(int x, int y)
{
    if (!IsDoorBlocked())
        return false;
    auto* door = SafeCast<CEntity>(FindEntity("lift_door"));
    return door && door->HitTest({x, y});
}

bool CLift::OnMouseDown(int x, int y)
{
    if (OnBlockedDoor(x, y))
        return false;
    return CView::OnMouseDown(x, y);
}

bool CLift::OnMouseMove(int x, int y)
{
    if (!OnBlockedDoor(x, y))
        return CView::OnMouseMove(x, y);
    // The base view is not told of this move, so an earlier hover is dropped here or it would
    // linger.
    ForgetHover();
    if (CursorManager)
        CursorManager->SetCursorMode("default");
    return false;
}

void CLift::OnOpen()
{
    CView::OnOpen();
    if (!quest || quest->Exist("_clickblok") == "true")
        return;
    for (const char* button : kButtons)
        quest->SetViewValue(kPanelView, button, "");
    // Runs over indices 3 to 0, so the start must follow the size of kButtons; the loop above
    // adapts by itself.
    for (int i = 3; i >= 0; --i)
        quest->SetValue(kButtons[i], "pick", "true");
}

bool CLift::ShowPickHint(bool all)
{
    const std::string hint = GetStages() ? GetStages()->FindActionStage() : std::string();
    if (quest) {
        // The panel learns the floor even while the hint button probes.
        const bool probing = quest->probeMode;
        quest->probeMode = false;
        quest->SetViewValue(kPanelView, "hint", hint);
        // Restored before the base call, which must still see whether this is a probe.
        quest->probeMode = probing;
    }
    return CView::ShowPickHint(all);
}

void CLift::Save(TXmlNode& element)
{
    CStageContainer* stages = GetStages();
    if (!stages) {
        CView::Save(element);
        return;
    }
    if (quest)
        quest->SetViewValue(kPanelView, "hint", stages->FindActionStage());
    if (TXmlNode* child = element.AddChild("STAGES"))
        stages->Save(*child);
    // Out of the list while the view writes its entities, so it is not written twice.
    std::unique_ptr<CBaseEntity> container = ReleaseEntity(stages);
    // The local pointer owns the container meanwhile, so stages stays valid until release() hands
    // it back.
    CView::Save(element);
    // Back into the view with its current floor: a lift that stays loaded
    // after a save still updates and draws its floors.
    if (container) {
        AddEntity(container.release());
        stages->ReturnAfterSave();
    }
}
