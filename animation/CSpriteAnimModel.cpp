/*
 * Connects animated handles (position, centre, scale, angle, transparency) to a sprite that does
 * the drawing. The loaders fill the handles and choose the picture, either from the owner's
 * layered picture or by texture name. Update then copies to the sprite only what differs, with
 * ReadHandles sparing the handle reads while their versions stand still. Render draws the sprite
 * and then an attached glow, which shares the sprite's vertex buffer. The derived line sprite sets
 * its handles first and lets the base Update carry them over.
 */
#include "animation/CSpriteAnimModel.h"

#include <algorithm>
#include <cmath>

#include "animation/AngleMath.h"
#include "animation/AnimatorFormat.h"
#include "animation/CAnimator.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/data/NumberRead.h"
#include "engine/data/SBinary.h"
#include "engine/data/TXmlNode.h"
#include "engine/render/TRender.h"
#include "engine/render/TSprite.h"
#include "engine/render/TTexture.h"
#include "engine/util/StringUtil.h"

namespace {
// The order of a sprite's quad vertices.
constexpr int kQuadBottomLeft = 0;
constexpr int kQuadTopLeft = 1;
} // namespace

// With createSprite false the sprite stays null, and the derived class must supply one before
// loading, updating or drawing, since those paths use it unchecked. CSkyLayerModel does so in its
// constructor.
CSpriteAnimModel::CSpriteAnimModel(CAnimator* owner_, const std::string& name_, bool createSprite, bool pixelSnap)
    : CSpriteTransformModel(owner_, name_)
{
    if (createSprite) {
        sprite = std::make_unique<TSprite>();
        if (pixelSnap)
            sprite->EnablePixelSnap();
    }
}

CSpriteAnimModel::~CSpriteAnimModel()
{
    // A glow that outlives this model must not draw from the sprite's buffer.
    if (CHighlight* h = highlight.GetRaw(); h && sprite)
        h->RemoveGeometry(sprite->vertexBuffer.get());
}

// Position and layer index are taken over even when the placement has no region; the texture
// changes only when the placement asks for it.
void ApplyLayer(const TLayerItem& item, CSpriteAnimModel& model)
{
    CAnimator* owner = model.GetOwner();
    SLayerPlacement place = PlaceOnLayer(owner ? owner->layeredImage : nullptr, item);
    if (place.region) {
        if (place.takeTexture)
            model.SetTexture(place.region->texture);
        model.SetSourceRect(place.region->left, place.region->top, place.region->right, place.region->bottom);
    }
    model.pos.Set(place.position);
    model.layerIndex = place.layerIndex;
}

void CSpriteAnimModel::LoadXml(TXmlNode& node)
{
    CSpriteTransformModel::LoadXml(node);
    if (node.GetAttribute("rend_type") == "add")
        sprite->SetBlendMode(1);
    std::string texture = node.GetAttribute("texture");
    if (!texture.empty()) {
        // The name is tried as a layer of the owner's picture first and loaded as a texture only
        // when no such layer exists.
        TLayerItem* layer = owner && owner->layeredImage ? owner->layeredImage->FindLayer(texture) : nullptr;
        if (layer)
            ApplyLayer(*layer, *this);
        else
            SetTexture(texture);
        // "cent_x" decides for both: "cent_y" given alone is ignored.
        std::string cx = node.GetAttribute("cent_x");
        if (!cx.empty())
            SetCenter(static_cast<float>(ReadWhole("model", name, node, "cent_x", kCoordinateRange)),
                      static_cast<float>(ReadWhole("model", name, node, "cent_y", kCoordinateRange)));
    }
    if (node.GetAttribute("twice") == "true")
        twice = true;
    bool flipX = node.GetAttribute("hor_flip") == "true";
    bool flipY = node.GetAttribute("vert_flip") == "true";
    if (flipX || flipY)
        sprite->SetFlip(flipX, flipY);
    // Brings the sprite in line with the loaded handles. The call is virtual, so a derived Update
    // runs here before its own LoadXml has read its attributes and must cope with defaults, as
    // CSkyCloudModel does with pictureWidth still at -1.
    Update(0);
}

void CSpriteAnimModel::LoadBinary(SBinary& in)
{
    std::string texture;
    ban::ReadOptString(in, texture);
    float v = 0;
    if (ban::ReadOptFloat(in, v))
        pos.SetX(v);
    if (ban::ReadOptFloat(in, v))
        pos.SetY(v);
    if (ban::ReadOptFloat(in, v))
        scale.Set(v);
    if (ban::ReadOptFloat(in, v))
        angle.Set(v);
    if (ban::ReadOptFloat(in, v))
        trans.Set(v);
    // The byte is read and dropped to keep the stream in step for the fields after it.
    in.Read<uint8_t>();
    int16_t cx = 0, cy = 0;
    bool hasCx = ban::ReadOptShort(in, cx);
    bool hasCy = ban::ReadOptShort(in, cy);
    // A failed read leaves the picture and pivot alone, but handle values read so far are already
    // set.
    if (in.Failed())
        return;
    TTextureRegion* region = nullptr;
    if (!texture.empty() && owner && owner->layeredImage)
        region = owner->layeredImage->FindRegion(texture);
    if (region) {
        // A sheet region brings its own rectangle; the pivot fields are not used.
        sprite->SetTexture(region->texture);
        sprite->SetSourceRect(region->left, region->top, region->right, region->bottom);
    } else {
        sprite->LoadTexture(texture);
        // Unlike in LoadXml, either pivot field is enough to set the centre.
        if (hasCx || hasCy)
            SetCenter(cx, cy);
    }
    sprite->Transform();
}

void CSpriteAnimModel::Update(float)
{
    float t = Trans();
    // At zero transparency the alpha is written on every update, even if the sprite already holds
    // 0.
    CopyHandlesToSprite(t, t == 0);
}

void CSpriteAnimModel::CountOutputChangesIn(unsigned* count)
{
    if (sprite)
        sprite->CountChangesIn(count);
}

const CSpriteAnimModel::SHandleValues& CSpriteAnimModel::ReadHandles()
{
    const unsigned versions[5] = {pos.GetVersion(), center.GetVersion(), scale.GetVersion(), angle.GetVersion(),
                                  trans.GetVersion()};
    // Compares versions, not values, so a handle set again to the same value may still cause a
    // re-read, which is harmless.
    if (seen.valid && std::equal(versions, versions + 5, seen.versions))
        return seen;
    seen.pos = pos.Get();
    seen.center = center.Get();
    seen.scale = scale.GetVector();
    seen.angle = angle.Get();
    seen.trans = trans.Get();
    std::copy(versions, versions + 5, seen.versions);
    seen.valid = true;
    return seen;
}

float CSpriteAnimModel::Trans() { return ReadHandles().trans; }

void CSpriteAnimModel::CopyHandlesToSprite(float alpha, bool forceAlpha)
{
    // The sprite is compared with the handles' values every time (anything
    // may have changed the sprite); only reading the handles is spared.
    const SHandleValues& h = ReadHandles();
    const TVec2 p = h.pos;
    const TVec2 c = h.center;
    const TVec2 s = h.scale;
    const float a = h.angle;
    TSprite& sp = *sprite;
    // Exact float comparison works because the sprite holds plain copies of these values. Moving
    // from (10, 20) to (12, 20) costs one Transform, while centre and alpha are left alone.
    if (p.x != sp.x || p.y != sp.y || a != sp.angle || s.x != sp.sx || s.y != sp.sy) {
        sp.x = p.x;
        sp.y = p.y;
        sp.angle = a;
        sp.sx = s.x;
        sp.sy = s.y;
        sp.Transform();
    }
    if (c.x != sp.cx || c.y != sp.cy)
        sp.SetCenter(c.x, c.y);
    if (alpha != sp.alpha || forceAlpha)
        sp.SetAlpha(alpha);
}

void CSpriteAnimModel::DrawSprite()
{
    if (visible) {
        sprite->Draw();
        if (twice)
            sprite->Draw();
    }
    // Outside the visibility test: a hidden sprite still shows its glow.
    if (CHighlight* h = highlight.GetRaw())
        h->Render();
}

void CSpriteAnimModel::Render() { DrawSprite(); }

int CSpriteAnimModel::GetWidth() const { return sprite->GetWidth(); }

int CSpriteAnimModel::GetHeight() const { return sprite->GetHeight(); }

void CSpriteAnimModel::SetTexture(const TSafePointer<TTexture*>& texture) { sprite->SetTexture(texture); }

void CSpriteAnimModel::SetTexture(const std::string& textureName) { sprite->LoadTexture(textureName); }

void CSpriteAnimModel::SetSourceRect(int left, int top, int right, int bottom)
{
    sprite->SetSourceRect(left, top, right, bottom);
}

// Writes both places: the sprite changes at once, and the handle keeps the next Update from
// putting the old centre back.
void CSpriteAnimModel::SetCenter(float x, float y)
{
    center.Set(TVec2(x, y));
    sprite->SetCenter(x, y);
}

TSafePointer<TTexture*> CSpriteAnimModel::GetTexture() const { return sprite->GetTexture(); }

void CSpriteAnimModel::SetFlipX(bool flip) { sprite->SetFlip(flip, false); }

bool CSpriteAnimModel::TestAlpha(const TPoint& point, int minAlpha) { return sprite->TestAlpha(point, minAlpha); }

bool CSpriteAnimModel::HitTest(const TPoint& point, bool testAlpha) { return sprite->HitTest(point, testAlpha); }

// Needs a non-null glow. The vertex buffer's address identifies this sprite's quad, both here and
// when the destructor removes it.
void CSpriteAnimModel::SetHighlight(CHighlight* h)
{
    highlight = h;
    // Attached again (the sprite shows another picture): the glow keeps one copy of the quad.
    h->RemoveGeometry(sprite->vertexBuffer.get());
    h->AddGeometry(sprite->GetTexture(), sprite->vertexBuffer.get(), 1, 4);
}

void CSpriteAnimModel::GetScreenTopLeft(TVec2& out) const
{
    const SVertex* v = sprite->bufferData;
    if (!v) {
        out = TVec2();
        return;
    }
    // Takes the middle of the left edge across and the top left corner down: with left corners at
    // x 100 and 120, the result is x = 110.
    out.x = (v[kQuadBottomLeft].x + v[kQuadTopLeft].x) * 0.5f;
    out.y = v[kQuadTopLeft].y;
}

CSpriteAloner::CSpriteAloner(CAnimator* owner_, const std::string& name_, bool createSprite)
    : CSpriteAnimModel(owner_, name_, createSprite, false)
{
}

void CSpriteAloner::Render()
{
    if (!RenderContext) {
        DrawSprite();
        return;
    }
    // The push and pop must enclose the whole draw, so that the glow drawn by DrawSprite also
    // ignores the camera.
    RenderContext->PushNoCameraState();
    DrawSprite();
    RenderContext->PopState();
}

CLineSprite::CLineSprite(CAnimator* owner_, const std::string& name_)
    : CSpriteAnimModel(owner_, name_, true, false), p1("p1"), p2("p2")
{
    p1.AttachTo(*this);
    p2.AttachTo(*this);
}

CLineSprite::~CLineSprite() { ForgetChildren(); }

void CLineSprite::LoadXml(TXmlNode& node)
{
    CSpriteAnimModel::LoadXml(node);
    auto number = [&](const char* key) {
        return static_cast<float>(ReadNumber("model", name, node, key, kCoordinateRange));
    };
    // The base load has already run Update(0) with the old end points; these take effect at the
    // next Update.
    p1.Set(TVec2(number("p1_x"), number("p1_y")));
    p2.Set(TVec2(number("p2_x"), number("p2_y")));
}

void CLineSprite::Update(float dt)
{
    // Position, x scale and angle are derived from the end points on each update, so values set on
    // them elsewhere do not last. From (0, 0) to (30, 40) the middle is (15, 20) and the length
    // 50; a picture 25 high gets x scale 2.
    TVec2 a = p1.Get(), b = p2.Get();
    TVec2 d = b - a;
    pos.Set(a + d * 0.5f);
    // Without a picture there is no height to stretch against: the scale stays.
    if (int h = sprite->GetHeight())
        scale.SetX(std::sqrt(d.x * d.x + d.y * d.y) / static_cast<float>(h));
    angle.Set(GetVectorAngle(d));
    // Comes last so that the handles just set reach the sprite in the same update.
    CSpriteAnimModel::Update(dt);
}
