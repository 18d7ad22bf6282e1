/*
 * Checks when an effect list updates, finishes and deletes its effects, above all when an effect
 * changes the list from inside its own update. Probe effects write each event into a shared
 * journal, and the tests compare the whole journal, so the order of events counts as much as their
 * presence. The journal has to outlive every probe, because even the destructor writes to it; the
 * fixture holds it as a member while the lists are local to the tests.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scene/effects/CBaseEffect.h"

namespace {

// Records what happens to it in a shared journal; may act during its update.
class TProbeEffect : public CBaseEffect {
public:
    TProbeEffect(std::string name, std::vector<std::string>& journal) : name(std::move(name)), journal(journal) {}
    ~TProbeEffect() override { journal.push_back("delete " + name); }
    // The counter rises only after the action, so an action that reads it sees 0 during the first
    // update.
    void Update(float) override
    {
        journal.push_back("update " + name);
        if (onUpdate)
            onUpdate();
        // Touches its own state after the action: deleted too early, ASan would see it.
        ++updates;
    }
    void Draw() override { journal.push_back("draw " + name); }
    void OnFinish() override { journal.push_back("finish " + name); }

    std::string name;
    std::vector<std::string>& journal;
    std::function<void()> onUpdate;
    int updates = 0;
};

class TEffectListTest : public ::testing::Test {
protected:
    // The caller has to add the result to a list, which then owns it and deletes it.
    TProbeEffect* Make(const std::string& name, bool done = false)
    {
        auto* e = new TProbeEffect(name, journal);
        if (done)
            e->SetDone();
        return e;
    }
    std::vector<std::string> journal;
};

using Lines = std::vector<std::string>;

}  // namespace

TEST(CBaseEffect, DoneIsSetOnceAndTheClassTestKnowsOnlyTheBase)
{
    // Declared before the effect so that it is destroyed after it, when the last "delete" line has
    // been written.
    std::vector<std::string> journal;
    TProbeEffect e("a", journal);
    EXPECT_FALSE(e.IsDone());
    e.SetDone();
    EXPECT_TRUE(e.IsDone());
    EXPECT_TRUE(e.IsKindOf(CBaseEffect::ClassId()));
    journal.clear();
}

TEST_F(TEffectListTest, TwoDoneEffectsAreReapedOnePerFrameAndBlockTheOnesBehind)
{
    TEffectList list;
    list.Add(Make("a", true));
    list.Add(Make("b", true));
    list.Add(Make("c"));
    list.Update(0.1f);
    // Removing "a" ends the walk for this frame: "b" is not reaped, and "c" is not updated until
    // both are gone in the third frame.
    EXPECT_EQ(journal, Lines({"delete a"}));
    journal.clear();
    list.Update(0.1f);
    EXPECT_EQ(journal, Lines({"delete b"}));
    journal.clear();
    list.Update(0.1f);
    EXPECT_EQ(journal, Lines({"update c"}));
    EXPECT_EQ(list.Count(), 1);
}

TEST_F(TEffectListTest, AnEffectAddedDuringAnUpdateEndsTheWalkAndRunsNextFrame)
{
    TEffectList list;
    TProbeEffect* a = Make("a");
    a->onUpdate = [&] {
        // Adds once only; without the test, every later frame would add another effect.
        if (a->updates == 0)
            list.Add(Make("new"));
    };
    list.Add(a);
    list.Add(Make("b"));
    list.Update(0.1f);
    // The walk stops right after "a", so "b" misses this frame too, not only the new effect.
    EXPECT_EQ(journal, Lines({"update a"}));
    journal.clear();
    list.Update(0.1f);
    EXPECT_EQ(journal, Lines({"update a", "update b", "update new"}));
}

TEST_F(TEffectListTest, ADoneEffectIsDrawnUntilReapedAndUpdatedWhileReapingIsHeld)
{
    TEffectList list;
    TProbeEffect* a = Make("a");
    // Marking itself done during an update deletes nothing yet: the effect can still be drawn in
    // the same frame.
    a->onUpdate = [&] { a->SetDone(); };
    list.Add(a);
    list.Update(0.1f);
    list.Draw();
    // With reaping held, the done effect is updated like a running one.
    list.Update(0.1f, false);  // drawing into a texture: nothing is deleted
    EXPECT_EQ(journal, Lines({"update a", "draw a", "update a"}));
    journal.clear();
    list.Update(0.1f);
    EXPECT_EQ(journal, Lines({"delete a"}));
}

TEST_F(TEffectListTest, FinishAllRunsEveryEndActionAndLeavesKeptEffectsToTheWalk)
{
    TEffectList list;
    list.Add(Make("a"));
    TProbeEffect* mover = Make("mover");
    list.Add(mover);
    list.Add(Make("c"));
    // The function returns true for effects to keep. These get their end action and the done mark,
    // but stay in the list.
    list.FinishAll([&](CBaseEffect* e) { return e == mover; });
    // A kept effect (a flight) lands what it carries now, and is only deleted later.
    EXPECT_EQ(journal, Lines({"finish a", "delete a", "finish mover", "finish c", "delete c"}));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_TRUE(mover->IsDone());
    journal.clear();
    list.Update(0.1f);
    EXPECT_EQ(journal, Lines({"delete mover"}));
}

TEST_F(TEffectListTest, AListDestroyedByItsOwnEffectIsNotTouchedAgain)
{
    // The owner (an entity) dies inside one of its effects' updates.
    auto list = std::make_unique<TEffectList>();
    TProbeEffect* killer = Make("killer");
    // Destroys the list while its own Update is still running, so that Update may not read any
    // member after the effect returns.
    killer->onUpdate = [&] { list.reset(); };
    list->Add(Make("a"));
    list->Add(killer);
    list->Add(Make("c"));
    // This pointer is stale once the update has returned and must not be used again.
    TEffectList* raw = list.get();
    raw->Update(0.1f);
    // "a" and "c" went with the list; the running effect only after its update returned.
    EXPECT_EQ(journal, Lines({"update a", "update killer", "delete a", "delete c", "delete killer"}));
}

TEST_F(TEffectListTest, ClearingTheListDuringAnUpdateEndsTheWalkSafely)
{
    TEffectList list;
    TProbeEffect* clearer = Make("clearer");
    clearer->onUpdate = [&] { list.Clear(); };
    list.Add(clearer);
    list.Add(Make("b"));
    list.Update(0.1f);
    // The effect behind is deleted at once without being updated, but the running one only after
    // its update has returned, because it still writes to its own counter.
    EXPECT_EQ(journal, Lines({"update clearer", "delete b", "delete clearer"}));
    EXPECT_TRUE(list.Empty());
    // Another frame on the emptied list must simply do nothing.
    list.Update(0.1f);
}
