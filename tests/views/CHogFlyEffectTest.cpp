/*
 * Flies a found item along a curve to the task area and checks when it is counted, when it leaves
 * the view and when the effect ends. The fixture loads the scene, starts the task, marks the cup
 * as found and hands a flight to the quest's effect list. Tests either step the flight directly or
 * run whole frames of the rig. Arrival and the end of the effect are separate moments, because
 * trail particles can outlive the arrival.
 */
#include <gtest/gtest.h>

#include "quest/CHiddenTask.h"
#include "scene/effects/CHogFlyEffect.h"
#include "scene/particles/CParticleSystem.h"
#include "tests/views/HogTestSupport.h"

namespace {
// The scene of kThreeItems with t1 playing, the cup found (as its default
// script does) and a flight from (10, 20) to (300, 400) under way.
struct TFlight {
    explicit TFlight(int trail = 10, const std::string& attributes = "") : rig(trail)
    {
        view = rig.Load(kThreeItems, attributes);
        AddHogTask(*rig.quest, "t1");
        cup = rig.Item("cup");
        rig.quest->SetAnimation("cup", "done");
        flight = new CHogFlyEffect(cup, 10, 20, 300, 400);
        rig.quest->AddEffect(flight);
    }
    int Remaining() const
    {
        auto* task = SafeCast<CHiddenTask>(TaskArea(*view)->GetSlots()[0].get());
        return task->GetCount() - task->GetFound();
    }

    // The rig is declared first, so it is built before the pointers below are filled from it.
    THogRig rig;
    CHogView* view = nullptr;
    CHogItem* cup = nullptr;
    CHogFlyEffect* flight = nullptr;
};
} // namespace

TEST(CHogFlyEffect, TrailFollowsTheCurveAndTheItemIsCountedOnArrival)
{
    TFlight fx;
    const BezierCurve& c = fx.flight->GetCurve();
    // The inner control points lie 100 units from the ends in y: 20 + 100 = 120 and 400 - 100 =
    // 300.
    EXPECT_EQ(c.p1.y, 120);
    EXPECT_EQ(c.p2.y, 300);
    EXPECT_EQ(c.p3.x, 300);
    // 1.5 s along the curve, then one more step arrives.
    for (int i = 0; i <= 30; ++i)
        fx.flight->Update(0.05f);
    // After 31 updates the item is still under way and all three are left to find. The 32nd update
    // below makes the arrival, which takes the count down to 2.
    EXPECT_FALSE(fx.flight->IsFinished());
    EXPECT_TRUE(fx.cup->IsFound());
    EXPECT_EQ(fx.Remaining(), 3);
    EXPECT_GT(fx.flight->GetParticles()->GetParticleCount(), 0);
    fx.flight->Update(0.05f);
    EXPECT_TRUE(fx.flight->IsFinished());
    // Finished means the item has been counted; done also waits for the trail's remaining
    // particles. Without a trail both become true in the same update, as the next test shows.
    EXPECT_FALSE(fx.flight->IsDone());
    EXPECT_EQ(fx.Remaining(), 2);
    EXPECT_EQ(fx.rig.Count("event collect cup"), 1);
    // Removed from the view; the done effect ends with the found flag.
    fx.rig.Frame();
    EXPECT_EQ(fx.rig.Item("cup"), nullptr);
    for (int i = 0; i < 30 && fx.rig.quest->GetEffects().Count(); ++i)
        fx.rig.Frame();
    EXPECT_EQ(fx.rig.quest->GetEffects().Count(), 0);
    EXPECT_EQ(fx.rig.Count("event collect cup"), 1);
}

TEST(CHogFlyEffect, TrailWithoutParticlesCollectsAtTheFirstUpdate)
{
    TFlight fx(0);
    fx.flight->Update(0.01f);
    EXPECT_TRUE(fx.flight->IsDone());
    EXPECT_TRUE(fx.flight->IsFinished());
    EXPECT_FALSE(fx.cup->IsFound());
    EXPECT_EQ(fx.cup->GetValue("del"), "true");
    EXPECT_EQ(fx.cup->GetValue("animation"), "");
    EXPECT_EQ(fx.Remaining(), 2);
    // Cut short afterwards: no second count.
    fx.flight->OnFinish();
    EXPECT_EQ(fx.rig.Count("event collect cup"), 1);
}

TEST(CHogFlyEffect, OnlyParalelFalseWithNotDeleteTrueKeepsTheCollectedItem)
{
    const struct {
        const char* attributes;
        bool kept;
    } cases[] = {
        {R"(paralel="false" not_delete="true")", true}, {R"(paralel="false")", false},
        {R"(not_delete="true")", false},                {"", false},
    };
    for (const auto& c : cases) {
        TFlight fx(0, c.attributes);
        fx.flight->Update(0.01f);
        // This update is where the view drops items marked for deletion. A kept item carries the
        // same "del" mark, so the mark alone does not tell whether it stays.
        fx.view->Update(0);
        CHogItem* cup = fx.rig.Item("cup");
        EXPECT_EQ(cup != nullptr, c.kept) << c.attributes;
        if (cup) {
            EXPECT_EQ(cup->GetValue("del"), "true");
        }
    }
}

TEST(CHogFlyEffect, ItemDeletedDuringTheFlightGetsNoEndAction)
{
    TFlight fx;
    // Ten updates make 0.5 s, a third of the 1.5 s flight, so the item disappears well before
    // arrival.
    for (int i = 0; i < 10; ++i)
        fx.flight->Update(0.05f);
    fx.view->RemoveEntity(fx.cup);
    fx.view->Update(0);
    // The frame limit turns an effect that never ends into a failed check instead of an endless
    // loop.
    for (int i = 0; i < 60 && fx.rig.quest->GetEffects().Count(); ++i)
        fx.rig.Frame();
    EXPECT_EQ(fx.rig.quest->GetEffects().Count(), 0);
    EXPECT_EQ(fx.rig.Count("event collect cup"), 0);
    EXPECT_EQ(fx.Remaining(), 3);
}

TEST(CHogFlyEffect, FinishEffectsBeforeArrivalCountsTheItemOnce)
{
    TFlight fx;
    fx.flight->Update(0.05f);
    fx.flight->Update(0.05f);
    EXPECT_FALSE(fx.flight->IsFinished());
    fx.rig.quest->FinishEffects();
    EXPECT_EQ(fx.rig.Count("event collect cup"), 1);
    EXPECT_EQ(fx.Remaining(), 2);
    EXPECT_EQ(fx.rig.quest->GetEffects().Count(), 0);
}
