// The game scene's script globals that drive animated entities, scrolling
// phrases and the turn of an animation into a hidden-object item. None of
// them acts in probe mode: a probe must not start, stop or replace anything.
#include <memory>

#include "engine/data/TXmlNode.h"
#include "engine/render/TTexture.h"
#include "engine/util/EventLog.h"
#include "quest/CQuest.h"
#include "scene/IView.h"
#include "scene/entities/CAnimEntity.h"
#include "scene/entities/CHogItem.h"
#include "scene/entities/CTextEntity.h"
#include "scene/entities/CVisual.h"

namespace {
// The animated entity of that id, null outside the game (probe mode) or for any other kind.
CAnimEntity* FindAnimEntity(CQuest& quest, const std::string& id)
{
    return quest.probeMode ? nullptr : SafeCast<CAnimEntity>(quest.FindEntity(id));
}

CScrollTextEntity* FindScrollText(CQuest& quest, const std::string& id)
{
    return quest.probeMode ? nullptr : SafeCast<CScrollTextEntity>(quest.FindEntity(id));
}
} // namespace

void CQuest::Animate(const std::string& id)
{
    if (CAnimEntity* anim = FindAnimEntity(*this, id))
        anim->BeginAnimation();
}

void CQuest::Revert(const std::string& id, const std::string& animation)
{
    if (CAnimEntity* anim = FindAnimEntity(*this, id))
        anim->ReverseAnimation(animation);
}

void CQuest::Terminate(const std::string& id, const std::string& flag)
{
    // Only the exact text "true" finishes the animation as well.
    if (CAnimEntity* anim = FindAnimEntity(*this, id))
        anim->StopLoop(flag == "true");
}

void CQuest::NextAnim(const std::string& id)
{
    if (CAnimEntity* anim = FindAnimEntity(*this, id)) {
        anim->PlayAnimation("");
        anim->BeginAnimation();
    }
}

void CQuest::LinkToAnim(const std::string& animId, const std::string& id)
{
    CAnimEntity* anim = FindAnimEntity(*this, animId);
    auto* entity = anim ? SafeCast<CEntity>(FindEntity(id)) : nullptr;
    // An animation cannot carry itself.
    if (entity && entity != anim)
        anim->AttachEntity(entity);
}

void CQuest::ScrollText(const std::string& id)
{
    if (CScrollTextEntity* text = FindScrollText(*this, id))
        text->HidePhrase();
}

void CQuest::AddTextFrase(const std::string& id, const std::string& text)
{
    if (CScrollTextEntity* scroll = FindScrollText(*this, id))
        scroll->ShowPhrase(text);
}

void CQuest::HogReplace(const std::string& id)
{
    CAnimEntity* anim = FindAnimEntity(*this, id);
    IView* view = anim ? anim->GetOwner() : nullptr;
    // The item's picture is keyed by its view's name: an entity outside a view is not replaced.
    if (!view)
        return;
    // The snapshot lives in the shared "buffer" target, drawn over by its next user.
    TSafePointer<TTexture*> texture;
    TRect rect;
    TVec2 centre;
    anim->RenderSnapshot(texture, rect, centre, "");
    TXmlNode element("HOG");
    element.AddAttribute("id", id);
    element.AddAttribute("hog", anim->GetValue("hog"));
    element.AddAttribute("effect", "hide");
    element.Flush();
    auto* visual = new CVisual();
    visual->SetLayers(view->GetPicture());
    visual->ResetAnimator();
    visual->level = anim->GetLevel();
    auto item = std::make_unique<CHogItem>(element, view, visual);
    item->SetScript(nullptr, nullptr);
    LogEvent("quest", "HogReplace %s", id.c_str());
    // The old entity leaves first, so that the item is the only one of that id.
    DeleteObj(id);
    item->ReplaceImage(texture, rect.left, rect.top, rect.right, rect.bottom, centre.x, centre.y);
    CHogItem* shown = item.get();
    view->AddEntity(item.release());
    shown->CallScript("Pick", "", "");
}
