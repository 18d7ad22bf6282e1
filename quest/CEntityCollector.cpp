/*
 * Gathers the parts of one item and hands out the finished item once enough are in. The
 * constructor starts either from a part, building the result itself, or from a saved result whose
 * count it reads back. Items then arrive through SetEntity, which counts parts, moves the result
 * into view on completion and has ShowCount refresh the picture. The result is owned by resultKept
 * before completion and by entity after it, while the watched pointer finds it wherever it goes.
 */
#include "quest/CEntityCollector.h"

#include "animation/CAnimator.h"
#include "animation/CSpriteAnimModel.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/data/NumberRead.h"
#include "engine/text/CText.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "quest/CActivePanel.h"
#include "quest/CQuest.h"
#include "quest/TPanel.h"
#include "scene/entities/CEntity.h"
#include "scene/entities/CVisual.h"
#include "views/CView.h"

namespace {
// White in all four channels.
constexpr uint32_t kCounterColour = 0xFFFFFFFFu;

// A path that gives no vector handle is skipped, so the effect file may leave such a model out.
void SetVector(CAnimator& animator, const std::string& path, const TVec2& value)
{
    if (auto* h = SafeCast<CVectorHandle>(animator.GetHandle(path)))
        h->Set(value);
}

void SetFloat(CAnimator& animator, const std::string& path, float value)
{
    if (auto* h = SafeCast<CFloatHandle>(animator.GetHandle(path)))
        h->Set(value);
}
} // namespace

bool CEntityCollector::HasResultPicture(CQuest* quest, const std::string& collectorName)
{
    TLayeredImage* icons = quest ? quest->FindAsset("icon") : nullptr;
    return icons && icons->FindLayer(collectorName);
}

CEntityCollector::CEntityCollector(CEntity* item, CActivePanel* owner) : CEntityPlace(owner)
{
    name = item->GetValue("collector");
    if (name.empty()) {
        // A saved result: it knows how many parts it has and needs.
        name = item->GetId();
        result = static_cast<CBaseEntity*>(item);
        count = ReadWhole("collector", name, "cur", item->GetValue("cur"), kCountRange);
        total = ReadWhole("collector", name, name + "_total", item->GetValue(name + "_total"), kCountRange);
    } else {
        // The total comes first because BuildResult writes it into the new item.
        total = ReadTotal(item);
        resultKept = BuildResult();
        result = static_cast<CBaseEntity*>(resultKept.get());
    }
    // With a total of 0 the collector is complete from the start: the first part fails the count
    // test in SetEntity, yet the step at its end still brings the result out.
    if (total < 1)
        LogError("inventory: the collector %s has no %s_total: its first part completes it", name.c_str(),
                 name.c_str());
    const TVec2 size = ItemPictureSize(GetResult());
    LayOutBox(size.x, size.y);
    ShowCount();
    Update(0);
}

CEntityCollector::~CEntityCollector() = default;

// Asks the part's own view first. The result is 0 when no view can be found.
int CEntityCollector::ReadTotal(CEntity* part) const
{
    IView* view = part->GetOwner();
    CQuest* quest = area->GetQuest();
    // A part that belongs to no view: the open close-up, else the location.
    if (!view && quest)
        view = quest->GetPopupView();
    if (!view && quest)
        view = quest->GetCurrentView();
    return view ? ReadWhole("collector", name, name + "_total", view->GetValue(name + "_total"), kCountRange) : 0;
}

// Needs name and total to be set. A missing icon layer still gives an item, just one without a
// picture.
std::unique_ptr<CEntity> CEntityCollector::BuildResult()
{
    auto* visual = new CVisual();
    visual->ResetAnimator();
    CQuest* quest = area->GetQuest();
    TLayeredImage* icons = quest ? quest->FindAsset("icon") : nullptr;
    if (const TLayerItem* layer = icons ? icons->FindLayer(name) : nullptr) {
        visual->SetTextureRegion(icons->FindRegion(name), "icon!" + name, "entity");
        const TPoint centre = layer->GetCenter();
        visual->SetVector("entity.pos", static_cast<float>(centre.x), static_cast<float>(centre.y));
        visual->SetVector("size", static_cast<float>(layer->right - layer->left),
                          static_cast<float>(layer->bottom - layer->top));
    }
    auto built = std::make_unique<CEntity>(name, nullptr, visual);
    // SetEntity tests this mark, so that a finished result put into another collector does not
    // count as a part.
    built->SetValue("collector_result", "true");
    // Together with "cur", written as parts come in, this lets a saved result restore the
    // collector by itself.
    built->SetValue(name + "_total", IntToString(total));
    return built;
}

// Reads the result for its cell scale, so result must be set before. For an area 100 high with its
// top at 600 and an icon scaled to 55, the box is 55 + 25 = 80 high and starts at 600 + 10 = 610.
void CEntityCollector::LayOutBox(float w, float h)
{
    const TRect& r = area->GetRect();
    scale = ICollectPanel::FitScale(w, h, static_cast<float>(r.Height() - counterReserve));
    const float boxWidth = static_cast<float>(w * scale);
    const float boxHeight = static_cast<float>(h * scale) + static_cast<float>(counterReserve);
    const int end = area->GetStrip()->GetEnd().x;
    // An end of 0 counts as no end, and the box then starts at the area's left edge.
    position = TPoint(end != 0 ? end : r.left, TruncToInt(r.top + (r.Height() - boxHeight) * 0.5f));
    regularPos = area->NextPlacePos(GetResult());
    // The cell the result takes once complete; unlike a place's, not made square.
    const float fit = area->GetItemScale(GetResult());
    width = w * fit;
    height = h * fit;

    animator = std::make_unique<CAnimator>();
    animator->Load("effects/entity_collector.xml", false);
    // Ahead of the icon, so that the icon draws with this frame's scale.
    animator->PushModelFront("scale");
    // An effect file with its own "on" keeps its hover animations; otherwise the default pair is
    // added.
    if (!animator->GetAnimation("on"))
        AddHoverAnimations();
    SetFloat(*animator, "scale.h", static_cast<float>(scale));
    SetVector(*animator, "pos.h", TVec2(position.x + boxWidth / 2, position.y + boxHeight / 2));
    // Both shifts are measured from the box's centre. In a box 80 high the counter sits 40 - 12 =
    // 28 below it, and an icon 55 high sits 27.5 - 40 = -12.5, that is, above it.
    SetVector(*animator, "counter_pos.shift", TVec2(0, boxHeight / 2 - static_cast<float>(counterReserve / 2)));
    SetVector(*animator, "item_pos.shift", TVec2(0, static_cast<float>(h * scale) / 2 - boxHeight / 2));
    if (auto* icon = SafeCast<CSpriteAnimModel>(animator->GetModel("item")))
        ShowEntityPicture(*icon, GetResult());
    if (auto* counter = SafeCast<CText>(animator->GetModel("counter")))
        counter->style.color = kCounterColour;
}

CEntity* CEntityCollector::GetResult() const { return static_cast<CEntity*>(result.GetRaw()); }

// Runs from the constructor too, so a result saved as complete gets its final layout at once.
void CEntityCollector::ShowCount()
{
    if (auto* counter = SafeCast<CText>(animator->GetModel("counter"))) {
        counter->SetText(IntToString(count) + "/" + IntToString(total));
        counter->visible = !IsComplete();
    }
    if (!IsComplete())
        return;
    // Complete: the result stands in a cell of its own, like any item.
    scale = area->GetItemScale(GetResult());
    SetFloat(*animator, "scale.h", static_cast<float>(scale));
    // The left edge stays where the box began; just the height changes to that of an ordinary
    // place.
    position.y = regularPos.y;
    SetVector(*animator, "pos.h", TVec2(position.x + width / 2, position.y + height / 2));
    SetVector(*animator, "counter_pos.shift", TVec2());
    SetVector(*animator, "item_pos.shift", TVec2());
}

void CEntityCollector::Draw()
{
    if (IsComplete() ? entity != nullptr : count > 0)
        animator->Render();
}

bool CEntityCollector::Matches(const std::string& itemName)
{
    // An empty name would be found in any id, so it matches nothing. The test is a plain
    // substring: "key" takes "key_2" but also "monkey".
    return !name.empty() && FindSubstring(itemName, name) >= 0;
}

// Holding an item is no reason to refuse here, since parts come one after another and surplus ones
// are kept as well.
bool CEntityCollector::Accepts(const CEntity&) { return true; }

void CEntityCollector::SetEntity(std::unique_ptr<CEntity> item)
{
    CEntity* given = item.get();
    if (!given)
        return;
    // A part no longer points to the collector.
    given->SetValue("collector", "");
    // A saved result at 1 of 3 waits in resultKept until the other parts arrive; a complete one,
    // also when it is put back from the hand, becomes the visible item.
    if (given == GetResult()) {
        if (IsComplete())
            entity = std::move(item);
        else
            resultKept = std::move(item);
    } else {
        if (count < total && given->GetValue("collector_result") != "true") {
            ++count;
            // The result may have been deleted meanwhile; the part is counted all the same.
            if (CEntity* made = GetResult())
                made->SetValue("cur", IntToString(count));
        }
        // A part beyond the total is kept with the others, uncounted.
        parts.push_back(std::move(item));
    }
    // With a total of 3, the third part makes count 3 and the result moves into entity here. Later
    // calls find resultKept empty, so a result that has been taken out is not made twice.
    if (IsComplete() && !entity && resultKept)
        entity = std::move(resultKept);
    ShowCount();
    LogEvent("panel", "collector %s %d/%d%s", name.c_str(), count, total, IsComplete() ? " complete" : "");
}
