/*
 * Once InstallSceneModels has run, the tests here ask CAnimator's factories for models by type
 * name and by binary number, and check the class of what comes back.
 */
#include <gtest/gtest.h>

#include "animation/CAnimator.h"
#include "scene/SceneModels.h"

TEST(SceneModels, FactoryMakesSceneModelsOnceInstalled)
{
    InstallSceneModels();
    CAnimator animator;
    struct Case {
        const char* type;
        TClassId id;
    } cases[] = {{"fog", CAnimModel::ClassId()},
                 {"part_system", CParticleSystem::ClassId()},
                 {"dynamic_object", CDynamicObject::ClassId()}};
    for (const Case& c : cases) {
        CHandle* model = CAnimator::CreateModel(c.type, "m", animator);
        ASSERT_NE(model, nullptr) << c.type;
        EXPECT_TRUE(model->IsKindOf(c.id));
        EXPECT_TRUE(model->IsKindOf(CAnimModel::ClassId()));
        // The fog keeps the class test of its base.
        if (c.type == std::string("fog")) {
            EXPECT_NE(dynamic_cast<CFog*>(model), nullptr);
        }
        animator.AddModelBack(model);
    }
    // This model is not added to the animator, so the test holds and deletes it itself.
    std::unique_ptr<CHandle> binary(CAnimator::CreateBinaryModel(3, "d", animator));
    EXPECT_TRUE(binary && binary->IsKindOf(CSpriteTransformModel::ClassId()));
    // A particle system is among the added models, but no frame has run, so nothing is alive.
    EXPECT_FALSE(animator.HasLiveParticles());
}
