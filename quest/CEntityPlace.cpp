/*
 * Runs one cell of the inventory strip: it holds an item, draws its icon through a small animator,
 * lets it grow under the mouse and puts up a text bubble when the mouse rests there. Mouse moves
 * set the hover state and choose the animation, while Update measures the rest and creates the
 * bubble. The bubble belongs to the quest's effect list, so the pointer kept here is checked
 * against that list before it is used.
 */
#include "quest/CEntityPlace.h"

#include <algorithm>

#include "animation/CAnimFunction.h"
#include "animation/CAnimator.h"
#include "animation/CCommonHandles.h"
#include "animation/CSpriteAnimModel.h"
#include "engine/data/TStringTable.h"
#include "engine/util/EventLog.h"
#include "engine/window/TWindowManager.h"
#include "quest/CActivePanel.h"
#include "quest/CQuest.h"
#include "quest/IPanel.h"
#include "scene/entities/CEntity.h"
#include "scene/entities/CVisual.h"
#include "views/effects/CItemHint.h"
#include "views/effects/CMiniHint.h"

namespace {
// The icon grows to this multiple while hovered.
constexpr float kHoverGrowth = 1.3f;
// The time the mouse must rest on a place before its bubble shows.
constexpr float kBubbleDelay = 0.3f;
// The space after each cell along the strip.
constexpr float kCellGap = 10.0f;
// The shortest hover key time: a rewritten key always comes after the first.
constexpr float kMinKeyTime = 0.01f;

// The second key of an animation's "go": its value from the first, its time kept after it.
void SetHoverKeys(CAnimator& animator, const std::string& animation, float from, float seconds)
{
    CAnimator::CAnim* anim = animator.GetAnimation(animation);
    auto* go = anim ? SafeCast<CAnimFunction1D>(anim->FindFunction("go")) : nullptr;
    // The first two keys are rewritten, so a shorter curve is left as it is.
    if (!go || go->spline.keys.size() < 2)
        return;
    go->spline.keys.front().value = from;
    go->spline.keys[1].t = std::max(seconds, go->spline.keys.front().t + kMinKeyTime);
}

void AddScaleAnimation(CAnimator& animator, const std::string& name, float from, float seconds, float to)
{
    CAnimator::CAnim* anim = animator.AddAnimation(name);
    auto* go = SafeCast<CAnimFunction1D>(anim->AddFunction("go", "1d"));
    go->SetHandlePath("scale.mult");
    go->spline.AddKey(0, from, 0);
    go->spline.AddKey(seconds, to, 0.5f);
}
} // namespace

// An entity without a picture leaves the sprite as it was.
void ShowEntityPicture(CSpriteAnimModel& sprite, CEntity* entity)
{
    CVisual* visual = entity ? entity->GetVisual() : nullptr;
    const TTextureRef* picture = visual ? visual->GetEntityTexture() : nullptr;
    if (!picture)
        return;
    sprite.SetTexture(picture->GetTexture());
    TRect r = picture->GetRect();
    sprite.SetSourceRect(r.left, r.top, r.right, r.bottom);
}

// Makes no animator: a derived class must create one before the place is updated, drawn, moved or
// hovered.
CEntityPlace::CEntityPlace(CActivePanel* owner) : area(owner) {}

CEntityPlace::CEntityPlace(CEntity* item, CActivePanel* owner) : area(owner)
{
    name = item->GetId();
    position = area->NextPlacePos(item);
    scale = area->GetItemScale(item);
    const TVec2 size = ItemPictureSize(item);
    width = static_cast<float>(size.x * scale);
    height = static_cast<float>(size.y * scale);
    // The cell is at least square.
    width = std::max(width, height);

    animator = std::make_unique<CAnimator>();
    auto* icon = new CSpriteAnimModel(animator.get(), "item", true, false);
    ShowEntityPicture(*icon, item);
    icon->pos.Set(TVec2(position.x + width / 2, position.y + height / 2));
    animator->AddModelBack(icon);
    // In front of the icon, so that the icon draws with this frame's scale.
    auto* scaleModel = new CCommonFloatMultipleModel(animator.get(), "scale");
    // The cell's fit and the hover factor are kept apart, so the hover animations can write
    // "scale.mult" without losing the fit.
    scaleModel->h.Set(static_cast<float>(scale));
    scaleModel->mult.Set(1.0f);
    scaleModel->AddLink("item.scale");
    animator->AddModelFront(scaleModel);
    AddHoverAnimations();
    Update(0);
}

// The quest may be going down with its windows: its effect list is not asked.
CEntityPlace::~CEntityPlace() = default;

void CEntityPlace::AddHoverAnimations()
{
    AddScaleAnimation(*animator, "on", 1.0f, 0.3f, kHoverGrowth);
    AddScaleAnimation(*animator, "off", kHoverGrowth, 0.2f, 1.0f);
}

// The gap counts for the layout along the strip but not for HitTest, so the mouse between two
// cells hits neither.
TVec2 CEntityPlace::GetSize() { return TVec2(width + kCellGap, height); }

void CEntityPlace::SetPos(int x, int y)
{
    position = TPoint(x, y);
    const TVec2 centre(x + width / 2, y + height / 2);
    // The icon's own position in a plain place, "pos.h" in a collector's effect file; whichever
    // path exists is set.
    for (const char* path : {"item.pos", "pos.h"})
        if (auto* h = SafeCast<CVectorHandle>(animator->GetHandle(path)))
            h->Set(centre);
    // No time passes, but the models take the new position before the next draw.
    animator->Update(0);
}

// Turns the window's mouse position into the strip's coordinates. The scroll comes last: a point
// at 400 in the view with the strip scrolled by 30 is tested at 430. On false, m holds nothing
// usable.
bool CEntityPlace::MouseInArea(TPoint& m) const
{
    IPanel* panel = area ? area->GetOwner() : nullptr;
    if (!panel)
        return false;
    // The place's own panel: it is the quest's current panel whenever it updates.
    m = TPoint(MousePos.x - panel->GetAbsRect().left, MousePos.y - panel->GetAbsRect().top);
    panel->ScreenToView(m);
    TPoint scroll = area->GetScrollOffset();
    m = TPoint(m.x + scroll.x, m.y + scroll.y);
    return true;
}

void CEntityPlace::Update(float dt)
{
    animator->UpdateModels(dt);
    animator->UpdateAnimations(dt);
    // A bubble the quest's list has deleted (the list was cleared) is forgotten at once.
    if (hint && !GetHint())
        hint = nullptr;
    // The wait stands still while CurrentMiniHint is set.
    if (hover && !CurrentMiniHint)
        hoverTime += dt;
    TPoint m;
    if (!MouseInArea(m))
        return;
    // Tested in each update and not just on a move, because scrolling can carry the place away
    // from under a still mouse.
    if (hint && !HitTest(m.x, m.y))
        EndHint();
    if (hoverTime < kBubbleDelay || !hover)
        return;
    if (HitTest(m.x, m.y)) {
        EndHint();
        if (CQuest* quest = area->GetQuest()) {
            const std::string key = HintText();
            hintText = GetString(key);
            // A key without a string in the table stands for itself.
            if (hintText.empty())
                hintText = key;
            hint = new CItemHint(key, static_cast<float>(MousePos.x), static_cast<float>(MousePos.y));
            LogEvent("effect", "item hint \"%s\" over %s", hintText.c_str(), name.c_str());
            quest->AddEffect(hint);
        }
    }
    // One rest gives one bubble: the hover is used up even if the mouse turned out to be
    // elsewhere, and the next move over the place starts the wait again.
    hover = false;
    hoverTime = 0;
}

std::string CEntityPlace::HintText()
{
    CEntity* shown = ShownEntity();
    std::string text = shown ? shown->GetValue("panel_str") : std::string();
    return text.empty() ? name : text;
}

// Compares addresses without touching the bubble, since the list may already have deleted it.
CItemHint* CEntityPlace::GetHint() const
{
    CQuest* quest = hint && area ? area->GetQuest() : nullptr;
    if (!quest)
        return nullptr;
    const TEffectList& effects = quest->GetEffects();
    for (int i = 0; i < effects.Count(); ++i)
        if (effects.At(i) == hint)
            return hint;
    return nullptr;
}

// The bubble is marked as done and not deleted, because the list owns it.
void CEntityPlace::EndHint()
{
    if (CItemHint* bubble = GetHint())
        bubble->SetDone();
    hint = nullptr;
}

void CEntityPlace::Draw()
{
    if (ShownEntity())
        animator->Render();
}

bool CEntityPlace::HitTest(int x, int y)
{
    return position.x <= x && x <= position.x + width && position.y <= y && y <= position.y + height;
}

bool CEntityPlace::OnMouseDown(int, int) { return true; }

bool CEntityPlace::OnMouseUp(int, int) { return true; }

bool CEntityPlace::OnMouseMove(int x, int y)
{
    if (HitTest(x, y)) {
        if (ShownEntity() || !HoverNeedsEntity()) {
            hover = true;
            // Any move restarts the wait, so the bubble comes when the mouse has stopped and not
            // while it crosses the strip.
            hoverTime = 0;
        }
        HoverOn();
    } else {
        hoverTime = 0;
        hover = false;
        EndHint();
        HoverOff();
    }
    return true;
}

float CEntityPlace::GetHoverMultiplier() { return animator->GetFloat("scale.mult"); }

void CEntityPlace::HoverOn()
{
    // Moves keep coming while the mouse is inside; without this test each would restart the
    // growth.
    if (animator->GetCurrentAnimationName() == "on")
        return;
    const float s = GetHoverMultiplier();
    // Starts from the present size, so a reversal does not jump, and takes less time the larger
    // the icon already is: 0.2 s from 1.0, 0.05 s from 1.15. At 1.3 the time would be negative and
    // SetHoverKeys raises it to its minimum.
    SetHoverKeys(*animator, "on", s, 0.2f - (s - 1));
    animator->SetAnimation("on");
}

void CEntityPlace::HoverOff()
{
    if (animator->GetCurrentAnimationName() == "off")
        return;
    const float s = GetHoverMultiplier();
    // The way back lasts as long as the icon is oversized: 0.3 s from 1.3, 0.1 s from 1.1, and the
    // minimum key time from 1.0.
    SetHoverKeys(*animator, "off", s, s - 1);
    animator->SetAnimation("off");
}

void CEntityPlace::Save(TXmlNode&) {}

void CEntityPlace::Load(TXmlNode&) {}

bool CEntityPlace::IsEmpty() { return !ShownEntity(); }

// The place's own item comes first; without one the area is asked for a lent item under this name.
CEntity* CEntityPlace::ShownEntity() const
{
    if (entity || !area)
        return entity.get();
    return area->LentItem(name);
}

bool CEntityPlace::IsAnimating() { return false; }

void CEntityPlace::Show() {}

void CEntityPlace::Hide() {}

bool CEntityPlace::IsActive() { return true; }

std::string CEntityPlace::Collect(const std::string&) { return std::string(); }

bool CEntityPlace::Matches(const std::string& itemName) { return itemName == name; }

// Leaves entity null but keeps the name, so Matches still finds this place for the same item.
std::unique_ptr<CEntity> CEntityPlace::ClearEntity() { return std::move(entity); }

// An item still held is destroyed by the assignment, so ask Accepts first. The name is not changed
// to the new item's id.
void CEntityPlace::SetEntity(std::unique_ptr<CEntity> item) { entity = std::move(item); }

// Looks at the owned item alone: a place that shows a lent item is not empty for IsEmpty, yet it
// accepts one.
bool CEntityPlace::Accepts(const CEntity&) { return !entity; }
