/*
 * Runs an object's hover glow. The entity owns the highlight and lends it to its visual; "active"
 * decides whether OnHover may switch it, and Update moves it on in time. The flag lit remembers
 * the last state sent, so SetLit is called only on a change.
 */
#include "scene/entities/CLightEntity.h"

#include "animation/CHighlight.h"
#include "engine/util/EventLog.h"
#include "scene/effects/CStarHint.h"
#include "scene/entities/CVisual.h"

namespace {
constexpr float kGlowLevel = 0.5f;
constexpr float kGlowFade = 0.5f;
} // namespace

// While the base constructor runs, virtual calls do not reach this class's SetValue, and isActive
// gets its default only afterwards.
CLightEntity::CLightEntity(TXmlNode& element, IView* owner_, CVisual* visual_)
    : CEntity(element, owner_, visual_), highlight(std::make_unique<CHighlight>(kGlowLevel, kGlowFade, kGlowFade))
{
    kind = "ENLIGHT";
    // The element's "active" was read before the light existed.
    isActive = CEntity::GetValue("active") == "true";
    AttachHighlight();
}

CLightEntity::~CLightEntity()
{
    // The sprite holds a weak pointer to the glow; it goes first.
    highlight.reset();
}

void CLightEntity::AttachHighlight()
{
    if (visual)
        visual->AttachHighlight(highlight.get());
}

void CLightEntity::SetValue(const std::string& key, const std::string& value)
{
    CEntity::SetValue(key, value);
    if (key != "active")
        return;
    isActive = value == "true";
    // The glow is put out here because OnHover returns early for an inactive light and would leave
    // it burning.
    if (value == "false" && lit && highlight) {
        lit = false;
        highlight->SetLit(false);
    }
}

bool CLightEntity::OnHover(int, int, int x, int y)
{
    // The hit test runs before the check of isActive, so an inactive light still reports the mouse
    // over it.
    hover = HitTest(TPoint(x, y));
    if (!isActive || !highlight)
        return hover;
    if (hover && !lit) {
        lit = true;
        highlight->SetLit(true);
    } else if (!hover && lit) {
        lit = false;
        highlight->SetLit(false);
    }
    return hover;
}

bool CLightEntity::CallScript(const std::string& name, const std::string& first, const std::string& second)
{
    const bool answer = CEntity::CallScript(name, first, second);
    if (answer && !LastApplyTarget.empty()) {
        AddEffect(new CStarMark(this));
        LogEvent("effect", "shine mark on %s", id.c_str());
    }
    return answer;
}

void CLightEntity::Update(float dt)
{
    CEntity::Update(dt);
    if (highlight)
        highlight->Update(dt);
}
