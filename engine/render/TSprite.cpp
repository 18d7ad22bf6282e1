#include "engine/render/TSprite.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/assets/TAssetManager.h"
#include "engine/assets/TAssetMap.h"
#include "engine/render/TRender.h"
#include "engine/render/TTexture.h"
#include "engine/util/TRandom.h"

namespace {

// Vertex order of the quad.
enum { kBottomLeft = 0, kTopLeft = 1, kBottomRight = 2, kTopRight = 3 };

uint32_t WithAlpha(uint32_t argb, uint8_t a) { return (argb & 0x00FFFFFFu) | static_cast<uint32_t>(a) << 24; }

uint8_t ToByte(float f) { return TruncToByte(f * 255); }

}  // namespace

TSprite::TSprite() : vertices(4), vertexBuffer(std::make_unique<TVertexBuffer>())
{
    vertexBuffer->Create(4);
    bufferData = vertexBuffer->data;
}

TSprite::TSprite(SNoGeometry) {}

TSafePointer<TTexture*> TSprite::GetTexture() const { return texture; }

TSprite::~TSprite()
{
    if (vertexBuffer)
        vertexBuffer->Release();
}

void TSprite::TextureSize(int& w, int& h) const
{
    w = h = 0;
    if (TTexture* t = texture.Get()) {
        w = t->GetWidth();
        h = t->GetHeight();
    }
}

int TSprite::GetWidth() const
{
    // Taken in double and held to the int range: a damaged sheet item may
    // put its corners at the ends of that range.
    if (flags & kSpriteSource)
        return TruncToInt(static_cast<double>(srcRight) - srcLeft);
    int w, h;
    TextureSize(w, h);
    return w;
}

int TSprite::GetHeight() const
{
    if (flags & kSpriteSource)
        return TruncToInt(static_cast<double>(srcBottom) - srcTop);
    int w, h;
    TextureSize(w, h);
    return h;
}

void TSprite::GetSourceRect(int& left, int& top, int& right, int& bottom) const
{
    if (flags & kSpriteSource) {
        left = srcLeft, top = srcTop, right = srcRight, bottom = srcBottom;
        return;
    }
    left = top = 0;
    TextureSize(right, bottom);
}

uint32_t TSprite::VertexColor() const
{
    return static_cast<uint32_t>(ToByte(alpha)) << 24 |
           static_cast<uint32_t>(color.c[2]) << 16 | static_cast<uint32_t>(color.c[1]) << 8 | color.c[0];
}

void TSprite::RebuildQuad()
{
    if (!texture.GetRaw() || vertices.size() < 4)
        return;
    int w = GetWidth(), h = GetHeight();
    float ox = 0, oy = 0;
    if (flags & kSpritePivot) {
        ox = w * 0.5f - cx;
        oy = h * 0.5f - cy;
    }
    // Integer halves: an odd size loses one unit.
    float hw = static_cast<float>(w / 2), hh = static_cast<float>(h / 2);
    int tw, th;
    TextureSize(tw, th);
    float W = static_cast<float>(tw), H = static_cast<float>(th);
    float uLeft = 0, vTop = 0, uRight = 1, vBottom = 1;
    if (flags & kSpriteSource) {
        uLeft = srcLeft / W, vTop = srcTop / H, uRight = srcRight / W, vBottom = srcBottom / H;
    } else if (texture.GetRaw()->kind == kTextureManaged) {
        uLeft = 0.5f / W, vTop = 0.5f / H, uRight = 1 - 0.5f / W, vBottom = 1 - 0.5f / H;
    }
    const float pos[4][2] = {{ox - hw, oy + hh}, {ox - hw, oy - hh}, {ox + hw, oy + hh}, {ox + hw, oy - hh}};
    const float uv[4][2] = {{uLeft, vBottom}, {uLeft, vTop}, {uRight, vBottom}, {uRight, vTop}};
    uint32_t c = VertexColor();
    for (int i = 0; i < 4; ++i) {
        vertices[i].x = pos[i][0];
        vertices[i].y = pos[i][1];
        vertices[i].z = 0;
        vertices[i].u = uv[i][0];
        vertices[i].v = uv[i][1];
        vertices[i].color = c;
    }
    CopyToBuffer();
}

void TSprite::CopyToBuffer()
{
    if (bufferData && vertexBuffer)
        std::copy_n(vertices.begin(), std::min<size_t>(vertices.size(), vertexBuffer->count), bufferData);
}

void TSprite::Transform()
{
    CountChange();
    // Most sprites: a plain quad without rotation, moved every frame.
    if (angle == 0 && vertices.size() == 4 && bufferData && vertexBuffer->count >= 4) {
        SetUnturnedMatrix();
        // Locals: the vertex stores below could otherwise alias the members.
        // The products with the matrix's zeros stay, so that every result is
        // the matrix's to the bit (a zero times an infinite coordinate
        // included). Positions first, then the vertices copied whole and
        // their positions put in.
        const float mx = sx, my = sy, tx = x, ty = y;
        const SVertex* in = vertices.data();
        SVertex* out = bufferData;
        float px[4], py[4];
        for (int i = 0; i < 4; ++i) {
            px[i] = in[i].x * mx + in[i].y * 0.0f + tx;
            py[i] = in[i].x * 0.0f + in[i].y * my + ty;
        }
        std::memcpy(out, in, 4 * sizeof(SVertex));
        for (int i = 0; i < 4; ++i) {
            out[i].x = px[i];
            out[i].y = py[i];
            out[i].z = 0;
        }
        if (flags & kSpritePixelSnap)
            SnapToPixels(4);
        return;
    }
    TransformAny();
}

void TSprite::SetUnturnedMatrix()
{
    // What SetTransform writes for angle 0 (cos 1, sin 0) into an identity,
    // without the trigonometry most sprites never need.
    static constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(matrix.m, kIdentity, sizeof(kIdentity));
    matrix(0, 0) = sx;
    matrix(1, 1) = sy;
    matrix(3, 0) = x;
    matrix(3, 1) = y;
}

void TSprite::SnapToPixels(size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        bufferData[i].x = static_cast<float>(TruncToInt(bufferData[i].x));
        bufferData[i].y = static_cast<float>(TruncToInt(bufferData[i].y));
    }
}

void TSprite::TransformAny()
{
    if (vertices.empty() || !bufferData)
        return;
    const size_t n = std::min<size_t>(vertices.size(), static_cast<size_t>(vertexBuffer->count));
    if (angle == 0) {
        SetUnturnedMatrix();
    } else {
        matrix = TMatrix4();
        matrix.SetTransform(angle, x, y, sx, sy);
    }
    // A local copy: the vertex stores below could otherwise alias the member.
    const TMatrix4 m = matrix;
    const SVertex* in = vertices.data();
    SVertex* out = bufferData;
    for (size_t i = 0; i < n; ++i)
        out[i] = TransformVertex(m, in[i]);
    if (flags & kSpritePixelSnap)
        SnapToPixels(n);
}

void TSprite::SetTexture(const TSafePointer<TTexture*>& p)
{
    int oldW, oldH;
    TextureSize(oldW, oldH);
    texture = p;
    int w, h;
    TextureSize(w, h);
    if (texture.GetRaw() && (w != oldW || h != oldH)) {
        RebuildQuad();
        Transform();
    }
}

void TSprite::LoadTexture(const std::string& textureName)
{
    TAssetManager* manager = AssetManager();
    if (manager && manager->sharedMap)
        SetTexture(manager->sharedMap->GetTexture(textureName));
    else
        SetTexture(TSafePointer<TTexture*>());
}

void TSprite::SetCenter(float centerX, float centerY)
{
    CountChange();
    flags |= kSpritePivot;
    cx = centerX;
    cy = centerY;
    if (texture.GetRaw()) {
        RebuildQuad();
        Transform();
    }
}

void TSprite::SetSourceRect(int left, int top, int right, int bottom)
{
    flags |= kSpriteSource;
    srcLeft = left, srcTop = top, srcRight = right, srcBottom = bottom;
    if (texture.GetRaw()) {
        RebuildQuad();
        Transform();
    }
}

void TSprite::SetAlpha(float a)
{
    a = ClampUnit(a);
    if (a != alpha)
        CountChange();
    uint32_t c = WithAlpha(0xFFFFFFFFu, ToByte(a));
    for (SVertex& v : vertices)
        v.color = c;
    if (bufferData)
        for (int i = 0; i < std::min(4, vertexBuffer->count); ++i)
            bufferData[i].color = c;
    alpha = a;
}

void TSprite::SetColor(float r, float g, float b, float a)
{
    CountChange();
    color = TColor(ToByte(b), ToByte(g), ToByte(r), ToByte(a));
    uint32_t c = static_cast<uint32_t>(color.c[3]) << 24 | static_cast<uint32_t>(color.c[2]) << 16 |
                 static_cast<uint32_t>(color.c[1]) << 8 | color.c[0];
    for (SVertex& v : vertices)
        v.color = c;
    if (bufferData)
        for (int i = 0; i < std::min(4, vertexBuffer->count); ++i)
            bufferData[i].color = c;
}

void TSprite::SetFlip(bool fx, bool fy)
{
    if (vertices.size() >= 4) {
        if (fx != ((flags & kSpriteFlipX) != 0)) {
            std::swap(vertices[kBottomLeft].u, vertices[kTopRight].u);
            std::swap(vertices[kTopLeft].u, vertices[kBottomRight].u);
        }
        if (fy != ((flags & kSpriteFlipY) != 0)) {
            std::swap(vertices[kBottomLeft].v, vertices[kTopLeft].v);
            std::swap(vertices[kBottomRight].v, vertices[kTopRight].v);
        }
    }
    flags = (flags & ~(kSpriteFlipX | kSpriteFlipY)) | (fx ? kSpriteFlipX : 0) | (fy ? kSpriteFlipY : 0);
}

bool TSprite::PrepareDraw()
{
    TTexture* t = texture.GetRaw();
    TRender* render = RenderContext;
    // Only the main thread, which is drawing, loads and unloads textures: one
    // look at the flags holds for the whole draw.
    if (!t || !render || !t->TestFlags(kAssetLoaded))
        return false;
    render->SetBlendMode(blendMode);
    // Rotated or scaled pictures are always smoothed.
    render->SetFilter(angle == 0 && sx == 1 && sy == 1 ? filterMode : 1);
    texture.Get()->BindLoaded();
    return true;
}

void TSprite::Draw()
{
    if (PrepareDraw())
        vertexBuffer->Draw(0, kTriangleStrip, 2);
}

bool TSprite::HitTest(const TPoint& point, bool testAlpha)
{
    if (!bufferData || vertexBuffer->count < 4)
        return false;
    const SVertex* b = bufferData;
    const float xs[4] = {b[kBottomLeft].x, b[kTopLeft].x, b[kTopRight].x, b[kBottomRight].x};
    const float ys[4] = {b[kBottomLeft].y, b[kTopLeft].y, b[kTopRight].y, b[kBottomRight].y};
    if (!PointInQuad(ys, xs, static_cast<float>(point.x), static_cast<float>(point.y)))
        return false;
    return testAlpha ? TestAlpha(point, 255) : true;
}

bool TSprite::TestAlpha(const TPoint& point, int minAlpha)
{
    TTexture* t = texture.Get();
    if (!t || !bufferData)
        return false;
    // Rotation and scale are not undone: the offset is taken in canvas units.
    float lx = point.x - bufferData[kTopLeft].x;
    float ly = point.y - bufferData[kTopLeft].y;
    return t->GetAlphaAt(srcLeft + lx, srcTop + ly) >= minAlpha;
}

void TTiledSprite::RebuildQuad()
{
    TSprite::RebuildQuad();
    int w = GetWidth();
    if (!texture.GetRaw() || w == 0)
        return;
    float r = 1280.0f / w;
    float ox = (flags & kSpritePivot) ? w * 0.5f - cx : 0;
    for (int i : {kBottomLeft, kTopLeft})
        vertices[i].x = ox - w * r / 2;
    for (int i : {kBottomRight, kTopRight}) {
        vertices[i].x = ox + w * r / 2;
        vertices[i].u *= r;  // the address mode wraps: the picture repeats r times
    }
    CopyToBuffer();
}

void TTiledSprite::Scroll(float pixels)
{
    int w = GetWidth();
    if (w == 0 || !bufferData)
        return;
    float period = 5.0f * w;
    float d = pixels - period * static_cast<float>(TruncToInt(pixels / period));
    for (int i = 0; i < 4; ++i)
        bufferData[i].u = vertices[i].u + d / w;
}

namespace {

// Vertex order of the fold strip.
enum { kFoldBR = 0, kFoldBL = 1, kFoldR = 2, kFoldL = 3, kFoldTR = 4, kFoldTL = 5 };

}  // namespace

THogSprite::~THogSprite() = default;

void THogSprite::SplitForFold()
{
    if (!bufferData || vertexBuffer->count < 4)
        return;
    SVertex bl = bufferData[kBottomLeft], tl = bufferData[kTopLeft];
    SVertex br = bufferData[kBottomRight], tr = bufferData[kTopRight];
    auto onEdge = [](const SVertex& top, const SVertex& bottom) {
        SVertex v = bottom;
        v.y = top.y + (bottom.y - top.y) / 4;
        v.v = top.v + (bottom.v - top.v) / 4;
        v.z = 0;
        v.color = 0xFFFFFFFFu;
        return v;
    };
    SVertex l = onEdge(tl, bl), r = onEdge(tr, br);
    tl.color = WithAlpha(tl.color, 0);
    tr.color = WithAlpha(tr.color, 0);
    savedTopLeft = tl;
    savedTopRight = tr;
    bandHeight = l.y - tl.y;
    bandV = l.v - tl.v;
    vertexBuffer->Release();
    vertexBuffer->Create(6);
    bufferData = vertexBuffer->data;
    bufferData[kFoldBR] = br;
    bufferData[kFoldBL] = bl;
    bufferData[kFoldR] = r;
    bufferData[kFoldL] = l;
    bufferData[kFoldTR] = tr;
    bufferData[kFoldTL] = tl;
}

void THogSprite::SetFold(float t)
{
    if (t > 1 || !bufferData || vertexBuffer->count < 6)
        return;
    SVertex* b = bufferData;
    b[kFoldTR].y = savedTopLeft.y + t * (b[kFoldBR].y - savedTopLeft.y);
    b[kFoldTR].v = savedTopLeft.v + t * (b[kFoldBR].v - savedTopLeft.v);
    b[kFoldTL].y = savedTopRight.y + t * (b[kFoldBL].y - savedTopRight.y);
    b[kFoldTL].v = savedTopRight.v + t * (b[kFoldBL].v - savedTopRight.v);
    b[kFoldR].y = b[kFoldTR].y + bandHeight;
    b[kFoldR].v = b[kFoldTR].v + bandV;
    b[kFoldL].y = b[kFoldTL].y + bandHeight;
    b[kFoldL].v = b[kFoldTL].v + bandV;
    if (b[kFoldBR].y < b[kFoldR].y) {
        b[kFoldR].y = b[kFoldBR].y;
        b[kFoldR].v = b[kFoldBR].v;
        b[kFoldL].y = b[kFoldBL].y;
        b[kFoldL].v = b[kFoldBL].v;
    }
}

void THogSprite::UpdateFold()
{
    if (!texture.GetRaw() || foldMode != 1)
        return;
    foldAmount = std::min(foldAmount, 1.0f);
    SetFold(foldAmount);
}

void THogSprite::Draw()
{
    if (foldMode == 0) {
        TSprite::Draw();
        return;
    }
    if (vertexBuffer->count >= 6 && PrepareDraw())
        vertexBuffer->Draw(0, kTriangleStrip, 4);
}

void THogSprite::RandomOpaquePoint(TPoint& out)
{
    if (!bufferData || vertexBuffer->count < 6) {
        out = TPoint();
        return;
    }
    const SVertex* b = bufferData;
    float dx = -1, dy = -1;
    TTexture* t = texture.Get();
    float width = b[kFoldBR].x - b[kFoldBL].x, band = b[kFoldL].y - b[kFoldTL].y;
    for (int i = 0; t && width != 0 && band != 0 && i < 50; ++i) {
        float tx = static_cast<float>(EngineRand()) / kRandMax * width;
        float ty = static_cast<float>(EngineRand()) / kRandMax * band;
        float u = b[kFoldBL].u + tx / width * (b[kFoldBR].u - b[kFoldBL].u);
        float v = b[kFoldTL].v + ty / band * (b[kFoldL].v - b[kFoldTL].v);
        if (texture.Get()->GetAlphaAt(u, v) > 10) {
            dx = tx;
            dy = ty;
            break;
        }
    }
    out = TPoint(TruncToInt(b[kFoldBL].x + dx), TruncToInt(b[kFoldTL].y + dy));
}
