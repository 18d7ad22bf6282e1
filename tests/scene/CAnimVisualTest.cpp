/*
 * Checks the two animated visuals: the mesh visual, which drives all its dynamic objects as one,
 * and the picture visual with its single sprite. DoorVisual builds a mesh visual from an element
 * naming the door file, and Object reaches through the animator to one mesh to inspect its state.
 * The rig has to be created before DoorVisual is called, because its constructor writes that file.
 */
#include <gtest/gtest.h>

#include "engine/data/TXmlNode.h"
#include "scene/dynamic/CDynamicObject.h"
#include "tests/scene/AnimTestSupport.h"
#include "tests/scene/SceneRigs.h"

namespace {
// A mesh visual with `count` dynamic objects read from the door.
std::unique_ptr<CMaxVisual> DoorVisual(const std::string& attributes, int count = 1)
{
    // The tree is destroyed on return, so the visual must not depend on the element afterwards.
    TXmlNode root("file");
    ParseXml("<ANIM script=\"assets/dyn/door.dyn\" " + attributes + "/>", root);
    TXmlNode* element = nullptr;
    root.NextChild(&element);
    auto visual = std::make_unique<CMaxVisual>();
    for (int i = 0; i < count; ++i)
        visual->AddDynamicModel(*element);
    return visual;
}

// The index must be that of a dynamic object, as the result of the cast is dereferenced directly.
CDynamicObject& Object(CMaxVisual& v, int i) { return *SafeCast<CDynamicObject>(v.GetAnimator()->GetModelAt(i)); }
} // namespace

TEST(CAnimVisual, ClassChainsAnswerIsKindOf)
{
    CMaxVisual max;
    CPngVisual png;
    EXPECT_TRUE(max.IsKindOf(CAnimVisual::ClassId()));
    EXPECT_TRUE(max.IsKindOf(CVisual::ClassId()));
    EXPECT_TRUE(max.IsKindOf(IVisual::ClassId()));
    EXPECT_TRUE(png.IsKindOf(CAnimVisual::ClassId()));
    EXPECT_FALSE(png.IsKindOf(CMaxVisual::ClassId()));
}

TEST(CMaxVisual, TwoMeshesAreStartedSpedUpAndFinishedTogether)
{
    TAnimRig rig;
    auto v = DoorVisual("", 2);
    ASSERT_EQ(v->GetAnimator()->GetModelCount(), 2);
    v->PlayDynAnimation("B", false);
    v->SetSpeed(2);
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(Object(*v, i).GetCurrentAnimation(), nullptr);
        EXPECT_EQ(Object(*v, i).GetCurrentAnimation()->name, "B");
        // Speed 1 gives a frame time of 33, so speed 2 halves it to 16 with the fraction dropped.
        // The value has to reach both meshes.
        EXPECT_EQ(Object(*v, i).frameTime, 16);
    }
    EXPECT_EQ(v->GetAnimationName(), "B");
    EXPECT_TRUE(v->IsPlaying());
    v->FinishAnimation();
    EXPECT_FALSE(v->IsPlaying());
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(Object(*v, i).IsAtEnd());
}

TEST(CMaxVisual, StopLoopEndsLoopingAtOnceButPlayingOnlyAtTheLastFrame)
{
    TAnimRig rig;
    auto v = DoorVisual("");
    v->PlayDynAnimation("spin", false);
    EXPECT_TRUE(v->IsLooping());
    // Only the repeating ends here; the current pass still runs to its last frame.
    v->StopLoop();
    EXPECT_FALSE(v->IsLooping());
    EXPECT_TRUE(v->IsPlaying());
    // Twelve frames of about 33 ms need roughly 0.4 seconds. The limit of 100 steps, 5 seconds,
    // keeps an animation that never ends from hanging the test.
    for (int i = 0; i < 100 && v->IsPlaying(); ++i)
        v->Update(0.05f);
    EXPECT_FALSE(v->IsPlaying());
}

TEST(CMaxVisual, TheElementSpeedBecomesTheFrameTime)
{
    TAnimRig rig;
    const struct {
        const char* attributes;
        int frameTime;
    } cases[] = {{"speed=\"3\"", 11}, {"speed=\"1\"", 33}, {"speed=\"0.5\"", 66}, {"", 33}};
    for (const auto& c : cases)
        EXPECT_EQ(Object(*DoorVisual(c.attributes), 0).frameTime, c.frameTime) << c.attributes;
    EXPECT_EQ(FrameTimeOfSpeed(3), 11);
}

TEST(CMaxVisual, WithoutDynamicObjectsEverythingIsFalse)
{
    TAnimRig rig;
    // One visual stays as constructed and the other has had its animator reset; both states must
    // answer without a mesh.
    CMaxVisual bare;
    CMaxVisual empty;
    empty.ResetAnimator();
    for (CMaxVisual* v : {&bare, &empty}) {
        EXPECT_FALSE(v->IsPlaying());
        EXPECT_FALSE(v->IsLooping());
        EXPECT_FALSE(v->HitTestPixel({150, 150}));
        EXPECT_FALSE(v->HitTestBox({150, 150}));
        EXPECT_EQ(v->GetAnimationName(), "");
    }
}

TEST(CMaxVisual, HitTestsFollowTheMesh)
{
    TAnimRig rig;
    auto v = DoorVisual("");
    v->PlayDynAnimation("A", true);
    // A step of zero lets the visual take up its first pose without moving the animation on.
    v->Update(0);
    EXPECT_TRUE(v->HitTestBox({150, 150}));
    EXPECT_FALSE(v->HitTestBox({300, 300}));
    EXPECT_TRUE(v->HitTestPixel({150, 150}));
}

TEST(CPngVisual, HasOneSpriteAndNothingToLoopOrName)
{
    TAnimRig rig;
    CPngVisual png;
    ASSERT_NE(png.GetAnimator(), nullptr);
    // The cross-fade animators address the sprite by the id "entity", so the name matters.
    EXPECT_NE(png.GetAnimator()->GetModel("entity"), nullptr);
    EXPECT_EQ(png.GetAnimationName(), "default");
    EXPECT_FALSE(png.IsLooping());
    // Without a state handle the animation counts as finished at once.
    png.FinishAnimation();
    EXPECT_FALSE(png.IsPlaying());
}
