#include "minigames/MiniGameUtil.h"

#include "animation/CHighlight.h"
#include "engine/assets/TLayeredImage.h"
#include "scene/effects/EffectAnimation.h"
#include "scene/entities/CBaseEntity.h"
#include "scene/entities/CEntity.h"
#include "scene/entities/CVisual.h"
#include "scene/particles/CParticleGizmo.h"
#include "scene/effects/CScriptEffect.h"

void AdoptPuzzleEntity(CView& view, CEntity& entity, TXmlNode* element)
{
    entity.SetValue("pick", "false");
    if (element && entity.GetVisual())
        view.ApplyLayerLevel(*entity.GetVisual(), *element);
    view.AddEntity(&entity);
}

TTransientEntities::TTransientEntities() : before(TransientEntityMode) { TransientEntityMode = true; }

TTransientEntities::~TTransientEntities() { TransientEntityMode = before; }

bool HitLayer(TLayeredImage* picture, const std::string& layer, const TPoint& point)
{
    const TLayerItem* item = picture ? picture->FindLayer(layer) : nullptr;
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
    if (over != hovered && (mayLight || !over))
        glow.SetLit(over);
    hovered = over;
    return over;
}

bool FollowHoverAt(CHighlight& glow, bool& hovered, bool over, float hoverLevel)
{
    if (over && !hovered)
        glow.maxLevel = hoverLevel;
    return FollowHover(glow, hovered, over);
}

CScriptEffect* NewTextureSparkle(const std::string& file, CVisual& visual, bool waitForParticles)
{
    auto* effect = new CScriptEffect(file, "start");
    if (auto* source = SafeCast<CParticleGizmoTexture>(effect->GetHandle("part1.src")))
        if (const TTextureRef* picture = visual.GetEntityTexture())
            source->texture = *picture;
    const TVec2 at = visual.GetVector("entity.pos");
    SetVectorHandle(*effect->GetAnimator(), "part1.src.pos", at.x, at.y);
    SetVectorHandle(*effect->GetAnimator(), "part1.dest.pos", at.x, at.y);
    effect->waitForParticles = waitForParticles;
    return effect;
}
