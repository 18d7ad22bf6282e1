#include "screens/menus/CGetItem.h"

#include <algorithm>

#include "animation/CSpriteAnimModel.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/util/TSafePointer.h"
#include "scene/entities/CEntity.h"
#include "scene/entities/CVisual.h"
#include "ui/IQuest.h"
#include "ui/TQuestEvent.h"
#include "ui/dialogs/TWindowFader.h"
#include "views/CView.h"

namespace {

// The icon fits this box and is never enlarged.
constexpr float kIconBox = 90;
constexpr float kLabelScale = 1.3f;

// The game's own intake: the item flies into the strip of the scene's current
// panel, which keeps a place for it, and the panel slides in to receive it.
void PanelIntake(IQuest& quest, std::unique_ptr<CEntity> entity) { quest.ReceiveItem(std::move(entity)); }

// The installed intake (the panels by default); tests put a recorder in its place.
TItemIntake& Intake()
{
    static TItemIntake intake = PanelIntake;
    return intake;
}

TLayeredImage* IconSheet(IQuest* quest) { return quest ? quest->FindAsset("icon") : nullptr; }

// A model's own "scale" or "trans". A model made from a layer takes these
// from the layer's link models at every update (the group's value times the
// layer's multiplier), so the multiplier carries the value too.
void SetModelFactor(CAnimator& animator, const std::string& model, const std::string& handle, float value)
{
    if (auto* own = SafeCast<CFloatHandle>(animator.GetHandle(model + "." + handle)))
        own->Set(value);
    if (auto* mult = SafeCast<CFloatHandle>(animator.GetHandle(model + "_" + handle + ".mult")))
        mult->Set(value);
}

} // namespace

void SetItemIntake(TItemIntake intake) { Intake() = intake ? intake : PanelIntake; }

float ItemIconScale(int w, int h)
{
    // A side of 0 sets no bound (a missing picture stays at its own size).
    const float sx = w > 0 ? kIconBox / static_cast<float>(w) : 1.0f;
    const float sy = h > 0 ? kIconBox / static_cast<float>(h) : 1.0f;
    return std::min({sx, sy, 1.0f});
}

CGetItem::CGetItem(IQuest* owner, const std::string& itemName, const std::string& itemCollector)
    : TDialog("dialogs/item/"), quest(owner), item(itemName), collector(itemCollector)
{
    TLayeredImage* icons = IconSheet(quest);
    const TTextureRegion* region = icons ? icons->FindRegion(item) : nullptr;
    auto* icon = SafeCast<CSpriteAnimModel>(animator.GetModel("item"));
    if (!region)
        LogError("item window: the icon sheet has no picture \"%s\"", item.c_str());
    if (icon && region) {
        icon->SetTexture(region->texture);
        icon->SetSourceRect(region->left, region->top, region->right, region->bottom);
    }
    const float scale = region ? ItemIconScale(region->right - region->left, region->bottom - region->top) : 1.0f;
    SetModelFactor(animator, "item", "scale", scale);
    SetText("label", item + "_pick", true, false);
    animator.PushModelBack("item");
    SetModelFactor(animator, "label", "scale", kLabelScale);
    animator.PushModelBack("label");
    animator.Update(0);
    AddButton("ok", "_button", "def", "ok");
}

CGetItem::~CGetItem() = default;

bool CGetItem::OnMouseDown(int, int)
{
    if (auto* fader = SafeCast<TWindowFader>(GetParent()))
        fader->RequestClose();
    return true;
}

void CGetItem::OnCommand(const std::string& name)
{
    if (name == "ok")
        OnMouseDown(0, 0);
}

void CGetItem::OnClosed() {}

std::unique_ptr<CEntity> CGetItem::MakeFlyingEntity()
{
    TLayeredImage* icons = IconSheet(quest);
    const TLayerItem* layer = icons ? icons->FindLayer(item) : nullptr;
    if (!layer) {
        LogError("item window: the icon sheet has no layer \"%s\"; the item does not fly to the inventory",
                 item.c_str());
        return nullptr;
    }
    auto* visual = new CVisual();
    visual->ResetAnimator();
    // A sheet without a separate flying picture lends the window's picture.
    TTextureRegion* picture = icons->FindRegion("icon!" + item);
    if (!picture)
        picture = icons->FindRegion(item);
    visual->SetTextureRegion(picture, "icon!" + item, "entity");
    visual->level = layer->index;
    const TVec2 at = animator.GetVector("item.pos");
    visual->SetVector("entity.pos", static_cast<float>(GetRect().left) + at.x, static_cast<float>(GetRect().top) + at.y);
    visual->SetVector("size", static_cast<float>(layer->right - layer->left),
                      static_cast<float>(layer->bottom - layer->top));
    auto entity = std::make_unique<CEntity>(item, nullptr, visual);
    if (!collector.empty())
        entity->SetValue("collector", collector);
    entity->SetValue("acquire", "true");
    entity->SetValue("scale_effect", FloatToString(animator.GetFloat("item.scale")));
    return entity;
}

void CGetItem::OnHide()
{
    if (item.empty())
        return;
    std::unique_ptr<CEntity> entity = MakeFlyingEntity();
    // The icon in the window vanishes as its copy starts from the same place.
    SetModelFactor(animator, "item", "trans", 0);
    const std::string name = item;
    // The flight happens once, whatever closes the window next.
    item.clear();
    if (!entity)
        return;
    LogEvent("effect", "flight %s to the inventory", name.c_str());
    TSafePointer<CBaseEntity*> flying(entity.get());
    entity->SetOwner(quest ? quest->GetCurrentView() : nullptr);
    if (quest)
        Intake()(*quest, std::move(entity));
    if (auto* landed = SafeCast<CEntity>(flying.GetRaw()))
        landed->SetOwner(nullptr);
}

void CGetItem::PostShowAcquire()
{
    if (item.empty())
        return;
    LogEvent("event", "show_acquire %s%s%s", item.c_str(), collector.empty() ? "" : " ", collector.c_str());
    // Saved with the progress, the event opens the window again at the next start of a view.
    TQuestEvent again("show_acquire");
    again.params.push_back(item);
    if (!collector.empty())
        again.params.push_back(collector);
    if (!quest || !quest->PostEvent(again, 0))
        LogError("item window: no event manager keeps the item \"%s\"", item.c_str());
}

CGetItem* OpenGetItem(IQuest* quest, const std::string& item, const std::string& collector)
{
    auto* fader = new TDialogFader("effects/mini_view.xml", quest);
    auto* window = new CGetItem(quest, item, collector);
    fader->AddPending(window);
    fader->Show();
    return window;
}
