/*
 * Checks the link between safe pointers and the registry of the object they point to. A pointer
 * registers itself when it gains a target and leaves when it is retargeted, cleared or destroyed;
 * when the target dies, its registry notifies the pointers still listed, in order of registration.
 * The tests read Count() to follow the registrations and use a logging probe to see the order.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/util/TMath.h"
#include "engine/util/TSafePointer.h"

namespace {
// A target that derives from its registry, as parsed documents do.
struct Target : TSafePointerInterface<Target*> {
    int value = 7;
};

// A target that embeds its registry, as assets and handles do.
struct Embedding {
    TSafeRegistry registry;
    TSafeRegistry& GetSafeRegistry() { return registry; }
};

// Notes the order in which its target's registry nulls it.
struct TOrderProbe : ISafePointer {
    // The log is held by reference, so it must outlive the registry that notifies the probe.
    TOrderProbe(int id, std::vector<int>& log) : id(id), log(log) {}
    void OnTargetDestroyed() override { log.push_back(id); }
    int id;
    std::vector<int>& log;
};
} // namespace

TEST(TSafePointer, TargetDeathNullsEveryPointerAndKeepsTags)
{
    TRect rect(1, 2, 3, 4);
    auto* target = new Target;
    TSafePointer<Target*> a(target);
    TSafePointer<Target*> b = a;
    b.tag = &rect;
    TSafePointer<Target*> c;
    c = b;
    EXPECT_EQ(target->Count(), 3);
    EXPECT_EQ(c.tag, &rect);
    // Destroys the registry with three pointers listed. Their targets become null, but a tag
    // belongs to the pointer and survives.
    delete target;
    EXPECT_FALSE(a.IsValid());
    EXPECT_FALSE(b.IsValid());
    EXPECT_FALSE(c.IsValid());
    EXPECT_EQ(b.tag, &rect);
}

TEST(TSafePointer, EmptyCopiesRegisterNothingAndSelfAssignmentKeepsOneEntry)
{
    Embedding target;
    TSafePointer<Embedding*> empty;
    TSafePointer<Embedding*> copy = empty;
    EXPECT_FALSE(copy.IsValid());
    EXPECT_EQ(target.registry.Count(), 0);

    TSafePointer<Embedding*> p(&target);
    // Assigning through a reference exercises self-assignment without writing p = p.
    TSafePointer<Embedding*>& alias = p;
    p = alias;
    p = &target;
    EXPECT_EQ(target.registry.Count(), 1);
    {
        TSafePointer<Embedding*> q(p);
        EXPECT_EQ(target.registry.Count(), 2);
    }
    EXPECT_EQ(target.registry.Count(), 1);
    p = nullptr;
    EXPECT_EQ(target.registry.Count(), 0);
}

TEST(TSafePointer, RetargetingMovesRegistrationAndResetsTagOnRawAssignment)
{
    TRect rect;
    Target first, second;
    TSafePointer<Target*> p(&first);
    p.tag = &rect;
    // Assigning a raw pointer moves the registration and clears the tag, whereas copying from
    // another safe pointer carries its tag along.
    p = &second;
    EXPECT_EQ(first.Count(), 0);
    EXPECT_EQ(second.Count(), 1);
    EXPECT_EQ(p.tag, nullptr);
}

TEST(TSafePointer, GetRecordsTagAndTarget)
{
    TRect rect(0, 0, 10, 20);
    Target target;
    TSafePointer<Target*> p(&target);
    p.tag = &rect;
    // Get() must run before the two globals are checked, as it is what sets them.
    EXPECT_EQ(p.Get()->value, 7);
    EXPECT_EQ(ActiveTextureRegion, &rect);
    EXPECT_EQ(ActiveRegionTexture, &target);
    EXPECT_TRUE(p.IsKindOf(ISafePointer::ClassId()));
    EXPECT_TRUE(p.IsKindOf(TSafePointer<Target*>::ClassId()));
    EXPECT_FALSE(p.IsKindOf(TSafePointer<Embedding*>::ClassId()));
}

TEST(TSafePointer, ReleaseFollowsRegistrationOrderThroughManyRemovals)
{
    // Removing most pointers closes up the list; each survivor stays once, in its place.
    std::vector<int> released;
    std::vector<std::unique_ptr<TOrderProbe>> probes;
    auto registry = std::make_unique<TSafeRegistry>();
    for (int i = 0; i < 40; ++i) {
        probes.push_back(std::make_unique<TOrderProbe>(i, released));
        registry->Register(probes.back().get());
    }
    for (int i = 0; i < 40; ++i)
        if (i % 4 != 0)
            registry->Unregister(probes[i].get());
    // Probe 8 is still listed, so registering it again changes nothing; 5 had left, so it joins at
    // the end. Dropping 0 then leaves 4 to 36 in steps of four, plus 5: ten entries.
    registry->Register(probes[8].get());
    registry->Register(probes[5].get());
    registry->Unregister(probes[0].get());
    EXPECT_EQ(registry->Count(), 10);
    registry.reset();
    EXPECT_EQ(released, (std::vector<int>{4, 8, 12, 16, 20, 24, 28, 32, 36, 5}));
}

TEST(TSafePointerDeathTest, UnregisteringAnAbsentPointerStops)
{
    Target target;
    TSafePointer<Target*> p;
    EXPECT_DEATH(target.Unregister(&p), "not registered");
    // One that was registered and has gone, while another holds its old place.
    std::vector<int> log;
    TOrderProbe gone(0, log), other(1, log);
    target.Register(&gone);
    target.Unregister(&gone);
    target.Register(&other);
    EXPECT_DEATH(target.Unregister(&gone), "not registered");
    // EXPECT_DEATH runs its statement in a child process, so other is still listed here. It is
    // destroyed before target, whose registry would otherwise notify a dead probe.
    target.Unregister(&other);
}
