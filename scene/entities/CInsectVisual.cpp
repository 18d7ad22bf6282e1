/*
 * Builds the insects of a scene description and answers clicks on them. MakeInsectEntity creates a
 * visual whose constructor fills its animator with butterflies or dragonflies, then adds the rest
 * areas and wraps the visual in an entity. A click on the entity goes through its visual's
 * animator to ClickInsect, which tests one insect's picture and scares it on a hit.
 * CInsectVisual::Click ends in the same test, and the model name ties the insects made here to the
 * one looked up there.
 */
#include "scene/entities/CInsectVisual.h"

#include <algorithm>

#include "animation/CAnimator.h"
#include "animation/CInsect.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/data/NumberRead.h"
#include "engine/data/TXmlNode.h"
#include "engine/render/TSprite.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "scene/IView.h"

namespace {
constexpr const char* kButterflyName = "butter";
constexpr const char* kDragonflyName = "dragon";

// A scene shows a handful of insects; a count far beyond this is a damaged
// description and would fill the memory with models.
constexpr int kMaxInsects = 100;

// "count" truncated; 0 means the kind's own number, one below 0 none.
int InsectCount(TXmlNode& element, bool butterfly)
{
    const int n = ReadWhole("insects", butterfly ? "butterflies" : "dragonflies", element, "count",
                            {-kMaxInsects, kMaxInsects});
    // With n at 0 a butterfly visual gets 1 insect and a dragonfly visual 2; -3 becomes max(-3,
    // 0), so none.
    return n == 0 ? (butterfly ? 1 : 2) : std::max(n, 0);
}

template <class TInsect>
void AddInsects(CAnimator& animator, TXmlNode& element, int n, const char* name, const int (&area)[4])
{
    for (int i = 0; i < n; ++i) {
        auto* insect = new TInsect(name, &animator);
        insect->LoadSettings(element);
        insect->SetFlightArea(area[0], area[1], area[2], area[3]);
        animator.AddModelBack(insect);
    }
}

bool ClickVisualInsect(CVisual* visual, const char* name, int x, int y)
{
    CAnimator* animator = visual ? visual->GetAnimator() : nullptr;
    return animator && ClickInsect(*animator, name, x, y);
}
} // namespace

CInsectVisual::CInsectVisual(TXmlNode& element, const std::string& kind, int left, int top, int right, int bottom)
{
    // Each insect is constructed with a pointer to the animator, so the animator has to exist
    // before the first of them.
    NewAnimator();
    const int area[4] = {left, top, right, bottom};
    if (kind == "butterfly") {
        insectName = kButterflyName;
        AddInsects<CInsectButterfly>(*animator, element, InsectCount(element, true), kButterflyName, area);
    } else if (kind == "dragonfly") {
        insectName = kDragonflyName;
        AddInsects<CInsectDragonfly>(*animator, element, InsectCount(element, false), kDragonflyName, area);
    }
}

void CInsectVisual::AddRestArea(int left, int top, int right, int bottom)
{
    // Only insects already in the animator get the rectangle, so this has to follow the
    // constructor's filling; models of other types are passed over.
    for (int i = 0; i < animator->GetModelCount(); ++i)
        if (CInsect* insect = SafeCast<CInsect>(animator->GetModelAt(i)))
            insect->AddIdleRect(left, top, right, bottom);
}

bool CInsectVisual::Click(int x, int y) { return !insectName.empty() && ClickInsect(*animator, insectName, x, y); }

bool ClickInsect(CAnimator& animator, const std::string& modelName, int x, int y)
{
    // A visual with a negative count has no insect to hit.
    CInsect* insect = SafeCast<CInsect>(animator.GetModel(modelName));
    if (!insect)
        return false;
    const TSprite& sprite = *insect->GetSprite();
    float halfW = static_cast<float>(insect->GetWidth()) / 2;
    float halfH = static_cast<float>(insect->GetHeight()) / 2;
    // The box is half-open: at x 100 with width 41 the half is 20.5, so left is 79, right is 120,
    // and x hits from 79 to 119.
    int left = static_cast<int>(sprite.x - halfW), right = static_cast<int>(sprite.x + halfW);
    int top = static_cast<int>(sprite.y - halfH), bottom = static_cast<int>(sprite.y + halfH);
    if (x < left || x >= right || y < top || y >= bottom)
        return false;
    insect->Scare();
    return true;
}

CButterflyEntity::CButterflyEntity(TXmlNode& element, IView* owner, CVisual* visual) : CEntity(element, owner, visual)
{
    kind = "BUTTERFLY";
    active = false;
}

bool CButterflyEntity::OnClick(int x, int y) { return ClickVisualInsect(visual.get(), kButterflyName, x, y); }

CDragonflyEntity::CDragonflyEntity(TXmlNode& element, IView* owner, CVisual* visual) : CEntity(element, owner, visual)
{
    kind = "DRAGONFLY";
    active = false;
}

bool CDragonflyEntity::OnClick(int x, int y) { return ClickVisualInsect(visual.get(), kDragonflyName, x, y); }

CEntity* MakeInsectEntity(TXmlNode& element, IView* view, const TLayerItem& layer)
{
    const bool butterfly = element.IsName("BUTTERFLY");
    auto* visual = new CInsectVisual(element, butterfly ? "butterfly" : "dragonfly", layer.left, layer.top,
                                     layer.right, layer.bottom);
    visual->level = layer.index;
    // Every numbered layer after the flight area's own name is a rest area.
    std::string defModel = element.GetAttribute("defModel");
    if (defModel.empty())
        defModel = element.GetAttribute("id");
    // The numbering must have no gap: with "pond1", "pond2" and "pond4" the search ends at the
    // missing "pond3", and "pond4" is not used. Without a view or a picture there are no rest
    // areas.
    if (TLayeredImage* picture = view ? view->GetPicture() : nullptr)
        for (int k = 1; const TLayerItem* rest = picture->FindLayer(defModel + IntToString(k)); ++k)
            visual->AddRestArea(rest->left, rest->top, rest->right, rest->bottom);
    // The cast gives the conditional one result type, CEntity*, which pointers to two sibling
    // classes do not have by themselves.
    CEntity* entity = butterfly ? static_cast<CEntity*>(new CButterflyEntity(element, view, visual))
                                : new CDragonflyEntity(element, view, visual);
    // Set after construction, so it replaces a "pick" the entity may have stored until then.
    entity->SetValue("pick", "false");
    return entity;
}
