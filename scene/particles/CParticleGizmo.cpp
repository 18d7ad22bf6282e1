/*
 * Supplies random points for a particle emitter: the factory picks a shape by type name, LoadXml
 * fills it from its element, and GetRandomPoint draws from the engine's generator. The circle,
 * rectangle and texture shapes add their offset to the pos handle at draw time, so moving pos
 * after loading shifts later points. The texture and sprite shapes work by rejection: draw a
 * pixel, test it, and after kMaxTries misses answer (−1, −1). Handles attached to a shape are its
 * own members, which is why destructors here let the children go first.
 */
#include "scene/particles/CParticleGizmo.h"

#include <algorithm>
#include <cmath>

#include "animation/CAnimator.h"
#include "animation/CSpriteAnimModel.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/data/NumberRead.h"
#include "engine/data/TXmlNode.h"
#include "engine/render/TTexture.h"
#include "engine/util/StringUtil.h"
#include "engine/util/TRandom.h"
#include "scene/particles/CParticle.h"
#include "scene/particles/CParticleSystem.h"

namespace {

// rand()/32767: a fraction from 0 to 1, both ends included.
float Unit() { return static_cast<float>(EngineRand()) / kRandMax; }

// The integer part of Unit() × n, held below n: a draw of exactly 1 would
// otherwise pick one past the end.
int UnitIndex(int n) { return std::min(TruncToInt(Unit() * static_cast<float>(n)), std::max(n - 1, 0)); }

} // namespace

CParticleGizmo::CParticleGizmo(const std::string& name_, CParticleSystem* system_)
    : CHandle(name_), pos("pos"), system(system_)
{
    pos.AttachTo(*this);
}

// Runs while pos still exists: members are destroyed after this body and before the CHandle
// destructor, which must not find pos among its children by then.
CParticleGizmo::~CParticleGizmo() { ForgetChildren(); }

float CParticleGizmo::Number(const TXmlNode& node, const char* key, SNumberRange range) const
{
    // Without a system the line carries the shape's name alone.
    const std::string shape = system ? system->GetName() + " " + name : name;
    return static_cast<float>(ReadNumber("particles", shape, key, node.GetAttribute(key), range));
}

void CParticleGizmo::LoadPos(const TXmlNode& node)
{
    pos.Set(TVec2(Number(node, "x", kCoordinateRange), Number(node, "y", kCoordinateRange)));
}

void CParticleGizmoPoint::LoadXml(TXmlNode& node) { LoadPos(node); }

CParticleGizmoCircle::CParticleGizmoCircle(const std::string& name_, CParticleSystem* system_)
    : CParticleGizmo(name_, system_), r("r")
{
    r.Set(1.0f);
    r.AttachTo(*this);
}

// The base destructor's own call comes too late for r, which is already destroyed when that one
// runs.
CParticleGizmoCircle::~CParticleGizmoCircle() { ForgetChildren(); }

void CParticleGizmoCircle::LoadXml(TXmlNode& node)
{
    LoadPos(node);
    r.Set(Number(node, "r", kSizeRange));
}

// Two separate radii scale the sine and the cosine, so the points are not spread evenly: they
// gather near the centre and the axes. Neither radius exceeds r, so the offset stays within the
// disc. With r = 10, theta = 1.57, rx = 4 and ry = 7 the offset is about (4, 0).
TVec2 CParticleGizmoCircle::GetRandomPoint()
{
    const TVec2 p = pos.Get();
    const float radius = r.Get();
    const float theta = Unit() * 3.14f * 2;
    const float rx = Unit() * radius;
    const float ry = Unit() * radius;
    return TVec2(p.x + std::sin(theta) * rx, p.y + std::cos(theta) * ry);
}

CParticleGizmoRect::CParticleGizmoRect(const std::string& name_, CParticleSystem* system_)
    : CParticleGizmo(name_, system_), topLeft("top_left"), bottomRight("bot_right")
{
    topLeft.AttachTo(*this);
    bottomRight.AttachTo(*this);
}

CParticleGizmoRect::~CParticleGizmoRect() { ForgetChildren(); }

void CParticleGizmoRect::LoadXml(TXmlNode& node)
{
    LoadPos(node);
    topLeft.Set(TVec2(Number(node, "left", kCoordinateRange), Number(node, "top", kCoordinateRange)));
    bottomRight.Set(TVec2(Number(node, "right", kCoordinateRange), Number(node, "bottom", kCoordinateRange)));
}

// The corners are offsets from pos, not canvas positions. The remainder gives fractions from 0 to
// 0.9999 in steps of 0.0001, so the right and bottom edges are approached but not reached. With
// left −50, right 50 and a remainder of 2500, x is pos.x − 25. Swapped corners work too, as the
// difference just turns negative.
TVec2 CParticleGizmoRect::GetRandomPoint()
{
    const TVec2 p = pos.Get(), tl = topLeft.Get(), br = bottomRight.Get();
    const float fx = static_cast<float>(EngineRand() % 10000) * 0.0001f;
    const float fy = static_cast<float>(EngineRand() % 10000) * 0.0001f;
    return TVec2(p.x + tl.x + fx * (br.x - tl.x), p.y + tl.y + fy * (br.y - tl.y));
}

CParticleGizmoTexture::CParticleGizmoTexture(const std::string& name_, CParticleSystem* system_, CAnimator* animator_)
    : CParticleGizmo(name_, system_), animator(animator_)
{
}

void CParticleGizmoTexture::LoadXml(TXmlNode& node)
{
    const std::string textureName = node.GetAttribute("texture");
    // Anything but exactly "true" takes the plain path, where the position is read even when no
    // texture is named.
    if (node.GetAttribute("batch") != "true") {
        LoadPos(node);
        if (!textureName.empty())
            texture.SetTexture(textureName);
        return;
    }
    // A sheet region placed on its layer: x and y are not used.
    TLayeredImage* image = animator ? animator->layeredImage : nullptr;
    if (textureName.empty() || !image)
        return;
    // Region and layer are looked up independently: a name with a region but no layer sets the
    // picture and leaves pos as it was.
    if (const TTextureRegion* region = image->FindRegion(textureName))
        texture.SetRegion(textureName, *region);
    if (const TLayerItem* layer = image->FindLayer(textureName)) {
        TPoint c = layer->GetCenter();
        pos.Set(TVec2(static_cast<float>(c.x), static_cast<float>(c.y)));
    }
}

// The opacity test uses sheet coordinates, hence rect.left and rect.top, while the answer uses the
// offset within the region. Halving in integers centres it: for a width of 64, rx runs from 0 to
// 63 and the offset from −32 to 31. For an empty rectangle UnitIndex gives 0, so the point tried
// is pos itself.
TVec2 CParticleGizmoTexture::GetRandomPoint()
{
    const TVec2 p = pos.Get();
    const TRect rect = texture.GetRect();
    const int w = rect.Width(), h = rect.Height();
    const TSafePointer<TTexture*> sheet = texture.GetTexture();
    for (int i = 0; i < kMaxTries; ++i) {
        const int rx = UnitIndex(w), ry = UnitIndex(h);
        // Get() right before the query: it selects the used part of a padded
        // picture. A texture that is missing or not loaded counts as opaque.
        TTexture* picture = sheet.Get();
        if (!picture || picture->IsOpaqueAt(static_cast<float>(rect.left + rx), static_cast<float>(rect.top + ry)))
            return TVec2(p.x + static_cast<float>(rx - w / 2), p.y + static_cast<float>(ry - h / 2));
    }
    return TVec2(-1, -1);
}

// The element's x and y are not read and the grid's points are returned without adding pos, so
// moving that handle does not move this shape's points.
void CParticleGizmoExtImage::LoadXml(TXmlNode& node) { grid.LoadPoints(node.GetAttribute("file")); }

CParticleGizmoLightFly::CParticleGizmoLightFly(const std::string& name_, CParticleSystem* system_,
                                               CAnimator* animator_)
    : CParticleGizmo(name_, system_), animator(animator_)
{
}

void CParticleGizmoLightFly::LoadXml(TXmlNode& node)
{
    minAlpha = ReadWhole("particles", "light fly", node, "min_alpha", kByteRange);
    // A reload replaces the list instead of adding to it.
    sprites.clear();
    TXmlNode* sub = nullptr;
    while (node.NextChild(&sub)) {
        if (!sub->IsName("SUB") || !animator)
            continue;
        // Ids that give no sprite model are left out. An id listed twice is entered twice, which
        // doubles its chance in the draw.
        if (CSpriteAnimModel* model = SafeCast<CSpriteAnimModel>(animator->GetModel(sub->GetAttribute("id"))))
            sprites.emplace_back(model);
    }
}

// Picks one model, then tries points on that model alone: if it is gone or shows no pixel passing
// minAlpha, the call fails without turning to another entry. The pointer handed back is non-null
// exactly when a point was found.
TVec2 CParticleGizmoLightFly::RandomPointOn(CSpriteAnimModel*& chosen)
{
    chosen = nullptr;
    const int count = static_cast<int>(sprites.size());
    if (count == 0)
        return TVec2(-1, -1);
    // A draw of exactly 1 reaches the count and takes the first entry.
    int index = TruncToInt(Unit() * static_cast<float>(count));
    if (index >= count)
        index = 0;
    auto* model = SafeCast<CSpriteAnimModel>(sprites[static_cast<size_t>(index)].GetRaw());
    if (!model)
        return TVec2(-1, -1);
    const int width = model->GetWidth(), height = model->GetHeight();
    const TVec2 at = model->pos.Get();
    for (int i = 0; i < kMaxTries; ++i) {
        // The box is centred on the model's position: width 100 at x = 300 gives 250 to 350. The
        // test takes whole pixels, but the returned point keeps its fraction.
        const float x = Unit() * static_cast<float>(width) + at.x - static_cast<float>(width / 2);
        const float y = Unit() * static_cast<float>(height) + at.y - static_cast<float>(height / 2);
        if (model->TestAlpha(TPoint(TruncToInt(x), TruncToInt(y)), minAlpha)) {
            chosen = model;
            return TVec2(x, y);
        }
    }
    return TVec2(-1, -1);
}

TVec2 CParticleGizmoLightFly::GetRandomPoint()
{
    CSpriteAnimModel* chosen = nullptr;
    return RandomPointOn(chosen);
}

TVec2 CParticleGizmoLightFly::RandomLightPoint(CParticleLight& particle)
{
    CSpriteAnimModel* chosen = nullptr;
    TVec2 point = RandomPointOn(chosen);
    // Set on failure too: the particle then gets null rather than keeping an earlier source.
    particle.SetSource(chosen);
    return point;
}

std::unique_ptr<CParticleGizmo> MakeParticleGizmo(const std::string& type, bool source, CParticleSystem* system)
{
    const std::string name = source ? "src" : "dest";
    CAnimator* animator = system ? system->GetOwner() : nullptr;
    if (type == "circle")
        return std::make_unique<CParticleGizmoCircle>(name, system);
    if (type == "point")
        return std::make_unique<CParticleGizmoPoint>(name, system);
    if (type == "rect")
        return std::make_unique<CParticleGizmoRect>(name, system);
    if (type == "image")
        return std::make_unique<CParticleGizmoTexture>(name, system, animator);
    // The order matters: types above this line serve both ends, those below it only a source, so a
    // new type's place decides whether a DEST element may use it.
    if (!source)
        return nullptr;
    if (type == "extended_img")
        return std::make_unique<CParticleGizmoExtImage>(name, system);
    if (type == "light_source")
        return std::make_unique<CParticleGizmoLightFly>(name, system, animator);
    return nullptr;
}
