/*
 * Takes a findable item from the click to its flight towards a task point. SetScript generates a
 * script for an item that has none; its Pick or Apply sets "go" to "true" and starts the animation
 * "done". CallScript refuses calls from then on, while Update waits for that animation to stop and
 * launches the fly effect. MarkFound reduces later drawing to the sprite "entity".
 */
#include "scene/entities/CHogItem.h"

#include <cstdio>

#include "animation/CHogSpriteModel.h"
#include "engine/assets/TTextureRef.h"
#include "engine/data/TXmlNode.h"
#include "engine/script/TMScript.h"
#include "scene/IView.h"
#include "scene/effects/CHogFlyEffect.h"
#include "scene/entities/CVisual.h"
#include "ui/IQuest.h"

CHogItem::CHogItem(TXmlNode& element, IView* view, CVisual* itemVisual) : CEntity(element, view, itemVisual)
{
    kind = "HOG";
    if (visual && GetValue("effect") == "hide")
        visual->LoadAnimator("effects/hog.xml");
    // Runs after the element has been read, so a view set to "full" overrides the item's own mode.
    if (owner && owner->GetValue("click_mode") == "full")
        SetValue("click_mode", "full");
    if (GetValue("hog").empty())
        std::fprintf(stderr, "no hog view=%s id=%s\n", owner ? owner->GetName().c_str() : "", id.c_str());
}

CHogItem::~CHogItem() = default;

std::string CHogItem::PickScript(const std::string& itemId)
{
    return "myId=" + LuaQuoted(itemId) + ";" +
           "function Pick() SetAnimation(myId,'done');PlaySound('pick_hog');SetValue(myId,'go','true');"
           "return 'true';end;";
}

std::string CHogItem::ToolScript(const std::string& itemId, const std::string& tool)
{
    return "myId=" + LuaQuoted(itemId) + ";" + "function Apply(id) if(id==" + LuaQuoted(tool) +
           ")then SetValue(myId,'go','true');SetAnimation(myId,'done');return 'true';end;return 'false';end;";
}

void CHogItem::SetScript(std::unique_ptr<std::string> text, std::unique_ptr<IScript> holder)
{
    // Noted now, because the next call moves the text away.
    const bool given = text != nullptr;
    CEntity::SetScript(std::move(text), std::move(holder));
    if (given)
        return;
    const std::string tool = GetValue("tool");
    // A click with an empty hand then no longer calls Pick, and the item answers to its tool
    // alone.
    if (!tool.empty())
        SetValue("pick", "false");
    auto source = std::make_unique<std::string>(tool.empty() ? PickScript(id) : ToolScript(id, tool));
    auto script = std::make_unique<TMScript<IQuest>>(owner ? owner->GetQuest() : nullptr, source->c_str(), 1);
    // Moving the unique_ptr leaves the string where it is, so the pointer given to TMScript stays
    // valid while the entity holds the text.
    CEntity::SetScript(std::move(source), std::move(script));
}

bool CHogItem::CallScript(const std::string& name, const std::string& first, const std::string& second)
{
    IQuest* quest = owner ? owner->GetQuest() : nullptr;
    const std::string current = quest ? quest->GetCurHog() : std::string();
    // Without a quest the current name is empty, and only an item with an empty "hog" passes. Once
    // "go" is "true" even the OnComplete call for "done" is refused.
    if (GetValue("hog") != current || GetValue("go") == "true")
        return false;
    return CEntity::CallScript(name, first, second);
}

void CHogItem::Draw()
{
    if (!found) {
        CEntity::Draw();
        return;
    }
    if (CAnimator* animator = visual ? visual->GetAnimator() : nullptr)
        animator->RenderModel("entity");
}

void CHogItem::RenderTopParts()
{
    if (CAnimator* animator = visual ? visual->GetAnimator() : nullptr) {
        animator->RenderModel("part5");
        animator->RenderModel("part4");
    }
}

void CHogItem::MarkFound()
{
    found = true;
    if (owner)
        owner->AddEffect(new CHogDoneEffect(this), false);
}

void CHogItem::Update(float dt)
{
    TSafePointer<CBaseEntity*> self(this);
    CEntity::Update(dt);
    if (!self || !visual || !visual->GetAnimator())
        return;
    CAnimator::CAnim* anim = visual->GetAnimator()->GetCurrentAnimation();
    if (!anim || anim->GetName() != "done" || anim->IsPlaying())
        return;
    auto* sprite = SafeCast<CHogSpriteModel>(visual->GetHandle("entity"));
    if (!sprite || sprite->state.Get() != 2)
        return;
    // Leaving state 2 makes the launch happen once, although "done" is still current and stopped
    // on the next frames.
    sprite->state.Set(3);
    TVec2 start;
    sprite->GetScreenTopLeft(start);
    // Without a task to fly to, the trail dies where it starts.
    TVec2 end = start;
    if (IQuest* quest = owner ? owner->GetQuest() : nullptr)
        quest->GetHogTaskPoint(id, end);
    if (owner)
        owner->AddEffect(new CHogFlyEffect(this, start.x, start.y, end.x, end.y), false);
}

void CHogItem::ReplaceImage(TSafePointer<TTexture*> texture, int left, int top, int right, int bottom, float x,
                            float y)
{
    if (!visual)
        return;
    TTextureRegion region;
    region.texture = texture;
    region.left = left;
    region.top = top;
    region.right = right;
    region.bottom = bottom;
    region.name = region.id = "render";
    // A view "hall" and an item "cup" give the name "hall!cup", which keeps equal ids in
    // differently named views apart.
    visual->SetTextureRegion(&region, (owner ? owner->GetName() : std::string()) + "!" + id, "entity");
    visual->SetPos(static_cast<int>(x), static_cast<int>(y));
}
