/*
 * Builds a private animator full of insects of one kind, then passes updates, drawing, resting
 * spots and clicks on to it. The constructor picks the insect class and the shared model name from
 * the kind; an unknown kind leaves the animator without insects and the name unset. Clicks find
 * their insect through that name, so with several insects only the one the lookup returns can be
 * hit.
 */
#include "scene/CInsectVisual.h"

#include "animation/CAnimator.h"
#include "animation/CInsect.h"
#include "engine/data/TXmlNode.h"
#include "engine/render/TRender.h"
#include "engine/render/TSprite.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"

namespace {
constexpr const char* kButterflyName = "butter";
constexpr const char* kDragonflyName = "dragon";

// A scene shows a handful of insects; a count far beyond this is a damaged
// description and would fill the memory with models.
constexpr int kMaxInsects = 100;

// "count" truncated; 0 means the kind's own number.
int InsectCount(TXmlNode& element, bool butterfly)
{
    // Zero gives 1 butterfly or 2 dragonflies, 250 is cut to 100, and a negative number passes
    // through unchanged, so the loop in AddInsects makes nothing.
    int n = StringToInt(element.GetAttribute("count"));
    if (n == 0)
        return butterfly ? 1 : 2;
    if (n > kMaxInsects) {
        LogError("insects: a count of %d is held to %d", n, kMaxInsects);
        return kMaxInsects;
    }
    return n;
}

template <class TInsect>
void AddInsects(CAnimator& animator, TXmlNode& element, int n, const char* name, const int (&area)[4])
{
    for (int i = 0; i < n; ++i) {
        auto* insect = new TInsect(name, &animator);
        insect->LoadSettings(element);
        insect->SetFlightArea(area[0], area[1], area[2], area[3]);
        // The animator owns the insect from here on.
        animator.AddModelBack(insect);
    }
}
} // namespace

CInsectVisual::CInsectVisual(TXmlNode& element, const std::string& kind, int left, int top, int right, int bottom)
    : animator(std::make_unique<CAnimator>())
{
    const int area[4] = {left, top, right, bottom};
    if (kind == "butterfly") {
        insectName = kButterflyName;
        AddInsects<CInsectButterfly>(*animator, element, InsectCount(element, true), kButterflyName, area);
    } else if (kind == "dragonfly") {
        insectName = kDragonflyName;
        AddInsects<CInsectDragonfly>(*animator, element, InsectCount(element, false), kDragonflyName, area);
    }
}

// Defined here because unique_ptr needs the complete CAnimator to delete it, and the header only
// declares that class.
CInsectVisual::~CInsectVisual() = default;

void CInsectVisual::AddIdleRect(int x0, int y0, int x1, int y1)
{
    // Reaches only insects already in the animator; models of another class are skipped.
    for (int i = 0; i < animator->GetModelCount(); ++i)
        if (CInsect* insect = SafeCast<CInsect>(animator->GetModelAt(i)))
            insect->AddIdleRect(x0, y0, x1, y1);
}

bool CInsectVisual::Click(int x, int y) { return !insectName.empty() && ClickInsect(*animator, insectName, x, y); }

void CInsectVisual::Update(float dt) { animator->Update(dt); }

void CInsectVisual::Render() { animator->Render(); }

bool ClickInsect(CAnimator& animator, const std::string& modelName, int x, int y)
{
    // A visual with a negative count has no insect to hit.
    CInsect* insect = SafeCast<CInsect>(animator.GetModel(modelName));
    if (!insect)
        return false;
    const TSprite& sprite = *insect->GetSprite();
    float halfW = static_cast<float>(insect->GetWidth()) / 2;
    float halfH = static_cast<float>(insect->GetHeight()) / 2;
    // Halves stay fractional until the edges are truncated: a width of 51 at x 100 gives 74 and
    // 125, so 74 to 124 hit.
    int left = static_cast<int>(sprite.x - halfW), right = static_cast<int>(sprite.x + halfW);
    int top = static_cast<int>(sprite.y - halfH), bottom = static_cast<int>(sprite.y + halfH);
    if (x < left || x >= right || y < top || y >= bottom)
        return false;
    insect->Scare();
    return true;
}
