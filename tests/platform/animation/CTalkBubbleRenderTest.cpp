/*
 * Renders a talk bubble into a recording device and checks the geometry it sends: one draw call
 * holding a quad list of nine quads. The rectangles from BubbleQuads serve as the reference, and
 * the drawn quads are expected in the order in which that function returns them.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "animation/CTalkBubble.h"
#include "engine/data/TXmlNode.h"
#include "tests/engine/render/RenderTestSupport.h"

TEST(CTalkBubble, DrawsItsNineQuadsAsAQuadList)
{
    TRenderSandbox render;
    render.WritePng("bubble.png", 64, 64, [](int, int) { return 0xFFFFFFFFu; });
    CTalkBubble bubble(nullptr, "bubble");
    TXmlNode node("MODEL");
    for (const auto& [key, value] : {std::pair{"tex", "bubble"}, {"trans", "1"}, {"left_cent", "16"},
                                     {"right_cent", "48"}, {"right_out", "64"}, {"top_cent", "16"},
                                     {"bottom_cent", "48"}, {"bottom_out", "64"}, {"angle_top", "40"},
                                     {"angle_bottom", "56"}, {"angle_left", "4"}})
        node.AddAttribute(key, value);
    node.Flush();
    bubble.LoadXml(node);
    bubble.size.Set(TVec2(100, 50));
    bubble.Update(0);
    bubble.Render();
    ASSERT_EQ(render.device->draws.size(), 1u);
    const auto& draw = render.device->draws[0];
    EXPECT_EQ(draw.mode, kQuadList);
    // Nine quads of four corners give 36 vertices. Split into triangles they take six each, so
    // quad 2 starts at triangle vertex 12.
    ASSERT_EQ(draw.vertices.size(), 36u);
    // Each quad's two triangles hold its bottom-left and top-right corners:
    // they meet on that diagonal and cover the quad's rectangle.
    const std::vector<SVertex> triangles = draw.Triangles();
    SBubbleCuts cuts;
    // The XML gives the cuts in texture pixels while BubbleQuads takes fractions of the 64-pixel
    // side, so 16 becomes 0.25 and 48 becomes 0.75.
    cuts.leftCent = cuts.topCent = 16 / 64.0f;
    cuts.rightCent = cuts.bottomCent = 48 / 64.0f;
    cuts.rightOut = cuts.bottomOut = 1;
    cuts.angleTop = 40 / 64.0f;
    cuts.angleBottom = 56 / 64.0f;
    cuts.angleLeft = 4 / 64.0f;
    const auto quads = BubbleQuads(cuts, 64, 64, bubble.pos.Get(), bubble.size.Get());
    for (size_t q = 0; q < quads.size(); ++q) {
        const SBubbleRect& r = quads[q].rect;
        for (size_t t = 0; t < 2; ++t) {
            int diagonal = 0;
            for (size_t k = 0; k < 3; ++k) {
                const SVertex& v = triangles[6 * q + 3 * t + k];
                // Coordinates are compared exactly, with y + h as the bottom edge. A triangle
                // split along the other diagonal would hold just one of these two corners and
                // count 1.
                diagonal += (v.x == r.x && v.y == r.y + r.h) || (v.x == r.x + r.w && v.y == r.y);
            }
            EXPECT_EQ(diagonal, 2) << "quad " << q << " triangle " << t;
        }
    }
}
