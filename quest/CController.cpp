/*
 * Draws two characters in the middle of another model's drawing: the entities are found once, and
 * a callback for the right mesh reads two angles from the driver and renders the characters with
 * them.
 */
#include "quest/CController.h"

#include "animation/CAnimator.h"
#include "quest/CQuest.h"
#include "scene/dynamic/CDynMeshObject.h"
#include "scene/entities/CEntity.h"
#include "scene/entities/CVisual.h"

namespace {
// Turns the character by the angle and draws it now.
void DrawTurned(CBaseEntity* entity, float degree)
{
    auto* character = SafeCast<CEntity>(entity);
    CVisual* visual = character ? character->GetVisual() : nullptr;
    if (!visual)
        return;
    visual->SetFloat("entity.degree", degree);
    // A zero step, so that this extra draw adds no animation time of its own.
    character->Update(0);
    visual->Render();
}
} // namespace

CController::CController(CQuest* scene) : quest(scene)
{
    if (!quest)
        return;
    professor = quest->FindEntity("_professor");
    second = quest->FindEntity("_brunkelt");
    driver = quest->FindEntity("_controller");
}

void CController::OnEvent(void* sender)
{
    const auto* mesh = static_cast<const CDynMeshObject*>(sender);
    if (!mesh || mesh->GetName() != "propusc")
        return;
    // Without a driver, visual or animator both angles stay 0 and the characters are still drawn,
    // unturned.
    float d1 = 0, d2 = 0;
    auto* drive = SafeCast<CEntity>(driver.GetRaw());
    CVisual* visual = drive ? drive->GetVisual() : nullptr;
    if (CAnimator* animator = visual ? visual->GetAnimator() : nullptr) {
        d1 = animator->GetFloat("degree1");
        d2 = animator->GetFloat("degree2");
    }
    if (professor)
        DrawTurned(professor.GetRaw(), d1);
    if (second)
        DrawTurned(second.GetRaw(), d2);
}
