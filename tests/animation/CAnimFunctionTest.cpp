/*
 * Drives single animation functions by hand, binding them to a handle of a recording model and
 * updating them without starting an animation. Bind resolves the path, takes the handle over and
 * sets the start time; Update then advances that time by the step times the speed and writes the
 * spline's value. The tests pin who writes when two functions share a handle, and when a function
 * lets go of its binding.
 */
#include <gtest/gtest.h>

#include "AnimTestModels.h"

namespace {
// The animator owns the model and the animation, so both pointers are good as long as the fixture
// lives.
struct Fixture {
    CAnimator animator;
    TRecordingModel* model;
    CAnimator::CAnim* anim;
    Fixture()
    {
        model = new TRecordingModel(&animator, "m");
        animator.AddModelBack(model);
        anim = animator.AddAnimation("a");
    }
};
} // namespace

TEST(CAnimFunction, NewestBinderTakesTheHandleOver)
{
    Fixture fx;
    // The pairs are key time and value, so halfway through this line the value is 5.
    CAnimFunction1D* first = AddLine(*fx.anim, "f1", "m.trans", {{0, 0}, {1, 10}});
    CAnimFunction1D* second = AddLine(*fx.anim, "f2", "m.trans", {{0, 100}, {1, 200}});
    first->Bind();
    first->Update(0.5f);
    EXPECT_FLOAT_EQ(fx.model->trans.Get(), 5);
    second->Bind();
    first->Update(0.25f);
    // The first is silenced but still bound until its end.
    EXPECT_FLOAT_EQ(fx.model->trans.Get(), 5);
    EXPECT_TRUE(first->IsBound());
    second->Update(0.5f);
    EXPECT_FLOAT_EQ(fx.model->trans.Get(), 150);
    // The first has kept its own time while silenced: 0.5 + 0.25 + 1 = 1.75 is past its last key.
    first->Update(1);
    EXPECT_FALSE(first->IsBound());
}

TEST(CAnimFunction, WrongKindStillTakesOverButDoesNotBind)
{
    Fixture fx;
    auto* f2 = static_cast<CAnimFunction2D*>(fx.anim->AddFunction("v", "2d"));
    f2->SetHandlePath("m.pos");
    f2->spline.AddKey(0, TVec2(1, 1));
    f2->spline.AddKey(1, TVec2(3, 3));
    ASSERT_NE(f2->Bind(), nullptr);
    CAnimFunction1D* f1 = AddLine(*fx.anim, "f", "m.pos", {{0, 9}, {1, 9}});
    // A 1d function cannot drive a vector handle, so Bind returns null, but by then the earlier
    // function has lost the handle. Its update therefore leaves (0, 0) instead of writing (2, 2).
    EXPECT_EQ(f1->Bind(), nullptr);
    EXPECT_FALSE(f1->IsBound());
    f2->Update(0.5f);
    EXPECT_EQ(fx.model->pos.Get(), TVec2(0, 0));
}

TEST(CAnimFunction, UnresolvedPathKeepsEarlierBinding)
{
    Fixture fx;
    CAnimFunction1D* f = AddLine(*fx.anim, "f", "m.trans", {{0, 0}, {1, 10}});
    f->Bind();
    f->Update(0.5f);
    f->SetHandlePath("nothing.here");
    f->Bind();
    EXPECT_TRUE(f->IsBound());
    EXPECT_FLOAT_EQ(f->time, 0.5f);
}

TEST(CAnimFunction, CyclingDropsTheOvershoot)
{
    Fixture fx;
    CAnimFunction1D* f = AddLine(*fx.anim, "f", "m.angle", {{0, 0}, {1, 10}}, true);
    f->Bind();
    // The third update reaches 1.2, writes the end value 10 and restarts from 0 rather than from
    // 0.2, so the fourth gives 4 and not 6.
    float expect[] = {4, 8, 10, 4};
    for (float e : expect) {
        f->Update(0.4f);
        EXPECT_FLOAT_EQ(fx.model->angle.Get(), e);
    }
    EXPECT_FLOAT_EQ(f->time, 0.4f);
    EXPECT_TRUE(f->IsBound());
}

TEST(CAnimFunction, SpeedScalesFreezesAndReverses)
{
    struct Case {
        float speed;
        // The value after one update of 0.25. At speed -1 the time is -0.25 and the line is
        // continued below its first key, to -2.5.
        float expect;
    } cases[] = {{1, 2.5f}, {2, 5}, {0, 0}, {-1, -2.5f}};
    for (const Case& c : cases) {
        Fixture fx;
        CAnimFunction1D* f = AddLine(*fx.anim, "f", "m.angle", {{0, 0}, {1, 10}});
        f->Bind();
        f->Speed().Set(c.speed);
        f->Update(0.25f);
        EXPECT_FLOAT_EQ(fx.model->angle.Get(), c.expect) << c.speed;
        f->Update(0.25f);
        EXPECT_TRUE(f->IsBound()) << c.speed;
    }
    Fixture fx;
    CAnimFunction1D* f = AddLine(*fx.anim, "f", "m.angle", {{0, 0}, {1, 10}});
    f->Bind();
    f->Speed().Set(2);
    // 0.5 * 2 lands exactly on the last key, which still counts as running; only going past it
    // unbinds.
    f->Update(0.5f);
    EXPECT_TRUE(f->IsBound());
    f->Update(0.01f);
    EXPECT_FALSE(f->IsBound());
}

TEST(CAnimFunction, EmptySplineUnbindsAtFirstUpdate)
{
    Fixture fx;
    CAnimFunction1D* f = AddLine(*fx.anim, "f", "m.angle", {});
    f->Bind();
    // With no keys the end lies at 0, and a step of 0 does not pass it.
    f->Update(0);
    EXPECT_TRUE(f->IsBound());
    f->Update(0.1f);
    EXPECT_FALSE(f->IsBound());
}

TEST(CAnimFunction, TimeshiftIsTheStartTime)
{
    Fixture fx;
    CAnimFunction1D* f = AddLine(*fx.anim, "f", "m.angle", {{0, 0}, {1, 10}});
    // Set before Bind, which starts the time there: 0.5 + 0.25 = 0.75 gives 7.5.
    f->timeshift = 0.5f;
    f->Bind();
    f->Update(0.25f);
    EXPECT_FLOAT_EQ(fx.model->angle.Get(), 7.5f);
    EXPECT_EQ(f->GetTypeName(), "1d");
    EXPECT_TRUE(f->IsKindOf(CAnimFunction::ClassId()));
    EXPECT_TRUE(f->IsKindOf(CHandle::ClassId()));
    EXPECT_FALSE(f->IsKindOf(CAnimFunction2D::ClassId()));
}
