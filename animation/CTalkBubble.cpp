/*
 * Draws a stretchable bubble from one texture, cut into corners, edges and a centre. LoadXml turns
 * the cut lines into texture fractions and pieces, BubbleQuads lays the quads out around "pos",
 * and Rebuild writes them to the vertex buffer that Render draws. Update rebuilds only when size,
 * position or opacity differ from the values last built.
 */
#include "animation/CTalkBubble.h"

#include "engine/assets/TAssetManager.h"
#include "engine/assets/TAssetMap.h"
#include "engine/data/NumberRead.h"
#include "engine/data/TXmlNode.h"
#include "engine/render/TRender.h"
#include "engine/render/TTexture.h"
#include "engine/util/StringUtil.h"

#include <algorithm>

namespace {

// Four per quad, none shared: corners that meet on screen can need different texture points, as
// where the left border ends at angleTop but the corner below it begins at bottomCent.
constexpr int kBubbleVertexCount = kBubbleQuadCount * 4;

// A quad with its piece of the texture, for a quad list: top left, top right,
// bottom left, bottom right, whose triangles meet on the diagonal from the
// bottom left to the top right.
void WriteQuad(SVertex* v, const SBubbleRect& q, const SBubbleRect& t, uint32_t color)
{
    const float x0 = q.x, y0 = q.y, x1 = q.x + q.w, y1 = q.y + q.h;
    const float u0 = t.x, v0 = t.y, u1 = t.x + t.w, v1 = t.y + t.h;
    v[0] = {x0, y0, 0, color, u0, v0};
    v[1] = {x1, y0, 0, color, u1, v0};
    v[2] = {x0, y1, 0, color, u0, v1};
    v[3] = {x1, y1, 0, color, u1, v1};
}

} // namespace

// Each piece is x, y, width and height in texture fractions: leftCent 0.25 and rightCent 0.75 make
// a top edge that starts at 0.25 and is 0.5 wide.
std::array<SBubbleRect, kBubblePieceCount> BubblePieces(const SBubbleCuts& c)
{
    std::array<SBubbleRect, kBubblePieceCount> p;
    p[kBubbleTopEdge] = {c.leftCent, c.topOut, c.rightCent - c.leftCent, c.topCent - c.topOut};
    p[kBubbleBottomEdge] = {c.leftCent, c.bottomCent, c.rightCent - c.leftCent, c.bottomOut - c.bottomCent};
    // Only the part of the left border above the tail, stretched over the whole height.
    p[kBubbleLeftEdge] = {c.leftOut, c.topCent, c.leftCent - c.leftOut, c.angleTop - c.topCent};
    p[kBubbleRightEdge] = {c.rightCent, c.topCent, c.rightOut - c.rightCent, c.bottomCent - c.topCent};
    p[kBubbleTopLeft] = {c.leftOut, c.topOut, c.leftCent - c.leftOut, c.topCent - c.topOut};
    p[kBubbleTopRight] = {c.rightCent, c.topOut, c.rightOut - c.rightCent, c.topCent - c.topOut};
    p[kBubbleBottomLeft] = {c.leftOut, c.bottomCent, c.leftCent - c.leftOut, c.bottomOut - c.bottomCent};
    p[kBubbleBottomRight] = {c.rightCent, c.bottomCent, c.rightOut - c.rightCent, c.bottomOut - c.bottomCent};
    p[kBubbleCentre] = {c.leftCent, c.topCent, c.rightCent - c.leftCent, c.bottomCent - c.topCent};
    p[kBubbleTailLeft] = {c.angleLeft, c.angleTop, c.leftCent - c.angleLeft, c.angleBottom - c.angleTop};
    // The left tail's strip read backwards, so its width has the opposite sign: with angleLeft 0.1
    // and leftCent 0.3 the left piece runs from 0.1 to 0.3 and this one from 0.3 to 0.1, a mirror
    // image.
    p[kBubbleTailRight] = {c.leftCent, c.angleTop, c.angleLeft - c.leftCent, c.angleBottom - c.angleTop};
    return p;
}

// `size` is the centre alone; the borders lie outside it at their thickness in texture pixels, so
// corners keep their size while edges stretch along one axis and the centre along both.
std::array<SBubbleQuad, kBubbleQuadCount> BubbleQuads(const SBubbleCuts& c, float texWidth, float texHeight,
                                                      TVec2 pos, TVec2 size)
{
    float l = pos.x - size.x / 2, r = pos.x + size.x / 2;
    float t = pos.y - size.y / 2, b = pos.y + size.y / 2;
    // For a texture 64 wide with leftOut 0 and leftCent 0.25 the border is 16: a size of 200 at x
    // 400 puts l at 300 and xl at 284.
    float xl = l - texWidth * (c.leftCent - c.leftOut);
    float xr = r + texWidth * (c.rightOut - c.rightCent);
    float yt = t - texHeight * (c.topCent - c.topOut);
    float yb = b + texHeight * (c.bottomOut - c.bottomCent);
    // Each quad names its piece, so this order need not follow the order of the pieces.
    return {{
        {{xl, yt, l - xl, t - yt}, kBubbleTopLeft},
        {{r, yt, xr - r, t - yt}, kBubbleTopRight},
        {{r, b, xr - r, yb - b}, kBubbleBottomRight},
        {{xl, b, l - xl, yb - b}, kBubbleBottomLeft},
        {{l, yt, r - l, t - yt}, kBubbleTopEdge},
        {{l, b, r - l, yb - b}, kBubbleBottomEdge},
        {{xl, t, l - xl, b - t}, kBubbleLeftEdge},
        {{r, t, xr - r, b - t}, kBubbleRightEdge},
        {{l, t, r - l, b - t}, kBubbleCentre},
    }};
}

// Makes no vertex buffer, so Rebuild only clamps the size and records the values, and Render draws
// nothing.
CTalkBubble::CTalkBubble() : CAnimModel(), pos("pos"), size("size"), dir("dir"), angleYPers("angle_y_pers"), trans("trans")
{
    AttachHandles();
}

CTalkBubble::CTalkBubble(CAnimator* owner_, const std::string& name_)
    : CAnimModel(owner_, name_), vertexBuffer(std::make_unique<TVertexBuffer>()), pos("pos"), size("size"),
      dir("dir"), angleYPers("angle_y_pers"), trans("trans")
{
    AttachHandles();
    vertexBuffer->Create(kBubbleVertexCount);
}

CTalkBubble::~CTalkBubble() { ForgetChildren(); }

void CTalkBubble::AttachHandles()
{
    for (CHandle* h : std::initializer_list<CHandle*>{&pos, &size, &dir, &angleYPers, &trans})
        h->AttachTo(*this);
    pos.Set(TVec2(400, 300));
    angleYPers.Set(0.5f);
    // Fully transparent until the description or an animation raises it.
    trans.Set(0);
}

void CTalkBubble::LoadXml(TXmlNode& node)
{
    TAssetManager* assets = AssetManager();
    if (assets && assets->sharedMap)
        texture = assets->sharedMap->GetTexture(node.GetAttribute("tex"));
    trans.Set(static_cast<float>(ReadNumber("model", name, node, "trans", kUnitRange)));
    texWidth = texture ? static_cast<float>(texture->GetWidth()) : 0;
    texHeight = texture ? static_cast<float>(texture->GetHeight()) : 0;
    // Cut lines are given in pixels; a missing texture leaves them all at 0.
    auto cut = [&](const char* key, float side) {
        // Pixels become fractions of the side: 16 on a texture 64 wide gives 0.25. The test on the
        // side also avoids a division by zero.
        return side > 0 ? static_cast<float>(ReadNumber("model", name, node, key, kCoordinateRange)) / side : 0.0f;
    };
    cuts.leftOut = cut("left_out", texWidth);
    cuts.leftCent = cut("left_cent", texWidth);
    cuts.rightCent = cut("right_cent", texWidth);
    cuts.rightOut = cut("right_out", texWidth);
    cuts.angleLeft = cut("angle_left", texWidth);
    cuts.topCent = cut("top_cent", texHeight);
    cuts.topOut = cut("top_out", texHeight);
    cuts.bottomCent = cut("bottom_cent", texHeight);
    cuts.bottomOut = cut("bottom_out", texHeight);
    cuts.angleTop = cut("angle_top", texHeight);
    cuts.angleBottom = cut("angle_bottom", texHeight);
    // Needs all the cuts, and must come before Rebuild, which reads the pieces.
    pieces = BubblePieces(cuts);
    // Called directly because Update does not compare the texture or the cuts and would miss a
    // change in them.
    Rebuild();
}

void CTalkBubble::Update(float)
{
    TVec2 s = size.Get(), p = pos.Get();
    if (s.x == builtSize.x && s.y == builtSize.y && p.x == builtPos.x && p.y == builtPos.y
        && trans.Get() == builtTrans)
        return;
    Rebuild();
}

void CTalkBubble::Rebuild()
{
    TVec2 s = size.Get();
    // A negative size would swap the sides: -20 at x 400 would put the left edge at 410 and the
    // right at 390.
    s.x = std::max(s.x, 0.0f);
    s.y = std::max(s.y, 0.0f);
    // Written back so that the handle equals builtSize; otherwise a negative size would make
    // Update rebuild every time.
    size.Set(s);
    if (vertexBuffer && vertexBuffer->data) {
        uint32_t alpha = TruncToByte(trans.Get() * 255);
        // Opacity goes into the top byte over white: an alpha of 127 gives 0x7FFFFFFF.
        uint32_t color = (alpha << 24) | 0x00FFFFFFu;
        auto quads = BubbleQuads(cuts, texWidth, texHeight, pos.Get(), s);
        for (int i = 0; i < kBubbleQuadCount; ++i)
            WriteQuad(vertexBuffer->data + i * 4, quads[i].rect, pieces[quads[i].piece], color);
    }
    // Recorded even when there is no buffer to fill, so Update does not try again until a value
    // changes.
    builtSize = s;
    builtPos = pos.Get();
    builtTrans = trans.Get();
}

void CTalkBubble::Render()
{
    if (!texture || !vertexBuffer || !RenderContext)
        return;
    texture->Bind();
    RenderContext->SetFilter(0);
    RenderContext->SetBlendMode(0);
    // Two triangles for each quad.
    vertexBuffer->Draw(0, kQuadList, kBubbleQuadCount * 2);
}

// Adds the same border thicknesses as BubbleQuads, so the two must change together: 200 with
// borders of 16 on both sides gives 232.
TVec2 CTalkBubble::GetOuterSize() const
{
    TVec2 s = size.Get();
    return TVec2(s.x + texWidth * (cuts.leftCent - cuts.leftOut) + texWidth * (cuts.rightOut - cuts.rightCent),
                 s.y + texHeight * (cuts.topCent - cuts.topOut) + texHeight * (cuts.bottomOut - cuts.bottomCent));
}

TRect CTalkBubble::GetOuterRect() const
{
    // Centred on "pos", which matches the drawn edges when opposite borders are equally thick: 232
    // wide at x 400 spans 284 to 516.
    TVec2 outer = GetOuterSize(), p = pos.Get();
    return TRect(TruncToInt(p.x - outer.x / 2), TruncToInt(p.y - outer.y / 2), TruncToInt(p.x + outer.x / 2),
                 TruncToInt(p.y + outer.y / 2));
}
