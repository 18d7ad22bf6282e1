/*
 * Drives a brick through hovering, clicking and moving, and reads its glow from the transparency
 * of its second visual. A small fixture builds the brick from one flushed element and two equal
 * visuals. The render sandbox is created before it in both tests. A hover result reaches the glow
 * only through the next Update, so each HoverTest is followed by one.
 */
#include <gtest/gtest.h>

#include "engine/data/TXmlNode.h"
#include "scene/entities/CBrickGameEntity.h"
#include "scene/entities/CVisual.h"
#include "tests/scene/SceneTestSupport.h"

namespace {
// A 40 × 20 box centred on (100, 100).
CVisual* BrickVisual()
{
    auto* visual = new CVisual();
    visual->ResetAnimator();
    visual->SetVector("entity.pos", 100, 100);
    visual->SetVector("size", 40, 20);
    return visual;
}

struct TBrick {
    TBrick()
    {
        element.AddAttribute("id", "b1");
        element.Flush();
        brick = std::make_unique<CBrickGameEntity>(element, nullptr, BrickVisual(), BrickVisual());
    }
    float Glow() { return brick->GetSecondVisual()->GetFloat("entity.trans"); }
    TXmlNode element{"BRICK"};
    std::unique_ptr<CBrickGameEntity> brick;
};
} // namespace

TEST(CBrickGameEntity, HoverFadesTheHighlightInToHalfAndOutOnLeaving)
{
    TRenderSandbox render;
    TBrick t;
    CBrickGameEntity& brick = *t.brick;
    EXPECT_EQ(brick.GetKind(), "BRICK");
    EXPECT_TRUE(brick.HoverTest(100, 100));
    brick.Update(0.1f);
    // Fades in at 3 a second: 0.1 s gives 0.3, and the next 0.1 s would give 0.6 but stops at 0.5.
    EXPECT_FLOAT_EQ(t.Glow(), 0.3f);
    brick.Update(0.1f);
    EXPECT_FLOAT_EQ(t.Glow(), 0.5f);
    EXPECT_FALSE(brick.HoverTest(300, 300));
    brick.Update(0.1f);
    // Fades out more slowly, at 2 a second: 0.5 - 0.2 = 0.3.
    EXPECT_FLOAT_EQ(t.Glow(), 0.3f);
    brick.Update(1);
    EXPECT_FLOAT_EQ(t.Glow(), 0);
    EXPECT_TRUE(brick.OnClick(100, 100));
    EXPECT_FALSE(brick.OnClick(300, 300));
    EXPECT_TRUE(brick.OnMouseUp(300, 300));
}

TEST(CBrickGameEntity, StoppedBrickIsInertAndMovesFromWhereItStopped)
{
    TRenderSandbox render;
    TBrick t;
    CBrickGameEntity& brick = *t.brick;
    brick.SetPos(100, 130);
    brick.Stop();
    EXPECT_FALSE(brick.OnClick(100, 130));
    EXPECT_FALSE(brick.HoverTest(100, 130));
    brick.Update(0.5f);
    EXPECT_EQ(brick.highlight, 0);
    brick.MoveBy(7.9f);
    // 130 + 7.9 = 137.9 is read back as 137, the fraction dropped.
    EXPECT_EQ(brick.GetPos().y, 137);
    EXPECT_EQ(brick.GetSecondVisual()->GetPos().y, 137);
    EXPECT_EQ(brick.GetPos().x, 100);
}
