#include "animation/CTalkBubble.h"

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
    p[kBubbleTailRight] = {c.leftCent, c.angleTop, c.angleLeft - c.leftCent, c.angleBottom - c.angleTop};
    return p;
}

std::array<SBubbleQuad, kBubbleQuadCount> BubbleQuads(const SBubbleCuts& c, float texWidth, float texHeight,
                                                      TVec2 pos, TVec2 size)
{
    float l = pos.x - size.x / 2, r = pos.x + size.x / 2;
    float t = pos.y - size.y / 2, b = pos.y + size.y / 2;
    float xl = l - texWidth * (c.leftCent - c.leftOut);
    float xr = r + texWidth * (c.rightOut - c.rightCent);
    float yt = t - texHeight * (c.topCent - c.topOut);
    float yb = b + texHeight * (c.bottomOut - c.bottomCent);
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
