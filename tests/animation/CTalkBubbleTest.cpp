/*
 * Checks how a talk bubble is cut from its texture and laid out on screen, first through the free
 * functions BubblePieces and BubbleQuads, then through a CTalkBubble whose Update fills a vertex
 * buffer. The layout tests share one set of cut lines with 16-pixel borders. The bubble tests set
 * values, call Update and read vertex colours to tell whether the buffer was built again.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "animation/CTalkBubble.h"
#include "engine/render/TRender.h"

namespace {

// A 64 × 64 texture cut at 16 and 48 both ways, the tail's left border from 16 down to 40.
SBubbleCuts Cuts64()
{
    // Cuts are fractions of the texture, so pixel positions are divided by 64, which a float holds
    // exactly here.
    SBubbleCuts c;
    c.leftOut = 0;
    c.leftCent = 16 / 64.0f;
    c.rightCent = 48 / 64.0f;
    c.rightOut = 1;
    c.topOut = 0;
    c.topCent = 16 / 64.0f;
    c.bottomCent = 48 / 64.0f;
    c.bottomOut = 1;
    // The left edge ends at this line, so its height is 40 - 16 = 24 pixels of the texture.
    c.angleTop = 40 / 64.0f;
    c.angleBottom = 56 / 64.0f;
    c.angleLeft = 4 / 64.0f;
    return c;
}

void ExpectRect(const SBubbleRect& r, float x, float y, float w, float h, const char* what)
{
    EXPECT_FLOAT_EQ(r.x, x) << what;
    EXPECT_FLOAT_EQ(r.y, y) << what;
    EXPECT_FLOAT_EQ(r.w, w) << what;
    EXPECT_FLOAT_EQ(r.h, h) << what;
}

} // namespace

TEST(CTalkBubble, CornersKeepTheirPixelSizeWhileEdgesAndCentreStretch)
{
    for (TVec2 size : {TVec2(0, 0), TVec2(100, 50), TVec2(300, 20)}) {
        auto quads = BubbleQuads(Cuts64(), 64, 64, TVec2(400, 300), size);
        // The position is the middle of the inner area, and the borders lie outside it. Size (100,
        // 50) at (400, 300) gives l = 350 and t = 275, so the top-left corner starts at (334,
        // 259). With size (0, 0) the four corners meet at the position.
        float l = 400 - size.x / 2, t = 300 - size.y / 2;
        ExpectRect(quads[0].rect, l - 16, t - 16, 16, 16, "top-left");
        ExpectRect(quads[1].rect, l + size.x, t - 16, 16, 16, "top-right");
        ExpectRect(quads[2].rect, l + size.x, t + size.y, 16, 16, "bottom-right");
        ExpectRect(quads[3].rect, l - 16, t + size.y, 16, 16, "bottom-left");
        ExpectRect(quads[4].rect, l, t - 16, size.x, 16, "top edge");
        ExpectRect(quads[5].rect, l, t + size.y, size.x, 16, "bottom edge");
        ExpectRect(quads[6].rect, l - 16, t, 16, size.y, "left edge");
        ExpectRect(quads[7].rect, l + size.x, t, 16, size.y, "right edge");
        ExpectRect(quads[8].rect, l, t, size.x, size.y, "centre");
    }
}

TEST(CTalkBubble, QuadsUseThePieceOfTheSameName)
{
    auto quads = BubbleQuads(Cuts64(), 64, 64, TVec2(0, 0), TVec2(10, 10));
    // Corners come clockwise from the top left, then the edges, then the centre; the checks by
    // index in the test above depend on this order.
    const EBubblePiece order[] = {kBubbleTopLeft,    kBubbleTopRight,  kBubbleBottomRight,
                                  kBubbleBottomLeft, kBubbleTopEdge,   kBubbleBottomEdge,
                                  kBubbleLeftEdge,   kBubbleRightEdge, kBubbleCentre};
    for (int i = 0; i < kBubbleQuadCount; ++i)
        EXPECT_EQ(quads[i].piece, order[i]) << i;
}

TEST(CTalkBubble, PiecesCutTheTextureAtTheGivenLines)
{
    auto p = BubblePieces(Cuts64());
    // The last two numbers are width and height, not the far cut lines: the top edge is 48/64 -
    // 16/64 = 0.5 wide.
    ExpectRect(p[kBubbleTopLeft], 0, 0, 0.25f, 0.25f, "top-left");
    ExpectRect(p[kBubbleTopEdge], 0.25f, 0, 0.5f, 0.25f, "top edge");
    ExpectRect(p[kBubbleBottomRight], 0.75f, 0.75f, 0.25f, 0.25f, "bottom-right");
    ExpectRect(p[kBubbleCentre], 0.25f, 0.25f, 0.5f, 0.5f, "centre");
    ExpectRect(p[kBubbleRightEdge], 0.75f, 0.25f, 0.25f, 0.5f, "right edge");
    // The left edge stops where the tail begins.
    ExpectRect(p[kBubbleLeftEdge], 0, 0.25f, 0.25f, 24 / 64.0f, "left edge");
}

// Damaged numbers convert with saturation: NaN is transparent, a huge opacity
// is the byte of the saturated integer, a NaN size draws nothing sensible but
// nothing undefined either.
TEST(CTalkBubble, NanAndHugeNumbersRebuildWithoutUndefinedConversions)
{
    struct Case {
        float trans;
        uint32_t color;
    } cases[] = {{std::nanf(""), 0x00FFFFFFu}, {1e10f, 0xFFFFFFFFu}, {-1e10f, 0x00FFFFFFu}};
    for (const Case& c : cases) {
        CTalkBubble bubble(nullptr, "bubble");
        bubble.trans.Set(c.trans);
        bubble.size.Set(TVec2(std::nanf(""), 1e30f));
        bubble.pos.Set(TVec2(std::nanf(""), -1e30f));
        bubble.Update(0);
        // The opacity 1e10 saturates to 0x7FFFFFFF, whose low byte is 0xFF; -1e10 saturates to
        // 0x80000000, whose low byte is 0.
        EXPECT_EQ(bubble.vertexBuffer->data[0].color, c.color) << c.trans;
        TRect r = bubble.GetOuterRect();
        // A NaN coordinate converts to 0.
        EXPECT_EQ(r.left, 0);
        // This is the smallest int, written as a subtraction because 2147483648 itself does not
        // fit in an int.
        EXPECT_EQ(r.bottom, -2147483647 - 1);
    }
}

TEST(CTalkBubble, RebuildsOnlyForSizePositionOrOpacity)
{
    CTalkBubble bubble(nullptr, "bubble");
    ASSERT_NE(bubble.FindByPath("angle_y_pers"), nullptr);
    EXPECT_EQ(bubble.pos.Get().x, 400);
    bubble.Update(0);
    EXPECT_EQ(bubble.builtPos.x, 400);

    bubble.size.Set(TVec2(-20, 30));
    bubble.trans.Set(0.5f);
    bubble.Update(0);
    // A negative size is clamped and written back.
    EXPECT_EQ(bubble.size.Get().x, 0);
    EXPECT_EQ(bubble.builtSize.y, 30);
    // 0.5 × 255 = 127.5, truncated; white otherwise.
    for (int i = 0; i < 36; ++i)
        ASSERT_EQ(bubble.vertexBuffer->data[i].color, 0x7FFFFFFFu) << i;

    // Zero serves as a marker that a rebuild would overwrite: it survives the Update after dir and
    // angleYPers change, and is gone after the one that follows the new position.
    bubble.vertexBuffer->data[0].color = 0;
    bubble.dir.Set(1);
    bubble.angleYPers.Set(2);
    bubble.Update(0);
    EXPECT_EQ(bubble.vertexBuffer->data[0].color, 0u);
    bubble.pos.Set(TVec2(10, 10));
    bubble.Update(0);
    EXPECT_EQ(bubble.vertexBuffer->data[0].color, 0x7FFFFFFFu);
}
