/*
 * Trades scene entities for one mesh animation and trades them back. The constructor loads the
 * model, then hides each listed entity the quest can find. Update polls the model until it stops.
 * Both Update and the destructor end in GiveBack, where the givenBack flag lets only the first
 * call act.
 */
#include "views/effects/CEntityAnimation.h"

#include "engine/data/TXmlNode.h"
#include "engine/util/EventLog.h"
#include "scene/IView.h"
#include "scene/dynamic/CDynamicObject.h"
#include "scene/entities/CBaseEntity.h"
#include "ui/IQuest.h"

namespace {
std::vector<std::string> SplitIds(const std::string& ids)
{
    std::vector<std::string> out;
    // The list's first character is no part of an id.
    size_t from = 1;
    // Empty parts are skipped: ";a;;b" gives "a" and "b", while a list of one character or none
    // gives nothing.
    while (from < ids.size()) {
        size_t end = ids.find(';', from);
        if (end == std::string::npos)
            end = ids.size();
        if (end > from)
            out.push_back(ids.substr(from, end - from));
        from = end + 1;
    }
    return out;
}
} // namespace

CEntityAnimation::CEntityAnimation(IQuest* owner, const std::string& ids, const std::string& file,
                                   const std::string& text)
    : quest(owner), script(text)
{
    animator = std::make_unique<CAnimator>();
    auto* model = new CDynamicObject(animator.get(), "anim");
    animator->AddModelBack(model);
    TXmlNode description("MODEL");
    description.AddAttribute("script", file);
    description.Flush();
    model->LoadXml(description);
    if (!quest)
        return;
    for (const std::string& id : SplitIds(ids)) {
        CBaseEntity* entity = quest->FindEntity(id);
        if (!entity)
            continue;
        // ClearHand passes ownership to handItem, which keeps the entity pointer valid for the
        // lines below.
        if (entity == quest->GetHandItem() && !handItem)
            handItem = quest->ClearHand();
        else
            hidden.emplace_back(entity);
        entity->SetValue("draw", "false");
        // With several entities, the picture of the last one that has an owning view stays.
        if (IView* view = entity->GetOwner())
            animator->layeredImage = view->GetPicture();
    }
}

CEntityAnimation::~CEntityAnimation() { GiveBack(); }

void CEntityAnimation::Update(float dt)
{
    CScriptEffect::Update(dt);
    if (givenBack)
        return;
    auto* model = SafeCast<CDynamicObject>(animator->GetHandle("anim"));
    // A model that is missing counts as stopped, so the entities still come back.
    if (model && model->CheckPlaying())
        return;
    SetDone();
    GiveBack();
    // Runs after GiveBack, so the script meets the entities already shown again.
    if (!script.empty() && quest)
        quest->RunScriptText(script);
}

void CEntityAnimation::GiveBack()
{
    if (givenBack)
        return;
    givenBack = true;
    for (const auto& entity : hidden)
        if (entity)
            entity.GetRaw()->SetValue("draw", "true");
    if (!handItem)
        return;
    handItem->SetValue("draw", "true");
    // The scene ended with the item still here: it ends with the effect.
    if (!quest || CurrentQuest != quest)
        return;
    // Another item caught meanwhile goes back to its place rather than being dropped.
    if (quest->GetHandItem())
        quest->PushFromHand();
    // Asked again because the push may have left the hand full.
    if (!quest->GetHandItem())
        quest->TakeIntoHand(std::move(handItem));
}
