/*
 * Builds a picture frame from one texture and keeps its sprites in step with the model's
 * transform. LoadXml turns the described numbers into corner pieces and runs of edge tiles, each
 * stored in `pieces` with an offset from the frame's centre and also entered in the map of its
 * side. PlacePieces then combines those offsets with position, scale, angle and transparency, at
 * the end of loading and on every Update, and skips the work while none of the four has changed.
 * Render draws whatever was placed last, so a handle written after Update shows only from the next
 * one.
 */
#include "animation/CBorder.h"

#include <algorithm>
#include <cmath>

#include "engine/data/NumberRead.h"
#include "engine/data/TXmlNode.h"
#include "engine/render/TRender.h"
#include "engine/render/TSprite.h"
#include "engine/render/TTexture.h"
#include "engine/util/Log.h"
#include "engine/util/StringUtil.h"
#include "engine/util/TMath.h"

namespace {
// The frame's numbers as descriptions give them.
struct SBorderLayout {
    // Outer size of the frame, then the size of one corner piece.
    int w = 0, h = 0, bw = 0, bh = 0;
    // The frame's area in the texture, in texels; the corners are cut from its four ends.
    int left = 0, top = 0, right = 0, bottom = 0;
    // The stretch of that area repeated along the sides: left and right bound the tile of the top
    // and bottom edges, top and bottom that of the side edges.
    int tileLeft = 0, tileRight = 0, tileTop = 0, tileBottom = 0;
};

SBorderLayout ReadLayout(TXmlNode& node, const std::string& model)
{
    auto num = [&](const char* key) { return ReadWhole("model", model, node, key, kCoordinateRange); };
    SBorderLayout l;
    l.w = num("w"), l.h = num("h"), l.bw = num("border_w"), l.bh = num("border_h");
    l.left = num("left"), l.top = num("top"), l.right = num("right"), l.bottom = num("bottom");
    l.tileLeft = num("border_left"), l.tileRight = num("border_right");
    l.tileTop = num("border_top"), l.tileBottom = num("border_bottom");
    return l;
}
} // namespace

CBorder::CBorder(CAnimator* owner_, const std::string& name_) : CSpriteTransformModel(owner_, name_) {}

CBorder::~CBorder() = default;

void CBorder::ClearPieces()
{
    // The maps hold bare pointers to sprites that `pieces` owns, so they must be emptied together
    // with it or they would keep dangling keys.
    corners.clear();
    leftEdge.clear();
    topEdge.clear();
    rightEdge.clear();
    bottomEdge.clear();
    pieces.clear();
}

void CBorder::AddPiece(std::map<TSprite*, TVec2>& into, int x0, int y0, int x1, int y1, TVec2 at, bool corner)
{
    auto s = std::make_unique<TSprite>();
    s->LoadTexture(textureName);
    // The right and bottom pieces are given from their far side inwards; the
    // sprite takes the same pixels as an ordinary rectangle.
    s->SetSourceRect(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
    // The map entry has to be made before the next line moves the sprite out of `s`.
    into[s.get()] = at;
    pieces.push_back(SPiece{std::move(s), at, corner});
}

void CBorder::AddRun(std::map<TSprite*, TVec2>& into, const int rect[4], TVec2 first, TVec2 step, int length,
                     int tile)
{
    // A tile of zero or negative length would never use up `rem` and would divide by zero below. A
    // side with no length to fill is skipped silently.
    if (tile <= 0) {
        if (length > 0)
            LogError("border: %s: edge tile of no length in %s", GetName().c_str(), textureName.c_str());
        return;
    }
    // A frame of many screens' length is a damaged description: its run stops
    // at this many tiles instead of making millions of sprites.
    constexpr int kMaxTilesPerRun = 2048;
    if (length / tile >= kMaxTilesPerRun)
        LogError("border: %s: an edge of %d tiles is cut to %d", GetName().c_str(), length / tile, kMaxTilesPerRun);
    TVec2 at = first;
    // The last tile may reach over the far corner, which is drawn above it.
    int count = 0;
    // The count is rounded up: length 100 with tile 32 leaves 100, 68, 36 and 4, so four tiles are
    // made.
    for (int rem = length; rem > 0 && count < kMaxTilesPerRun; rem -= tile, ++count) {
        AddPiece(into, rect[0], rect[1], rect[2], rect[3], at, false);
        at = at + step;
    }
}

void CBorder::LoadXml(TXmlNode& node)
{
    CSpriteTransformModel::LoadXml(node);
    SBorderLayout l = ReadLayout(node, name);
    textureName = node.GetAttribute("texture");
    frameWidth = static_cast<float>(l.w);
    frameHeight = static_cast<float>(l.h);
    ClearPieces();
    float hw = frameWidth / 2, hh = frameHeight / 2;
    // Offsets are those of piece centres, hence the half sizes: a frame 208 wide with a border of
    // 16 has its left corners at -104 + 8 = -96.
    float cw = static_cast<float>(l.bw) / 2, ch = static_cast<float>(l.bh) / 2;
    AddPiece(corners, l.left, l.top, l.left + l.bw, l.top + l.bh, TVec2(-hw + cw, -hh + ch), true);
    AddPiece(corners, l.left, l.bottom - l.bh, l.left + l.bw, l.bottom, TVec2(-hw + cw, hh - ch), true);
    AddPiece(corners, l.right, l.top, l.right - l.bw, l.top + l.bh, TVec2(hw - cw, -hh + ch), true);
    AddPiece(corners, l.right, l.bottom, l.right - l.bw, l.bottom - l.bh, TVec2(hw - cw, hh - ch), true);

    int tw = l.tileRight - l.tileLeft, th = l.tileBottom - l.tileTop;
    // The first tile starts where the corner ends. With width 208, border 16 and tile 32 its
    // centre is -104 + 16 + 16 = -72, so it covers -88 to -56.
    float firstX = -hw + static_cast<float>(tw / 2 + l.bw);
    float firstY = -hh + static_cast<float>(th / 2 + l.bh);
    TVec2 stepX(static_cast<float>(tw), 0), stepY(0, static_cast<float>(th));
    const int top[4] = {l.tileLeft, l.top, l.tileRight, l.top + l.bh};
    const int bottom[4] = {l.tileLeft, l.bottom - l.bh, l.tileRight, l.bottom};
    // Vertical tiles come from the corner columns, between "border_top" and "border_bottom".
    const int left[4] = {l.left, l.tileTop, l.left + l.bw, l.tileBottom};
    const int right[4] = {l.right - l.bw, l.tileTop, l.right, l.tileBottom};
    // Only one border is taken off, so a run passes under the far corner to the outer edge: 208 -
    // 16 = 192 gives six tiles of 32, the last centred at 88 and ending at 104.
    int across = TruncToInt(frameWidth - static_cast<float>(l.bw));
    int down = TruncToInt(frameHeight - static_cast<float>(l.bh));
    AddRun(topEdge, top, TVec2(firstX, -hh + static_cast<float>(l.bh / 2)), stepX, across, tw);
    AddRun(bottomEdge, bottom, TVec2(firstX, hh - static_cast<float>(l.bh / 2)), stepX, across, tw);
    AddRun(leftEdge, left, TVec2(-hw + static_cast<float>(l.bw / 2), firstY), stepY, down, th);
    AddRun(rightEdge, right, TVec2(hw - static_cast<float>(l.bw / 2), firstY), stepY, down, th);
    // No real position equals this one, so PlacePieces cannot return early and leave the new
    // sprites unplaced.
    placedPos = TVec2(1e30f, 1e30f);
    PlacePieces();
}

void CBorder::PlacePieces()
{
    TVec2 p = pos.Get(), s = scale.GetVector();
    float a = angle.Get(), t = trans.Get();
    if (p == placedPos && s == placedScale && a == placedAngle && t == placedTrans)
        return;
    float c = std::cos(a), sn = std::sin(a);
    for (SPiece& piece : pieces) {
        TSprite& sp = *piece.sprite;
        // The frame turns and scales about its centre, the pieces with it.
        float ox = piece.offset.x * s.x, oy = piece.offset.y * s.y;
        // The offset is scaled before it is turned: offset (10, 0) at scale 2 and a quarter turn
        // lands at (0, 20) from the frame's position.
        sp.x = p.x + ox * c - oy * sn;
        sp.y = p.y + ox * sn + oy * c;
        sp.angle = a;
        sp.sx = s.x;
        sp.sy = s.y;
        sp.Transform();
        if (t != placedTrans)
            sp.SetAlpha(t);
    }
    placedPos = p, placedScale = s, placedAngle = a, placedTrans = t;
}

void CBorder::Update(float) { PlacePieces(); }

void CBorder::Render()
{
    if (!visible)
        return;
    // Two walks are needed because `pieces` lists the corners first; a single walk would draw the
    // edge tiles over them.
    for (bool cornersPass : {false, true})
        for (SPiece& piece : pieces)
            if (piece.corner == cornersPass)
                piece.sprite->Draw();
}
