/*
 * Checks that the model factory yields a camera whose handles can be reached by path, and that
 * loading XML attributes fills those handles or falls back to defaults. The second test builds a
 * new node and camera per table row, so no value carries over between rows.
 */
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "animation/CAnimator.h"
#include "animation/CCamera.h"
#include "engine/data/TXmlNode.h"

TEST(CCamera, IsMadeByTheFactoryAsAPlainHandle)
{
    CAnimator animator;
    // The unique_ptr owns the model and, being declared after the animator, destroys it first.
    std::unique_ptr<CHandle> made(CAnimator::CreateModel("camera", "camera", animator));
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->IsKindOf(CCamera::ClassId()));
    EXPECT_TRUE(made->IsKindOf(CHandle::ClassId()));
    auto* camera = static_cast<CCamera*>(made.get());
    // Comparing addresses shows that a path leads to the camera's own member, not to a copy.
    EXPECT_EQ(camera->FindByPath("pos"), &camera->pos);
    EXPECT_EQ(camera->FindByPath("scale"), &camera->scale);
    EXPECT_EQ(camera->FindByPath("angle"), &camera->angle);
    EXPECT_EQ(camera->FindByPath("size"), &camera->size);
    EXPECT_EQ(camera->FindByPath("shift"), &camera->shift);
    EXPECT_NE(camera->FindByPath("shift.x"), nullptr);
    EXPECT_EQ(camera->scale.Get(), 0.0f);  // every handle 0 before loading
}

TEST(CCamera, LoadXmlReadsPairsOnlyWhenBothAreGiven)
{
    using TAttrs = std::vector<std::pair<const char*, const char*>>;
    // Expected values after loading: a lone x leaves pos at (640, 384), fractions are cut towards
    // zero (100.9 gives 100, -3.9 gives -3), and an empty scale gives 1, just as a missing one
    // does.
    struct TCase {
        TAttrs attrs;
        TVec2 pos, size, shift;
        float scale, angle;
    } cases[] = {
        {{}, {640, 384}, {640, 384}, {0, 0}, 1.0f, 0.0f},
        {{{"x", "100"}}, {640, 384}, {640, 384}, {0, 0}, 1.0f, 0.0f},
        {{{"x", "100.9"}, {"y", "50"}, {"scale", "1.5"}, {"angle", "0.25"}}, {100, 50}, {640, 384}, {0, 0}, 1.5f, 0.25f},
        {{{"size_x", "800.7"}, {"size_y", "-3.9"}, {"shift_x", "4"}, {"shift_y", "5"}, {"scale", ""}},
         {640, 384}, {800, -3}, {4, 5}, 1.0f, 0.0f},
    };
    for (const TCase& c : cases) {
        TXmlNode node("MODEL");
        for (const auto& [key, value] : c.attrs)
            node.AddAttribute(key, value);
        node.Flush();
        CCamera camera("camera");
        camera.LoadXml(node);
        EXPECT_EQ(camera.pos.Get().x, c.pos.x);
        EXPECT_EQ(camera.pos.Get().y, c.pos.y);
        EXPECT_EQ(camera.size.Get().x, c.size.x);
        EXPECT_EQ(camera.size.Get().y, c.size.y);
        EXPECT_EQ(camera.shift.Get().x, c.shift.x);
        EXPECT_EQ(camera.shift.Get().y, c.shift.y);
        EXPECT_FLOAT_EQ(camera.scale.Get(), c.scale);
        EXPECT_FLOAT_EQ(camera.angle.Get(), c.angle);
    }
}
