/*
 * Keeps the picture, position and numbers of a scene object as named attributes in three maps, and
 * copies each change to the animator handle of the same name. Because the maps outlive the
 * animator, a load builds a new animator, restores the position and then pushes the stored
 * attributes into it. The box, pixel and alpha tests work from the cached pointers into those
 * maps, while the sprite test asks the animator's own model. Saving writes the maps and any kept
 * animator element, not the live state of the handles, so animated values reach a save only after
 * they are pulled back.
 */
#include "scene/entities/CVisual.h"

#include "animation/CSpriteAnimModel.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/data/TXmlNode.h"
#include "engine/render/TSprite.h"
#include "engine/render/TTexture.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "engine/util/TMath.h"
#include "scene/particles/CParticleGizmo.h"

namespace {
// Saved floats: five decimals in a field of eight.
std::string SavedFloat(float v) { return Format("%8.5f", static_cast<double>(v)); }

// Writes a copy of source (attributes, then child elements, recursively) as a new child of parent.
void AppendElementCopy(TXmlNode& parent, TXmlNode& source)
{
    TXmlNode* copy = parent.AddChild(source.GetName());
    if (!copy)
        return;
    std::string key, value;
    // The source is read through cursors, so both are rewound first: the same kept element is
    // copied again at each save.
    source.ResetAttributes();
    while (source.NextAttribute(key, value))
        copy->AddAttribute(key, value);
    source.RestartChildren();
    TXmlNode* child = nullptr;
    while (source.NextChild(&child))
        AppendElementCopy(*copy, *child);
    copy->Flush();
}
} // namespace

CVisual::CVisual() = default;

// Defined here because destroying keptAnimator needs the complete TXmlNode type, which the header
// only declares.
CVisual::~CVisual() = default;

// ---- attributes ----

void CVisual::ApplyFloat(const std::string& name, float value)
{
    if (CFloatHandle* h = SafeCast<CFloatHandle>(GetHandle(name)))
        h->Set(value);
}

void CVisual::ApplyVector(const std::string& name, const TVec2& value)
{
    if (CVectorHandle* h = SafeCast<CVectorHandle>(GetHandle(name)))
        h->Set(value);
}

// A null ref clears the sheet of a sprite model, but a particle shape keeps the texture it had.
void CVisual::ApplyTexture(const std::string& name, const TTextureRef* ref)
{
    // A picture-shaped particle source emits from the picture's opaque pixels.
    if (auto* shape = SafeCast<CParticleGizmoTexture>(GetHandle(name))) {
        if (ref)
            shape->texture = *ref;
        return;
    }
    CSpriteAnimModel* sprite = SafeCast<CSpriteAnimModel>(GetHandle(name));
    if (!sprite)
        return;
    if (!ref) {
        sprite->SetTexture(TSafePointer<TTexture*>());
        return;
    }
    sprite->SetTexture(ref->GetTexture());
    TRect r = ref->GetRect();
    sprite->SetSourceRect(r.left, r.top, r.right, r.bottom);
}

void CVisual::SetFloat(const std::string& name, float value)
{
    floats[name] = value;
    ApplyFloat(name, value);
}

void CVisual::SetVector(const std::string& name, float x, float y)
{
    // Assigning to an existing name reuses its map node, so the cached pointers stay good and see
    // the new value without being set again.
    auto [it, created] = vectors.insert_or_assign(name, TVec2(x, y));
    if (created) {
        if (name == "size")
            size = &it->second;
        // The first attribute whose name contains "center" becomes the centre for good; a later
        // one with another such name is stored but does not replace it.
        if (!centre && name.find("center") != std::string::npos)
            centre = &it->second;
    }
    // Both names describe the position, and the one written last is the one the cached pointer
    // follows.
    if (name == "entity.pos" || name == "pos.h")
        pos = &it->second;
    ApplyVector(name, it->second);
}

float CVisual::GetFloat(const std::string& name) const
{
    // Looks up with find, not the index operator, so that asking for an unknown name does not
    // create an attribute that would then be saved. HasAttribute tells a stored 0 from a missing
    // one.
    auto it = floats.find(name);
    return it == floats.end() ? 0.0f : it->second;
}

TVec2 CVisual::GetVector(const std::string& name) const
{
    auto it = vectors.find(name);
    return it == vectors.end() ? TVec2() : it->second;
}

bool CVisual::HasAttribute(const std::string& name) const
{
    return vectors.count(name) || floats.count(name) || textures.count(name);
}

void CVisual::StoreTexture(const std::string& name, const TTextureRef* ref)
{
    textures.erase(name);
    TTextureRef* stored = nullptr;
    if (ref)
        stored = &textures.emplace(name, *ref).first->second;
    // The cached pointer must follow each change, since the erase above has destroyed the entry it
    // pointed to. Removing the texture leaves "size" as it was; a region spanning 10 to 74 across
    // gives a width of 64.
    if (name == "entity") {
        entityTexture = stored;
        if (stored) {
            TRect r = stored->GetRect();
            SetVector("size", static_cast<float>(r.Width()), static_cast<float>(r.Height()));
        }
    }
    ApplyTexture(name, stored);
}

void CVisual::SetTextureRegion(const TTextureRegion* region, const std::string& refName, const std::string& name)
{
    if (!region) {
        StoreTexture(name, nullptr);
        return;
    }
    TTextureRef ref(refName, *region);
    StoreTexture(name, &ref);
}

void CVisual::SetTexture(const std::string& name, const TTextureRef& ref) { StoreTexture(name, &ref); }

void CVisual::SetTextureByName(const std::string& textureName, const std::string& name)
{
    TTextureRef ref(textureName);
    StoreTexture(name, &ref);
}

const TTextureRef* CVisual::GetTextureAttribute(const std::string& name) const
{
    auto it = textures.find(name);
    return it == textures.end() ? nullptr : &it->second;
}

// Ignores the centre attribute, unlike the box of the hit tests. With position 10 and size 25 the
// bounds run from -2 (from -2.5) to 22 (from 22.5).
TRect CVisual::GetBounds() const
{
    TVec2 p = pos ? *pos : TVec2();
    TVec2 s = size ? *size : TVec2();
    return {TruncToInt(p.x - s.x / 2), TruncToInt(p.y - s.y / 2), TruncToInt(p.x + s.x / 2),
            TruncToInt(p.y + s.y / 2)};
}

// Writes into the map entries directly, so the cached position, size and centre change too, and
// nothing is sent back to the handles. Textures are not pulled.
void CVisual::PullAttributes(const std::string& name)
{
    for (auto& [key, value] : floats)
        if (name.empty() || key == name)
            if (CFloatHandle* h = SafeCast<CFloatHandle>(GetHandle(key)))
                value = h->Get();
    for (auto& [key, value] : vectors)
        if (name.empty() || key == name)
            if (CVectorHandle* h = SafeCast<CVectorHandle>(GetHandle(key)))
                value = h->Get();
}

void CVisual::PushAttributes(const std::string& name)
{
    for (const auto& [key, value] : floats)
        if (name.empty() || key == name)
            ApplyFloat(key, value);
    for (const auto& [key, value] : vectors)
        if (name.empty() || key == name)
            ApplyVector(key, value);
    for (const auto& [key, value] : textures)
        if (name.empty() || key == name)
            ApplyTexture(key, &value);
    Update(0.001f);
}

// ---- position ----

TPoint CVisual::GetPos()
{
    // Without an animator the result is the default point, even when a position attribute is
    // stored.
    if (!animator)
        return {};
    TVec2 p;
    // The live handle comes first, so a position moved by an animation is reported rather than the
    // stored attribute.
    if (CVectorHandle* h = SafeCast<CVectorHandle>(animator->GetHandle("pos.h")))
        p = h->Get();
    else
        p = animator->GetVector("entity.pos");
    return {TruncToInt(p.x), TruncToInt(p.y)};
}

void CVisual::SetPos(int x, int y)
{
    // Both names are written so that they agree; the second write leaves the cached position on
    // "entity.pos".
    SetVector("pos.h", static_cast<float>(x), static_cast<float>(y));
    SetVector("entity.pos", static_cast<float>(x), static_cast<float>(y));
    if (animator) {
        // A step of 0 lets models and animations take up the new position without any animation
        // time passing.
        animator->UpdateModels(0);
        animator->UpdateAnimations(0);
    }
}

// ---- animators ----

void CVisual::NewAnimator()
{
    // Destroys the old animator with its models, so a highlight attached to the old sprite has to
    // be attached again. The picture is handed over only here: a later SetLayers does not reach an
    // existing animator.
    animator = std::make_unique<CAnimator>();
    animator->layeredImage = picture;
}

void CVisual::LoadAnimator(const std::string& path)
{
    std::string file = path, animation;
    // "door.xml!open" loads door.xml and starts "open"; "door.xml!" leaves the animation unset;
    // plain "door.xml" asks for an animation named "door.xml".
    SplitAnimatorPath(file, animation);
    NewAnimator();
    // A missing file leaves an empty animator; the description loader has said so.
    animator->Load(file, false);
    if (!animation.empty())
        animator->SetAnimation(animation);
    // Restores the old position under "pos.h" even if only "entity.pos" was ever set. It must come
    // before the push, which then sends it along with the other attributes.
    if (pos) {
        TVec2 at = *pos;
        SetVector("pos.h", at.x, at.y);
    }
    PushAttributes("");
}

void CVisual::LoadAnimatorNode(TXmlNode& element)
{
    NewAnimator();
    animator->LoadXml(element, false);
    if (pos) {
        TVec2 at = *pos;
        SetVector("pos.h", at.x, at.y);
    }
    PushAttributes("");
    auto copy = std::make_unique<TXmlNode>();
    copy->Assign(element);
    keptAnimator = std::move(copy);
}

void CVisual::ResetAnimator()
{
    NewAnimator();
    animator->AddModelBack(new CSpriteAnimModel(animator.get(), "entity", true, false));
}

// ---- hit tests ----

bool CVisual::GetBox(TRect& box) const
{
    if (!pos)
        return false;
    // Without a "size" the box is empty: nothing was ever shown to be hit.
    TVec2 s = size ? *size : TVec2();
    // The centre is the offset of the position inside the box. With position (100, 100), size (40,
    // 20) and centre (10, 5) the box is 90, 95, 130, 115; without a centre it is 80, 90, 120, 110.
    if (centre) {
        box = {TruncToInt(pos->x - centre->x), TruncToInt(pos->y - centre->y), TruncToInt(pos->x + (s.x - centre->x)),
               TruncToInt(pos->y + (s.y - centre->y))};
    } else {
        box = {TruncToInt(pos->x - s.x * 0.5f), TruncToInt(pos->y - s.y * 0.5f), TruncToInt(pos->x + s.x * 0.5f),
               TruncToInt(pos->y + s.y * 0.5f)};
    }
    return true;
}

namespace {
// Left and top edges inside, right and bottom edges outside.
bool Inside(const TRect& b, const TPoint& p) { return b.left <= p.x && p.x < b.right && b.top <= p.y && p.y < b.bottom; }
} // namespace

bool CVisual::HitTestBox(const TPoint& point)
{
    TRect box;
    return GetBox(box) && Inside(box, point);
}

// Callers must have checked entityTexture first. The mapping is one to one, without scaling: with
// the box at 80 and the region at 200, a point at 85 reads texel 205.
TTexture* CVisual::TexelUnder(const TPoint& point, const TRect& box, float& u, float& v) const
{
    TRect r = entityTexture->GetRect();
    // In 64 bits: a box far off the canvas must not overflow the texel arithmetic.
    u = static_cast<float>(static_cast<int64_t>(point.x) - box.left + r.left);
    v = static_cast<float>(static_cast<int64_t>(point.y) - box.top + r.top);
    return entityTexture->GetTexture().Get();
}

bool CVisual::HitTestPixel(const TPoint& point)
{
    TRect box;
    if (!GetBox(box) || !Inside(box, point))
        return false;
    // Without an entity texture there are no pixels to ask, so the whole box counts as hit.
    if (!entityTexture)
        return true;
    float u, v;
    TTexture* texture = TexelUnder(point, box, u, v);
    return !texture || texture->IsOpaqueAt(u, v);
}

bool CVisual::HitTestAlpha(const TPoint& point, int minAlpha)
{
    TRect box;
    if (!GetBox(box) || !Inside(box, point))
        return false;
    if (!entityTexture)
        return true;
    float u, v;
    // The comparison is strict, so a missing sheet is hit for a minAlpha of 0 but not for 1,
    // whereas the pixel test hits it regardless.
    TTexture* texture = TexelUnder(point, box, u, v);
    // A sheet that is not there reads as alpha 1, as a texture that is not loaded does.
    return minAlpha < (texture ? texture->GetAlphaAt(u, v) : 1);
}

bool CVisual::AttachHighlight(CHighlight* glow)
{
    auto* sprite = animator && glow ? SafeCast<CSpriteAnimModel>(animator->GetModel("entity")) : nullptr;
    if (sprite)
        sprite->SetHighlight(glow);
    return sprite;
}

bool CVisual::HitTestSprite(const TPoint& point)
{
    // The model is kept between calls: a puzzle tests every piece on every mouse move.
    auto* sprite = animator ? SafeCast<CSpriteAnimModel>(spriteLookup.Find(*animator, "entity")) : nullptr;
    return sprite && sprite->HitTest(point, false);
}

// ---- saving ----

void CVisual::Save(TXmlNode& element)
{
    for (const auto& [name, value] : floats) {
        TXmlNode* a = element.AddChild("ATTR");
        if (!a)
            return;
        a->AddAttribute("model", name);
        a->AddAttribute("type", "float");
        // The field is padded on the left, so 1.5 is written with a leading space and 12.5 fills
        // all eight places.
        a->AddAttribute("val", SavedFloat(value));
    }
    for (const auto& [name, value] : vectors) {
        TXmlNode* a = element.AddChild("ATTR");
        if (!a)
            return;
        a->AddAttribute("model", name);
        a->AddAttribute("type", "vector");
        a->AddAttribute("x", SavedFloat(value.x));
        a->AddAttribute("y", SavedFloat(value.y));
    }
    for (const auto& [name, ref] : textures) {
        TXmlNode* a = element.AddChild("ATTR");
        if (!a)
            return;
        a->AddAttribute("model", name);
        a->AddAttribute("type", "texture");
        // Only the recorded name is written, not the region's rectangle.
        a->AddAttribute("texture", ref.GetName());
    }
    if (keptAnimator)
        AppendElementCopy(element, *keptAnimator);
    element.AddIntAttribute("level", level);
    element.AddIntAttribute("sub_level", subLevel);
    element.Flush();
}

// ---- free functions ----

void SplitAnimatorPath(std::string& path, std::string& animation)
{
    size_t bang = path.find('!');
    if (bang == std::string::npos) {
        animation = path;
        return;
    }
    // The animation must be taken before the path is cut, because substr would throw once the text
    // ends at the mark. In "a!b!c" the animation is "b!c".
    animation = path.substr(bang + 1);
    path.resize(bang);
}

void BindVisualToLayer(const std::string& refName, const std::string& layer, TLayeredImage* picture,
                       CVisual* visual)
{
    if (!visual)
        return;
    const TTextureRegion* region = picture ? picture->FindRegion(layer) : nullptr;
    if (!region) {
        LogErrorOnce("visual: the picture has no region %s", layer.c_str());
        return;
    }
    visual->SetTextureRegion(region, refName, "entity");
    // A region without a layer item still shows its texture, but the position and level stay as
    // they were.
    if (const TLayerItem* item = picture->FindLayer(layer)) {
        TPoint c = item->GetCenter();
        visual->SetPos(c.x, c.y);
        visual->level = item->index;
    }
}
