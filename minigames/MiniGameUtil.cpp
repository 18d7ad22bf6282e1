/*
 * Shared helpers of the puzzle views: entity adoption, layer hit tests, hover glows, a sparkle
 * effect and number readers. The readers end in those of engine/data/NumberRead.h, adding the
 * words "puzzle view", the view's name and a label for the value. Hover state stays with the
 * caller, who passes the same flag on each call.
 */
#include "minigames/MiniGameUtil.h"

#include "animation/CHighlight.h"
#include "engine/assets/TLayeredImage.h"
#include "scene/effects/EffectAnimation.h"
#include "scene/entities/CBaseEntity.h"
#include "scene/entities/CEntity.h"
#include "scene/entities/CVisual.h"
#include "scene/particles/CParticleGizmo.h"
#include "scene/effects/CScriptEffect.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"

#include <algorithm>
#include <cmath>

void AdoptPuzzleEntity(CView& view, CEntity& entity, TXmlNode* element)
{
    entity.SetValue("pick", "false");
    // An entity without an element or a visual skips the level rule but still joins the view.
    if (element && entity.GetVisual())
        view.ApplyLayerLevel(*entity.GetVisual(), *element);
    view.AddEntity(&entity);
}

// Guards may nest: an inner one saves true and puts true back, so the mode ends with the
// outermost.
TTransientEntities::TTransientEntities() : before(TransientEntityMode) { TransientEntityMode = true; }

TTransientEntities::~TTransientEntities() { TransientEntityMode = before; }

bool HitLayer(TLayeredImage* picture, const std::string& layer, const TPoint& point)
{
    const TLayerItem* item = picture ? picture->FindLayer(layer) : nullptr;
    // A layer from left 10 to right 20 takes x = 10 but not x = 20, so two layers sharing an edge
    // never both claim a point.
    return item && point.x >= item->left && point.x < item->right && point.y >= item->top && point.y < item->bottom;
}

std::optional<TPoint> LayerCentre(TLayeredImage* picture, const std::string& layer)
{
    const TLayerItem* item = picture ? picture->FindLayer(layer) : nullptr;
    if (!item)
        return std::nullopt;
    return item->GetCenter();
}

bool FollowHover(CHighlight& glow, bool& hovered, bool over, bool mayLight)
{
    // Leaving passes whatever mayLight says, so a lit glow still goes out. A piece entered while
    // mayLight is false counts as hovered, and lights only after the mouse has left and come back.
    if (over != hovered && (mayLight || !over))
        glow.SetLit(over);
    hovered = over;
    return over;
}

bool FollowHoverAt(CHighlight& glow, bool& hovered, bool over, float hoverLevel)
{
    // Must precede FollowHover, which updates hovered. The level stays raised after the mouse
    // leaves.
    if (over && !hovered)
        glow.maxLevel = hoverLevel;
    return FollowHover(glow, hovered, over);
}

CScriptEffect* NewTextureSparkle(const std::string& file, CVisual& visual, bool waitForParticles)
{
    auto* effect = new CScriptEffect(file, "start");
    // Without such a source or a texture, the effect keeps its own picture.
    if (auto* source = SafeCast<CParticleGizmoTexture>(effect->GetHandle("part1.src")))
        if (const TTextureRef* picture = visual.GetEntityTexture())
            source->texture = *picture;
    // Read once: the sparks do not follow a visual that moves later.
    const TVec2 at = visual.GetVector("entity.pos");
    SetVectorHandle(*effect->GetAnimator(), "part1.src.pos", at.x, at.y);
    SetVectorHandle(*effect->GetAnimator(), "part1.dest.pos", at.x, at.y);
    effect->waitForParticles = waitForParticles;
    return effect;
}

namespace {
std::string OwnerName(CBaseEntity& entity)
{
    const IView* view = entity.GetOwner();
    return view ? view->GetName() : std::string();
}

constexpr const char* kPuzzleView = "puzzle view";
} // namespace

double ReadNumber(const std::string& view, const std::string& attribute, const std::string& text,
                  SNumberRange range)
{
    // The extra first argument selects the engine's overload, so this does not call itself.
    return ReadNumber(kPuzzleView, view, attribute, text, range);
}

int ReadWhole(const std::string& view, const std::string& attribute, const std::string& text, SNumberRange range)
{
    return ReadWhole(kPuzzleView, view, attribute, text, range);
}

double ReadPositive(const std::string& view, const std::string& attribute, const std::string& text,
                    SNumberRange range, double fallback)
{
    return ReadPositive(kPuzzleView, view, attribute, text, range, fallback);
}

double ReadNumber(const IView& view, const TXmlNode& element, const char* attribute, SNumberRange range)
{
    return ReadNumber(kPuzzleView, view.GetName(), element, attribute, range);
}

int ReadWhole(const IView& view, const TXmlNode& element, const char* attribute, SNumberRange range)
{
    return ReadWhole(kPuzzleView, view.GetName(), element, attribute, range);
}

double ReadNumber(CBaseEntity& entity, const char* key, SNumberRange range)
{
    return ReadNumber(OwnerName(entity), NamedAttribute(entity.GetId(), key), entity.GetValue(key), range);
}

int ReadWhole(CBaseEntity& entity, const char* key, SNumberRange range)
{
    // The range applies to the number before its fraction is dropped: 2.9 gives 2.
    return TruncToInt(ReadNumber(entity, key, range));
}

double ReadPositive(CBaseEntity& entity, const char* key, SNumberRange range, double fallback)
{
    return ReadPositive(OwnerName(entity), NamedAttribute(entity.GetId(), key), entity.GetValue(key), range, fallback);
}

double ReadNumber(const IView& view, const char* key, SNumberRange range)
{
    return ReadNumber(view.GetName(), key, view.GetValue(key), range);
}

int ReadWhole(const IView& view, const char* key, SNumberRange range)
{
    // Truncates after the range, as for an entity's value.
    return TruncToInt(ReadNumber(view, key, range));
}
