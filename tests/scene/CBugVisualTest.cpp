#include <gtest/gtest.h>

#include <memory>

#include "animation/CAnimator.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/data/TXmlNode.h"
#include "scene/entities/CBugVisual.h"
#include "scene/entities/CEntity.h"
#include "tests/scene/SceneTestSupport.h"

namespace {

// Paths of layers: "ant" a plain loop of three, "b*ee" a walk there and back
// over three, "f*ly" a "*" path of only two, "moth" a path of one.
struct TBugRig : TSceneRig {
    TBugRig()
    {
        picture = WritePictureFolder("meadow", {{"back", 0, 0, 64, 48},
                                                {"ant_0", 100, 600, 20, 20},
                                                {"ant_1", 300, 600, 20, 20},
                                                {"ant_2", 300, 700, 20, 40},
                                                {"b*ee_0", 0, 0, 20, 20},
                                                {"b*ee_1", 200, 0, 20, 20},
                                                {"b*ee_2", 200, 100, 20, 20},
                                                {"f*ly_0", 0, 300, 20, 20},
                                                {"f*ly_1", 100, 300, 20, 20},
                                                {"moth_0", 0, 500, 20, 20}});
    }

    std::unique_ptr<CBugVisual> Bug(const std::string& name)
    {
        auto bug = std::make_unique<CBugVisual>();
        bug->SetLayers(picture);
        bug->ResetAnimator();
        if (!bug->Load(name, "none.apng"))
            return nullptr;
        return bug;
    }

    TLayeredImage* picture = nullptr;
};

TVec2 Pos(CBugVisual& bug) { return bug.GetAnimator()->GetVector("entity.pos"); }
float Trans(CBugVisual& bug) { return bug.GetAnimator()->GetFloat("entity.trans"); }

// Updates in steps of dt until the bug starts a pause (or the time runs out).
bool RunToPause(CBugVisual& bug, float seconds, float dt = 0.005f)
{
    for (float t = 0; t < seconds; t += dt) {
        bug.Update(dt);
        if (bug.pauseLeft > 0)
            return true;
    }
    return false;
}

// Waits out a pause; the update that ends it crawls on by at most 0.005 s.
void WaitOutPause(CBugVisual& bug)
{
    while (bug.pauseLeft > 0.5f)
        bug.Update(0.5f);
    while (bug.pauseLeft > 0)
        bug.Update(0.005f);
}

} // namespace

TEST(CBugVisual, PausesFadedOutAtItsRestartPointThenCrawlsTheLoop)
{
    TBugRig rig;
    auto bug = rig.Bug("ant");
    ASSERT_NE(bug, nullptr);
    EXPECT_EQ(bug->turnTime, 0.0f);
    // Loaded at the restart point: the first update starts a pause there, faded out.
    bug->Update(0.01f);
    EXPECT_GE(bug->pauseLeft, 4.9f);
    EXPECT_LE(bug->pauseLeft, 30.0f);
    EXPECT_EQ(Pos(*bug).x, 110);
    EXPECT_EQ(Pos(*bug).y, 610);
    EXPECT_NEAR(Trans(*bug), 0, 1e-4);
    const TVec2 still = Pos(*bug);
    bug->Update(1);
    EXPECT_EQ(Pos(*bug).x, still.x);
    WaitOutPause(*bug);
    // Crawling at 100 units a second along a smooth curve: visible, heading about right.
    for (int i = 0; i < 50; ++i)
        bug->Update(0.02f);
    EXPECT_NEAR(Pos(*bug).x, 210, 8);
    EXPECT_NEAR(Trans(*bug), 1, 1e-3);
    EXPECT_NEAR(bug->GetAnimator()->GetFloat("entity.angle"), 0, 0.3);
    // Round the loop (200 + 110 + 233 units) it comes back to the restart point and pauses again.
    ASSERT_TRUE(RunToPause(*bug, 10));
    EXPECT_NEAR(Pos(*bug).x, 110, 1);
    EXPECT_NEAR(Pos(*bug).y, 610, 1);
    EXPECT_NEAR(Trans(*bug), 0, 0.05);
    const TVec2 paused = Pos(*bug);
    bug->Update(1);
    EXPECT_EQ(Pos(*bug).x, paused.x);
}

TEST(CBugVisual, StarPathPausesAtItsTurningPointAndWalksBack)
{
    TBugRig rig;
    auto bug = rig.Bug("b*ee");
    ASSERT_NE(bug, nullptr);
    EXPECT_GT(bug->turnTime, bug->restartTime);
    bug->Update(0.01f);
    WaitOutPause(*bug);
    // 200 units right, 100 down: the turning point (210, 110).
    ASSERT_TRUE(RunToPause(*bug, 10));
    EXPECT_NEAR(Pos(*bug).x, 210, 1);
    EXPECT_NEAR(Pos(*bug).y, 110, 1);
    EXPECT_NEAR(Trans(*bug), 0, 0.05);
    WaitOutPause(*bug);
    // Back the same way, visible again: up towards (210, 10).
    for (int i = 0; i < 40; ++i)
        bug->Update(0.02f);
    EXPECT_NEAR(Pos(*bug).x, 210, 20);
    EXPECT_LT(Pos(*bug).y, 60);
    EXPECT_NEAR(Trans(*bug), 1, 1e-3);
}

TEST(CBugVisual, StarPathOfTwoLayersIsAPlainLoop)
{
    TBugRig rig;
    auto bug = rig.Bug("f*ly");
    ASSERT_NE(bug, nullptr);
    EXPECT_EQ(bug->turnTime, 0.0f);
    bug->Update(0.01f);
    WaitOutPause(*bug);
    // There and back (100 + 100 units) with no pause in between.
    ASSERT_TRUE(RunToPause(*bug, 10));
    EXPECT_NEAR(Pos(*bug).x, 10, 1);
    EXPECT_NEAR(Pos(*bug).y, 310, 1);
}

TEST(CBugVisual, FewerThanTwoPathLayersMakeNoBugAndOneLine)
{
    TBugRig rig;
    for (const char* name : {"moth", "nothing"}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(rig.Bug(name), nullptr) << name;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(name), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
    // The factory row makes no entity for it.
    TXmlNode element("BUG");
    element.AddAttribute("id", "moth");
    element.Flush();
    TLayerItem level("_@bug_moth", 0, 0, 0, 10, 10);
    testing::internal::CaptureStderr();
    EXPECT_EQ(MakeBugEntity(element, nullptr, level), nullptr);
    testing::internal::GetCapturedStderr();
}
