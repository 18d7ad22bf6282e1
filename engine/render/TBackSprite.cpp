/*
 * Draws a wide background as two quads kept in one eight-vertex buffer, each with its own texture.
 * The constructors lay the corners out around the origin in vertices; Transform then writes their
 * placed positions to bufferData, moving each quad sideways by its own offset. HitTest and Draw
 * work from that placed copy, so a new position, angle or scale shows only after Transform has
 * run. SetAlpha writes both copies and needs no Transform.
 */
#include "engine/render/TBackSprite.h"

#include <algorithm>

#include "engine/assets/TTextureRef.h"
#include "engine/render/TRender.h"
#include "engine/render/TTexture.h"

namespace {

// Texture coordinates of sheet regions are taken over 1024 pixels, whatever
// the sheet's real size.
constexpr float kSheetSize = 1024.0f;

void SetCorner(SVertex& v, float x, float y, float u, float vv)
{
    v.x = x;
    v.y = y;
    v.z = 0;
    v.color = 0xFFFFFFFF;
    v.u = u;
    v.v = vv;
}

}   // namespace

TBackSprite::TBackSprite() : TSprite(SNoGeometry{})
{
    // The base is made without geometry here, so the vertices must exist before corners are
    // written through their data pointer.
    MakeGeometry();
    SVertex* v = vertices.data();
    for (int q = 0; q < 2; ++q) {
        SetCorner(v[q * 4 + 0], -512, 384, 0, 1);
        SetCorner(v[q * 4 + 1], -512, -384, 0, 0);
        SetCorner(v[q * 4 + 2], 512, 384, 1, 1);
        SetCorner(v[q * 4 + 3], 512, -384, 1, 0);
    }
    CopyToBuffer();
}

TBackSprite::TBackSprite(const TTextureRegion& left, const TTextureRegion& right) : TSprite(SNoGeometry{})
{
    MakeGeometry();
    texture = left.texture;
    secondTexture = right.texture;
    hasRegions = true;
    leftRegion = &left;
    rightRegion = &right;
    leftWidth = left.right - left.left;
    rightWidth = right.bottom - right.top;
    SVertex* v = vertices.data();
    const TTextureRegion& L = left;
    float w = float(L.right - L.left), h = float(L.bottom - L.top);
    SetCorner(v[0], -w / 2, h / 2, L.left / kSheetSize, L.bottom / kSheetSize);
    SetCorner(v[1], -w / 2, -h / 2, L.left / kSheetSize, L.top / kSheetSize);
    SetCorner(v[2], w / 2, h / 2, L.right / kSheetSize, L.bottom / kSheetSize);
    SetCorner(v[3], w / 2, -h / 2, L.right / kSheetSize, L.top / kSheetSize);
    // Stored turned: the sheet's x axis runs up the screen, its y axis to the right.
    const TTextureRegion& R = right;
    // A region 768 wide and 256 high in the sheet becomes a quad 256 wide and 768 high on screen.
    float W = float(R.bottom - R.top), H = float(R.right - R.left);
    SetCorner(v[4], -W / 2, H / 2, R.left / kSheetSize, R.top / kSheetSize);
    SetCorner(v[5], -W / 2, -H / 2, R.right / kSheetSize, R.top / kSheetSize);
    SetCorner(v[6], W / 2, H / 2, R.left / kSheetSize, R.bottom / kSheetSize);
    SetCorner(v[7], W / 2, -H / 2, R.right / kSheetSize, R.bottom / kSheetSize);
    CopyToBuffer();
}

TBackSprite::~TBackSprite() = default;

void TBackSprite::MakeGeometry()
{
    vertices.assign(8, SVertex());
    vertexBuffer = std::make_unique<TVertexBuffer>();
    vertexBuffer->Create(8);
    // Points into the vertex buffer's own data, so it must be fetched again whenever that buffer
    // is replaced.
    bufferData = vertexBuffer->data;
}

void TBackSprite::SetTextures(const TSafePointer<TTexture*>& left, const TSafePointer<TTexture*>& right)
{
    texture = left;
    secondTexture = right;
}

void TBackSprite::SetAlpha(float a)
{
    a = ClampUnit(a);
    if (a != alpha)
        CountChange();
    uint32_t color = (uint32_t(TruncToByte(a * 255)) << 24) | 0x00FFFFFFu;
    // Both copies are written: the buffer for the next Draw, and vertices because Transform
    // rewrites the buffer from them. An alpha of 0.5 gives 127, so the colour is 0x7FFFFFFF.
    for (int i = 0; i < 8; ++i) {
        vertices[i].color = color;
        bufferData[i].color = color;
    }
    alpha = a;
}

void TBackSprite::Transform()
{
    CountChange();
    if (vertices.size() < 8 || !bufferData)
        return;
    const SVertex* v = vertices.data();
    // Offsets put the left quad's left edge at -640 and the right quad's right
    // edge at +640 around the position.
    float offL = -128, offR = 128;
    if (hasRegions) {
        // With a left part 1024 wide and a right part 256 wide the centres are -128 and 512, so
        // the quads cover -640 to 384 and 384 to 640 and meet without overlap.
        offL = float(leftWidth / 2 - 640);
        offR = float(640 - rightWidth / 2);
    }
    TMatrix4 m0;
    m0.SetTransform(angle, 0, 0, sx, sy);
    TVec4 pL = m0.Transform(TVec4(offL, 0, 0, 1));
    TVec4 pR = m0.Transform(TVec4(offR, 0, 0, 1));
    TMatrix4 mL, mR;
    mL.SetTransform(angle, x + pL.x, y, sx, sy);
    mR.SetTransform(angle, x + pR.x, y, sx, sy);
    matrix = mL;   // the left quad's transform, for callers that read it
    for (int i = 0; i < 8; ++i)
        bufferData[i] = TransformVertex(i < 4 ? mL : mR, v[i]);
}

bool TBackSprite::HitTest(const TPoint& point, bool /*testAlpha*/)
{
    const SVertex* b = bufferData;
    if (!b)
        return false;
    // For the sprite without regions, unscaled at position 0, the quads cover -640 to 384 and -384
    // to 640: x = -500 hits, while x = 0 lies in both and does not.
    int inside = 0;
    for (int q = 0; q < 2; ++q) {
        // bottom-left, top-left, top-right, bottom-right
        const int order[4] = {q * 4 + 0, q * 4 + 1, q * 4 + 3, q * 4 + 2};
        float xs[4], ys[4];
        for (int i = 0; i < 4; ++i) {
            xs[i] = b[order[i]].x;
            ys[i] = b[order[i]].y;
        }
        if (PointInQuad(ys, xs, float(point.x), float(point.y)))
            ++inside;
    }
    return inside == 1;
}

void TBackSprite::Draw()
{
    // The left picture is required: without it the right one is not drawn either.
    if (!texture.GetRaw() || !RenderContext || !vertexBuffer)
        return;
    // Backgrounds always blend normally, whatever the sprite's blend mode.
    RenderContext->SetBlendMode(0);
    RenderContext->SetFilter(angle == 0 && sx == 1 && sy == 1 ? filterMode : 1);
    // The right quad goes first, so the left one covers it where they overlap. A picture that is
    // not loaded yet is left out without holding back the other.
    TTexture* second = secondTexture.Get();
    if (second && second->TestFlags(kAssetLoaded)) {
        second->Bind();
        vertexBuffer->Draw(4, kTriangleStrip, 2);
    }
    TTexture* first = texture.Get();
    if (first && first->TestFlags(kAssetLoaded)) {
        first->Bind();
        vertexBuffer->Draw(0, kTriangleStrip, 2);
    }
}
