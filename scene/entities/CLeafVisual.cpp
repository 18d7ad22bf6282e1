/*
 * Sets up falling leaves over one layer of a scene. MakeLeafEntity cuts the layer into a source
 * and a target strip, and the visual loads the leaf effect, writes the strips' corners into its
 * handles and then lets the element's attributes override picture, count, size and speed. The
 * entity around it adds only its kind and its inactive state.
 */
#include "scene/entities/CLeafVisual.h"

#include <cmath>

#include "engine/assets/TLayeredImage.h"
#include "engine/data/NumberRead.h"
#include "engine/data/TXmlNode.h"
#include "engine/render/TTexture.h"
#include "engine/util/StringUtil.h"
#include "scene/particles/CParticleEmitter.h"
#include "scene/particles/CParticleParams.h"
#include "scene/particles/CParticleSystem.h"

namespace {
// A path without a handle, or with one of another type, is passed over silently, and that corner
// keeps its former value.
void SetCorner(CAnimator& animator, const char* path, int x, int y)
{
    if (auto* handle = SafeCast<CVectorHandle>(animator.GetHandle(path)))
        handle->Set(TVec2(static_cast<float>(x), static_cast<float>(y)));
}

// The optional attributes of the element applied to the particle system.
void ApplyLeafAttributes(CAnimator& animator, CParticleSystem& leafs, TXmlNode& element)
{
    const std::string texture = element.GetAttribute("texture");
    if (!texture.empty()) {
        // The flip setting belongs to the geometry that SetGeometry replaces, so it is read first
        // and carried over to the new one.
        const bool flip = leafs.GetGeometry() && leafs.GetGeometry()->randomFlip;
        leafs.SetGeometry(std::make_unique<CParticleGeometrySprite>(texture, flip));
    }
    const std::string id = element.GetAttribute("id");
    auto number = [&](const char* key, SNumberRange range) {
        return static_cast<float>(ReadNumber("leaves", id, key, element.GetAttribute(key), range));
    };
    // An empty attribute leaves the effect's own value in force; "12.7" sets an emission of 12.
    if (!element.GetAttribute("count").empty())
        if (auto* emission = SafeCast<CFloatHandle>(animator.GetHandle("leafs.emission")))
            emission->Set(std::trunc(number("count", {0, CParticleSystem::kMaxLiveParticles})));
    // Size and speed belong to the emitter's parameters; without them the picture and count set
    // above still hold.
    CParticleParams* params = leafs.GetEmitter() ? leafs.GetEmitter()->GetParams() : nullptr;
    if (!params)
        return;
    if (!element.GetAttribute("scale").empty())
        params->sizeCurve.SetEnds(number("scale", kSizeRange));
    if (!element.GetAttribute("vel").empty())
        params->speed = SSpread(number("vel", kSpeedRange), 0);
}
} // namespace

CLeafVisual::CLeafVisual(TXmlNode& element, const TRect& source, const TRect& target)
{
    NewAnimator();
    // The load comes first: the corner handles and the "leafs" model are looked up by name in what
    // it brings.
    animator->Load("effects/leafs.xml", false);
    SetCorner(*animator, "leafs.src.top_left", source.left, source.top);
    SetCorner(*animator, "leafs.src.bot_right", source.right, source.bottom);
    SetCorner(*animator, "leafs.dest.top_left", target.left, target.top);
    SetCorner(*animator, "leafs.dest.bot_right", target.right, target.bottom);
    if (auto* leafs = SafeCast<CParticleSystem>(animator->GetModel("leafs")))
        ApplyLeafAttributes(*animator, *leafs, element);
}

CLeafEntity::CLeafEntity(TXmlNode& element, IView* owner, CVisual* visual) : CEntity(element, owner, visual)
{
    kind = "LEAFS";
    active = false;
}

void LeafBands(const TLayerItem& layer, TRect& top, TRect& bottom)
{
    // The band comes from the width, not the height. A layer 805 wide from y 100 to 700 has a band
    // of 80.5, so the strips run from 100 to 180 and from 619 to 700.
    const double band = 0.1 * (layer.right - layer.left);
    top = TRect(layer.left, layer.top, layer.right, static_cast<int>(layer.top + band));
    bottom = TRect(layer.left, static_cast<int>(layer.bottom - band), layer.right, layer.bottom);
}

CEntity* MakeLeafEntity(TXmlNode& element, IView* view, const TLayerItem& layer)
{
    TRect source, target;
    LeafBands(layer, source, target);
    auto* visual = new CLeafVisual(element, source, target);
    visual->level = layer.index;
    auto* entity = new CLeafEntity(element, view, visual);
    entity->SetValue("pick", "false");
    return entity;
}
