/*
 * Exercises the animator as a whole: starting, running and stopping animations, firing their
 * events, handing handles from function to function, and keeping the model list in order while it
 * changes. SetAnimation binds an animation's functions and fires its events at time 0; Update then
 * updates the models, advances the functions and fires the events that have come due. Recording
 * models and log items write to a shared list of strings, so many tests compare the whole sequence
 * of calls at once. The last tests compare sprites with the handles that drive them, because an
 * animator may pass over models whose input has not changed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "AnimTestModels.h"
#include "animation/CCommonHandles.h"
#include "animation/CSpriteAnimModel.h"
#include "engine/render/TSprite.h"

namespace {
// An animator with one model "m" and a log of fired event ids.
struct Fixture {
    CAnimator animator;
    TRecordingModel* model;
    std::vector<std::string> log;
    Fixture()
    {
        // The model gets the address of the fixture's log, so its entries interleave with those of
        // other models given the same log.
        model = new TRecordingModel(&animator, "m", &log);
        animator.AddModelBack(model);
    }
};

// Records each firing through a custom item.
struct TLogItem : CAnimEvent::CEventItem {
    // The id goes to the base class as the item's name, which is what Execute writes.
    TLogItem(std::vector<std::string>* log, const std::string& id) : CEventItem(id), log(log) {}
    void Execute(CAnimator&) override { log->push_back(name); }
    std::vector<std::string>* log;
};

// Appends without sorting, so a test that adds events out of time order has to call SortEvents
// before starting. The event stays owned by the animation, and the returned pointer is for further
// settings.
CAnimEvent* AddLogEvent(CAnimator::CAnim& anim, std::vector<std::string>& log, const std::string& id, float t)
{
    CAnimEvent* e = anim.AddEvent();
    e->name = id;
    e->time = t;
    e->items.push_back(std::make_unique<TLogItem>(&log, id));
    return e;
}
} // namespace

TEST(CAnimator, StartEventFiresOnceOnSetNotOnFirstUpdate)
{
    CAnimator animator;
    std::vector<std::string> log;
    CAnimator::CAnim* a = animator.AddAnimation("a");
    AddLogEvent(*a, log, "start", 0);
    // The event at 0 fires inside SetAnimation. The first update covers only times after 0, so it
    // does not fire it again.
    animator.SetAnimation("a");
    animator.Update(0.1f);
    animator.Update(0.1f);
    EXPECT_EQ(log, std::vector<std::string>{"start"});
}

TEST(CAnimator, EventsFireOnClosedIntervalInListOrder)
{
    CAnimator animator;
    std::vector<std::string> log;
    CAnimator::CAnim* a = animator.AddAnimation("a");
    AddLogEvent(*a, log, "late", 2.0f);
    AddLogEvent(*a, log, "A", 1.0f);
    AddLogEvent(*a, log, "B", 1.0f);
    AddLogEvent(*a, log, "edge", 0.5f);
    AddLogEvent(*a, log, "end", 1.5f);
    // Gives edge 0.5, A 1.0, B 1.0, end 1.5, late 2.0; the two at 1.0 keep the order in which they
    // were added.
    a->SortEvents();
    animator.SetAnimation("a");
    animator.Update(0.5f);
    EXPECT_EQ(log, std::vector<std::string>{"edge"});
    log.clear();
    // Covers the times after 0.5 up to and including 1.5, so "late" at 2.0 stays unfired.
    animator.Update(1.0f);
    // The event at the previous time (0.5) is done; the one at the new time fires.
    EXPECT_EQ(log, (std::vector<std::string>{"A", "B", "end"}));
}

TEST(CAnimator, ShortCycleFiresSeveralTimesInOneUpdate)
{
    CAnimator animator;
    std::vector<std::string> log;
    CAnimator::CAnim* a = animator.AddAnimation("a");
    CAnimEvent* e = AddLogEvent(*a, log, "tick", 1.0f);
    e->cycle = true;
    e->cycleTime = 0.25f;
    animator.SetAnimation("a");
    // One update catches up on the repeats at 1, 1.25, 1.5, 1.75 and 2. Each firing moves the
    // event's own time on by 0.25, which leaves it at 2.25.
    animator.Update(2.0f);
    EXPECT_EQ(log.size(), 5u);
    EXPECT_FLOAT_EQ(e->time, 2.25f);
    // Not restored on restart.
    animator.SetAnimation("a");
    EXPECT_FLOAT_EQ(e->time, 2.25f);
}

TEST(CAnimator, NonPositiveCycleTimeFiresOnceWithoutHanging)
{
    // A repeat step of 0 or less would never carry the event's time past the end of the update, so
    // such an event has to fire once and stop. The event at 0 covers firing from SetAnimation and
    // the one at 1 firing from Update, hence two entries.
    for (float cycleTime : {0.0f, -1.0f}) {
        CAnimator animator;
        std::vector<std::string> log;
        CAnimator::CAnim* a = animator.AddAnimation("a");
        for (float t : {0.0f, 1.0f}) {
            CAnimEvent* e = AddLogEvent(*a, log, "e", t);
            e->cycle = true;
            e->cycleTime = cycleTime;
        }
        animator.SetAnimation("a");
        animator.Update(5);
        EXPECT_EQ(log.size(), 2u);
    }
}

TEST(CAnimator, RunAnimationFiresOnlyStartEventsAndKeepsCurrent)
{
    CAnimator animator;
    std::vector<std::string> log;
    AddLogEvent(*animator.AddAnimation("main"), log, "main0", 0);
    CAnimator::CAnim* side = animator.AddAnimation("side");
    AddLogEvent(*side, log, "side0", 0);
    AddLogEvent(*side, log, "side1", 1);
    animator.SetAnimation("main");
    // Fires side0 at once, but the time of "side" is not advanced afterwards, so side1 stays
    // silent even after an update of 2.
    animator.RunAnimation("side");
    animator.Update(2);
    EXPECT_EQ(log, (std::vector<std::string>{"main0", "side0"}));
    EXPECT_EQ(animator.GetCurrentAnimationName(), "main");
    EXPECT_EQ(animator.GetAnimation("nothing"), nullptr);
    // Unknown names are ignored by both calls and leave the current animation as it was.
    animator.RunAnimation("nothing");
    animator.SetAnimation("nothing");
    EXPECT_EQ(animator.GetCurrentAnimationName(), "main");
}

TEST(CAnimator, NoSetCurrentAnimationRunsWithoutBecomingCurrent)
{
    CAnimator animator;
    std::vector<std::string> log;
    animator.AddAnimation("main");
    AddLogEvent(*animator.AddAnimation("side"), log, "s", 0);
    animator.GetAnimation("side")->noSetCurrent = true;
    animator.SetAnimation("main");
    // With noSetCurrent, SetAnimation behaves like RunAnimation: the event at 0 fires, and "main"
    // stays current.
    animator.SetAnimation("side");
    EXPECT_EQ(animator.GetCurrentAnimationName(), "main");
    EXPECT_EQ(log.size(), 1u);
}

TEST(CAnimator, NewAnimationSilencesOldFunctionsOnSharedHandlesOnly)
{
    Fixture fx;
    CAnimator::CAnim* a = fx.animator.AddAnimation("a");
    AddLine(*a, "fa1", "m.angle", {{0, 0}, {1, 1}}, true);
    AddLine(*a, "fa2", "m.trans", {{0, 0}, {1, 1}}, true);
    CAnimator::CAnim* b = fx.animator.AddAnimation("b");
    // Shares only m.trans with the first animation, so only fa2 should lose its handle.
    AddLine(*b, "fb", "m.trans", {{0, 50}, {10, 50}});
    fx.animator.SetAnimation("a");
    fx.animator.Update(0.5f);
    fx.animator.SetAnimation("b");
    fx.animator.Update(0.25f);
    // fa1 keeps running after the switch and reaches 0.5 + 0.25.
    EXPECT_FLOAT_EQ(fx.model->angle.Get(), 0.75f);
    EXPECT_FLOAT_EQ(fx.model->trans.Get(), 50);
    // A silenced function is not removed from the running ones; this one cycles and so never
    // reaches an end.
    EXPECT_TRUE(fx.animator.IsRunning(a->FindFunction("fa2")));
}

TEST(CAnimator, ItemsRunInOrderAndSetValueReadsSourceWhenFiring)
{
    Fixture fx;
    auto* source = new CFloatAnimModel("src");
    fx.animator.AddModelBack(source);
    CAnimator::CAnim* a = fx.animator.AddAnimation("a");
    CAnimEvent* e = a->AddEvent();
    e->time = 1;
    // The path of the source is kept and read when the event fires, which is why setting the
    // source to 7 after the start still counts.
    e->AddSetValueFrom("m.angle", "src", "copy");
    e->AddSetValue("m.scale", 3, "");
    // Writes a vector handle from two numbers. The float item after it must neither change the
    // position nor stop the event.
    e->AddSetValue2d("m.pos", "", 4, 5);
    e->AddSetValue("m.pos", 9, "");  // not a float handle: skipped
    fx.animator.SetAnimation("a");
    source->Set(7);
    fx.animator.Update(1);
    EXPECT_EQ(fx.model->angle.Get(), 7);
    EXPECT_EQ(fx.model->scale.GetVector(), TVec2(3, 3));
    EXPECT_EQ(fx.model->pos.Get(), TVec2(4, 5));
    // Items are found by name within one kind, so "copy" is not found as a set-animation item.
    EXPECT_NE(e->FindSetValue("copy"), nullptr);
    EXPECT_EQ(e->FindSetAnimation("copy"), nullptr);
}

TEST(CAnimator, UnhandleFreezesAHandleForGood)
{
    Fixture fx;
    CAnimator::CAnim* a = fx.animator.AddAnimation("a");
    CAnimFunction1D* f = AddLine(*a, "f", "m.angle", {{0, 0}, {1, 10}}, true);
    CAnimEvent* e = a->AddEvent();
    e->time = 0.5f;
    e->AddUnhandle("m.angle");
    fx.animator.SetAnimation("a");
    fx.animator.Update(0.5f);
    // Whatever value the handle had when it was released is the reference; the test does not
    // depend on the exact number.
    float frozen = fx.model->angle.Get();
    fx.animator.Update(0.3f);
    // Takes the function to 1.7, past its last key at 1, to show that starting a new cycle does
    // not take the handle back.
    fx.animator.Update(0.9f);
    EXPECT_EQ(fx.model->angle.Get(), frozen);
    EXPECT_TRUE(f->IsBound());
}

TEST(CAnimator, DeactivateKeepsTheAnimationCurrent)
{
    CAnimator animator;
    CAnimator::CAnim* a = animator.AddAnimation("a");
    a->AddEvent()->AddDeactivate();
    // The time is set before the animation starts; the event must not fire with the start, because
    // the test first checks that the animation plays.
    a->events[0]->time = 1;
    animator.SetAnimation("a");
    EXPECT_TRUE(a->IsPlaying());
    animator.Update(1);
    EXPECT_FALSE(a->IsPlaying());
    // Playing and being current are separate states: deactivating ends the first and keeps the
    // second.
    EXPECT_EQ(animator.GetCurrentAnimationName(), "a");
}

TEST(CAnimator, FastForwardStopsAtActiveFunctionEnd)
{
    Fixture fx;
    CAnimator::CAnim* a = fx.animator.AddAnimation("a");
    AddLine(*a, "f", "m.angle", {{0, 0}, {2, 10}});
    // Names the function whose end stops the fast-forward.
    a->activeFunctionName = "f";
    fx.animator.SetAnimation("a");
    fx.animator.FastForward();
    // Fast-forward steps by 0.5. Four updates reach 2 exactly, which still counts as running, and
    // the fifth passes the last key and ends the function.
    EXPECT_EQ(fx.model->updates, 5);
    EXPECT_FALSE(a->playing);
    EXPECT_EQ(fx.model->angle.Get(), 10);
}

TEST(CAnimator, FastForwardIsCappedAtTwentyOneUpdates)
{
    Fixture fx;
    fx.animator.AddAnimation("a");
    fx.animator.SetAnimation("a");
    fx.animator.FastForward();
    // Without an active function nothing ends the loop but its cap: 21 * 0.5 = 10.5 seconds, with
    // the animation still playing.
    EXPECT_EQ(fx.model->updates, 21);
    EXPECT_FLOAT_EQ(fx.animator.GetCurrentAnimation()->time, 10.5f);
    EXPECT_TRUE(fx.animator.GetCurrentAnimation()->playing);
}

TEST(CAnimator, StopAnimationLeavesStartValues)
{
    Fixture fx;
    CAnimator::CAnim* a = fx.animator.AddAnimation("a");
    CAnimFunction1D* f = AddLine(*a, "f", "m.angle", {{0, 0}, {2, 10}});
    // The start value is therefore the one at time 1, halfway up the line, which is 5.
    f->timeshift = 1;
    fx.animator.SetAnimation("a");
    fx.animator.Update(0.7f);
    // Before this the function stands at 1.7 with the value 8.5. Stopping puts the start value
    // back, clears the current name and takes the function out of the running ones, so the later
    // update changes nothing.
    fx.animator.StopAnimation();
    EXPECT_FLOAT_EQ(fx.model->angle.Get(), 5);
    EXPECT_EQ(fx.animator.GetCurrentAnimationName(), "");
    EXPECT_FALSE(fx.animator.IsRunning(f));
    fx.animator.Update(1);
    EXPECT_FLOAT_EQ(fx.model->angle.Get(), 5);
}

TEST(CAnimator, HandleLookupPrefersModelsOverRunningFunctions)
{
    Fixture fx;
    CAnimator::CAnim* a = fx.animator.AddAnimation("a");
    CAnimFunction1D* f = AddLine(*a, "spin", "m.angle", {{0, 0}, {1, 1}}, true);
    fx.animator.SetAnimation("a");
    // No model is called "spin" yet, so the first part of the path is looked up among the running
    // functions.
    EXPECT_EQ(fx.animator.GetHandle("spin.speed_k"), &f->Speed());
    fx.animator.AddModelBack(new TRecordingModel(&fx.animator, "spin"));
    // Once a model has the name, the lookup does not fall back to the function when that model has
    // no such handle.
    EXPECT_EQ(fx.animator.GetHandle("spin.speed_k"), nullptr);
    EXPECT_NE(fx.animator.GetHandle("spin.pos"), nullptr);
    fx.animator.AddModelBack(new TTestCamera());
    EXPECT_EQ(fx.animator.GetVector("camera.pos"), TVec2(640, 384));
    EXPECT_EQ(fx.animator.GetFloat("m.scale"), 1);
    // A scale can be read as a float but not as a vector through this call, which returns (0, 0)
    // for a handle of another kind.
    EXPECT_EQ(fx.animator.GetVector("m.scale"), TVec2(0, 0));
    EXPECT_EQ(fx.animator.GetModel("camera"), nullptr);
}

TEST(CAnimator, SpeedOfARunningFunctionIsDrivable)
{
    Fixture fx;
    CAnimator::CAnim* a = fx.animator.AddAnimation("a");
    AddLine(*a, "spin", "m.angle", {{0, 0}, {10, 10}});
    CAnimEvent* e = a->AddEvent();
    e->time = 1;
    // The function is advanced before the event fires, so the first update still reaches 1 at full
    // speed. The zero speed then holds it there through the second.
    e->AddSetValue("spin.speed_k", 0, "");
    fx.animator.SetAnimation("a");
    fx.animator.Update(1);
    fx.animator.Update(1);
    EXPECT_FLOAT_EQ(fx.model->angle.Get(), 1);
}

TEST(CAnimator, OnlyModelsAreUpdatedAndDrawnInListOrder)
{
    Fixture fx;
    // A value has nothing to update or draw, so it leaves no trace in the log although it stands
    // in the list.
    fx.animator.AddModelBack(new CFloatAnimModel("value"));
    fx.animator.AddModelFront(new TRecordingModel(&fx.animator, "first", &fx.log));
    fx.animator.AddModelBack(new TRecordingModel(&fx.animator, "last", &fx.log));
    fx.animator.Update(0);
    fx.animator.Render();
    EXPECT_EQ(fx.log, (std::vector<std::string>{"update first", "update m", "update last", "render first",
                                                "render m", "render last"}));
    fx.log.clear();
    // Moves the model already in the list rather than adding another. Drawing follows the list, so
    // the model at the back is drawn last.
    fx.animator.PushModelBack("first");
    fx.animator.PushModelFront("last");
    // Asking for a value to be drawn does nothing, and the log below holds just the three models.
    fx.animator.RenderModel("value");
    fx.animator.Render();
    EXPECT_EQ(fx.log, (std::vector<std::string>{"render last", "render m", "render first"}));
}

TEST(CAnimator, SortByLayerIsStableAndKeepsOtherModelsInFront)
{
    CAnimator animator;
    auto add = [&](const char* name, int layer) {
        auto* m = new TRecordingModel(&animator, name);
        m->layerIndex = layer;
        animator.AddModelBack(m);
    };
    // The number in each name is its layer, which makes the expected order readable: the value
    // without a layer first, then 0, 1, 2, 2 with b2 ahead of c2 as added.
    add("b2", 2);
    animator.AddModelBack(new CFloatAnimModel("value"));
    add("a1", 1);
    add("c2", 2);
    add("z0", 0);
    animator.SortModelsByLayer();
    std::vector<std::string> names;
    for (int i = 0; i < animator.GetModelCount(); ++i)
        names.push_back(animator.GetModelAt(i)->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"value", "z0", "a1", "b2", "c2"}));
    // Every name, each of one model, still finds its model and its place.
    for (int i = 0; i < animator.GetModelCount(); ++i) {
        EXPECT_EQ(animator.GetHandle(names[i]), animator.GetModelAt(i)) << names[i];
        EXPECT_EQ(animator.FindModel(names[i]), i) << names[i];
    }
}

TEST(CAnimator, LookupsByNameFindTheFirstModelOfTheNameAsTheListChanges)
{
    CAnimator animator;
    // The models share one name on purpose, so a lookup has to follow list order and cannot rest
    // on a name belonging to a single model.
    auto add = [&](bool front, int layer) {
        auto* m = new TRecordingModel(&animator, "x");
        m->layerIndex = layer;
        front ? animator.AddModelFront(m) : animator.AddModelBack(m);
        return m;
    };
    TRecordingModel* a = add(false, 3);
    TRecordingModel* b = add(false, 1);
    TRecordingModel* c = add(true, 2);
    // The list after each step: c a b | a b c | a b c | b c a (by layer) | c a | a | none.
    const std::vector<std::pair<std::function<void()>, CHandle*>> steps = {
        {[] {}, c},
        {[&] { animator.PushModelBack("x"); }, a},
        {[&] { animator.PushModelFront("x"); }, a},
        {[&] { animator.SortModelsByLayer(); }, b},
        {[&] { delete animator.RemoveModel("x", false); }, c},
        {[&] { animator.RemoveModel("x", true); }, a},
        {[&] { animator.RemoveModel("x", true); }, nullptr},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        steps[i].first();
        EXPECT_EQ(animator.GetModel("x"), steps[i].second) << i;
        EXPECT_EQ(animator.GetHandle("x"), steps[i].second) << i;
        // A negative index means that no model has the name.
        const int at = animator.FindModel("x");
        EXPECT_EQ(at < 0 ? nullptr : animator.GetModelAt(at), steps[i].second) << i;
    }
    // Feeders go to the front reversed, so the later of two becomes the first.
    auto* g1 = new CCommonFloatHandle(&animator, "g");
    auto* g2 = new CCommonFloatHandle(&animator, "g");
    animator.AddModelBack(g1);
    animator.AddModelBack(g2);
    animator.MoveCommonHandlesToFront();
    EXPECT_EQ(animator.GetHandle("g"), g2);
    animator.Clear();
    EXPECT_EQ(animator.GetHandle("g"), nullptr);
}

// Adds to the front and the back, some of one name, after two models there
// already: under a front batch the list ends in the order of adding to the
// front one by one, and every lookup by name on the way finds the same model.
TEST(CAnimator, AFrontBatchEndsWhereAddingToTheFrontOneByOneDoes)
{
    const std::vector<std::pair<std::string, bool>> adds = {{"a", true},  {"b", false}, {"a", false}, {"c", true},
                                                            {"b", true},  {"d", false}, {"c", true},  {"e", true}};
    // Index 0 holds the run adding one by one and index 1 the run with the batch.
    std::string lists[2], lookups[2];
    for (int batch = 0; batch < 2; ++batch) {
        CAnimator animator;
        std::map<const CHandle*, std::string> labels;
        const auto add = [&](const std::string& name, bool front) {
            auto* m = new TRecordingModel(&animator, name);
            // The number is the order of creation, since the right side is evaluated before the
            // new entry is inserted: the first model is old0, the second b1. It tells models of
            // one name apart and makes the two runs comparable, which pointers would not.
            labels[m] = name + std::to_string(labels.size());
            front ? animator.AddModelFront(m) : animator.AddModelBack(m);
        };
        const auto label = [&labels](const CHandle* m) {
            const auto found = labels.find(m);
            // Stands for a lookup that found nothing, such as "c" before the first model of that
            // name.
            return found == labels.end() ? std::string("-") : found->second;
        };
        add("old", false);
        add("b", false);
        if (batch)
            animator.BeginFrontBatch();
        for (const auto& [name, front] : adds) {
            add(name, front);
            // Looks up by name after each addition, while the batch is still open, since models
            // waiting for the front must already win over those behind them.
            for (const char* probe : {"a", "b", "c"})
                lookups[batch] += label(animator.GetModel(probe)) + " ";
        }
        if (batch)
            animator.EndFrontBatch();
        for (int i = 0; i < animator.GetModelCount(); ++i)
            lists[batch] += label(animator.GetModelAt(i)) + " ";
        // Positions are compared only after the batch has ended.
        for (const char* name : {"a", "b", "c", "d", "e"})
            lookups[batch] += label(animator.GetModel(name)) + "/" + std::to_string(animator.FindModel(name)) + " ";
    }
    // The front additions come in reverse, e9 c8 b6 c5 a2, then the two models from before, then
    // the back additions in order. Spelling out one list keeps the test from passing when both
    // runs are wrong in the same way.
    EXPECT_EQ(lists[0], "e9 c8 b6 c5 a2 old0 b1 b3 a4 d7 ");
    EXPECT_EQ(lists[1], lists[0]);
    EXPECT_EQ(lookups[1], lookups[0]);
}

TEST(CAnimator, ClearKeepsCameraAliveWhenAsked)
{
    CAnimator animator;
    auto* camera = new TTestCamera();
    // Tells whether the camera still exists after the animator has let go of it, without keeping
    // it alive.
    TSafePointer<CHandle*> watch(camera);
    animator.AddModelBack(camera);
    animator.AddModelBack(new TRecordingModel(&animator, "m"));
    animator.AddAnimation("a");
    animator.keepCamera = true;
    // The camera leaves the list like the other model but is not destroyed, so the count is 0
    // while the pointer stays valid.
    animator.Clear();
    EXPECT_TRUE(watch.IsValid());
    EXPECT_EQ(animator.GetModelCount(), 0);
    EXPECT_EQ(animator.GetAnimation("a"), nullptr);
    animator.keepCamera = false;
    // A new camera, now with the flag off, shows the default: Clear destroys it with the rest.
    animator.AddModelBack(new TTestCamera());
    TSafePointer<CHandle*> second(animator.GetModelAt(0));
    animator.Clear();
    EXPECT_FALSE(second.IsValid());
}

TEST(CAnimator, AddAnimationKeepsTheFirstOfAName)
{
    CAnimator animator;
    CAnimator::CAnim* a = animator.AddAnimation("a");
    EXPECT_NE(a, nullptr);
    // A name already taken gives null, not the existing animation, so callers should check before
    // using the result.
    EXPECT_EQ(animator.AddAnimation("a"), nullptr);
    // An unknown function type gives null and leaves no empty entry behind.
    EXPECT_EQ(a->AddFunction("f", "3d"), nullptr);
    EXPECT_TRUE(a->functions.empty());
}

TEST(CAnimator, AnimationsStartingEachOtherAreCut)
{
    CAnimator animator;
    // Both events fire at the start, so each animation would start the other without end. Which of
    // the two is current depends on where the chain is cut, so the test asks only that one is.
    animator.AddAnimation("a")->AddEvent()->AddSetAnimation("b", false, "");
    animator.AddAnimation("b")->AddEvent()->AddSetAnimation("a", false, "");
    animator.SetAnimation("a");
    EXPECT_NE(animator.GetCurrentAnimation(), nullptr);
}

// An event that starts its own animation twice would double the starts at
// every level of the chain; the whole chain is cut after a bounded number of
// starts, with one message, also when an update fires such events.
TEST(CAnimator, SelfStartingTwiceIsBoundedInTotal)
{
    CAnimator animator;
    CAnimEvent* start = animator.AddAnimation("twice")->AddEvent();
    // Two starts per level would mean 2, 4, 8 and so on; twenty levels alone are over a million. A
    // limit on depth would therefore not be enough, and the total has to be bounded.
    start->AddSetAnimation("twice", false, "");
    start->AddSetAnimation("twice", false, "");
    CAnimEvent* later = animator.AddAnimation("twice_later")->AddEvent();
    later->time = 0.5f;
    later->AddSetAnimation("twice", false, "");
    later->AddSetAnimation("twice", false, "");
    long fired = 0;
    // Called for each event that fires, which counts the starts without adding items to the
    // events.
    animator.eventObserver = [&](const CAnimator::CAnim&, const CAnimEvent&) { ++fired; };
    // The capture spans both runs, so the single line expected below means that the second cut
    // adds no further message.
    testing::internal::CaptureStderr();
    animator.SetAnimation("twice");
    EXPECT_LT(fired, 5000);
    fired = 0;
    animator.SetAnimation("twice_later");
    animator.Update(1);
    EXPECT_LT(fired, 5000);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(animator.GetCurrentAnimationName(), "twice");
}

TEST(CAnimator, ModelsAddedRemovedOrSortedDuringPlayKeepTheirKinds)
{
    // A model that appends another one the first time it updates and draws.
    struct TSpawningModel : TRecordingModel {
        using TRecordingModel::TRecordingModel;
        void Update(float dt) override
        {
            TRecordingModel::Update(dt);
            // The base class has already counted this update, so the count is 1 on the first one
            // only.
            if (updates == 1)
                GetOwner()->AddModelBack(new TRecordingModel(GetOwner(), "spawned", log));
        }
        void Render() override
        {
            TRecordingModel::Render();
            // Adds its model on the first draw only, while the animator is still going through the
            // list.
            if (!drawn++)
                GetOwner()->AddModelBack(new CFloatAnimModel("late value"));
        }
        int drawn = 0;
    };
    Fixture fx;
    fx.animator.AddModelFront(new TSpawningModel(&fx.animator, "spawner", &fx.log));
    // The model appended during the pass is updated in that same pass, after "m".
    fx.animator.UpdateModels(0);
    // The value appended during drawing must not be drawn, so the log ends with "render spawned".
    fx.animator.Render();
    EXPECT_EQ(fx.log, (std::vector<std::string>{"update spawner", "update m", "update spawned", "render spawner",
                                                "render m", "render spawned"}));
    // Taken out and handed to another animator: it is drawn there, not here.
    CAnimator other;
    // With false the model is handed over alive, and the other animator owns it from here.
    other.AddModelBack(fx.animator.RemoveModel("m", false));
    fx.animator.RemoveModel("spawned", true);
    // The spawner was added at the front and is still first, which makes the cast valid. Its layer
    // of 5 puts it behind "low" once sorted.
    static_cast<TRecordingModel*>(fx.animator.GetModelAt(0))->layerIndex = 5;
    fx.animator.AddModelBack(new TRecordingModel(&fx.animator, "low", &fx.log));
    fx.animator.SortModelsByLayer();
    fx.log.clear();
    fx.animator.Update(0);
    fx.animator.Render();
    other.Render();
    // "m" appears once, from the other animator's draw, and is missing from the updates because
    // that animator was only rendered.
    EXPECT_EQ(fx.log, (std::vector<std::string>{"update low", "update spawner", "render low", "render spawner",
                                                "render m"}));
    EXPECT_EQ(fx.animator.GetModel("late value"), nullptr);
    EXPECT_NE(fx.animator.GetModel("low"), nullptr);
}

// Models whose update only copies handles (plain sprites, fan-out models) are
// passed over while no handle of the animator's models was written, and other
// models (a kind derived from the plain sprite among them) are still updated
// every time; every write that feeds them shows in
// the same update as it would without the pass-over: a path written by a
// script, a fan-out's input and its link written over by someone else, a
// model updated before them in the same pass, a function of an animation (one
// update late, as always), and the same model handed to another animator.
TEST(CAnimator, HandleDrivenModelsFollowEveryWriteThatFeedsThem)
{
    // Updated every time; writes "y" of the sprite's position when asked.
    struct TWriter : TRecordingModel {
        using TRecordingModel::TRecordingModel;
        void Update(float dt) override
        {
            TRecordingModel::Update(dt);
            // Writes through the handle, as a script would, and not to the sprite.
            if (target)
                target->SetY(y);
        }
        CVectorHandle* target = nullptr;
        float y = 0;
    };
    // A sprite model of a kind without a class id of its own, updating in its own way.
    struct TDerivedSprite : CSpriteAnimModel {
        using CSpriteAnimModel::CSpriteAnimModel;
        void Update(float dt) override
        {
            ++updates;
            CSpriteAnimModel::Update(dt);
        }
        int updates = 0;
    };
    CAnimator animator;
    auto* writer = new TWriter(&animator, "writer");
    auto* fan = new CCommonFloatHandle(&animator, "fan");
    auto* s = new CSpriteAnimModel(&animator, "s", true, false);
    auto* derived = new TDerivedSprite(&animator, "derived", true, false);
    // The order matters: the writer and the fan-out come before the sprite model, so what they
    // write can reach the sprite within the same pass.
    for (CHandle* m : std::initializer_list<CHandle*>{writer, fan, s, derived})
        animator.AddModelBack(m);
    ASSERT_TRUE(fan->AddLink("s.trans"));
    // The value travels in two hops, from the fan-out's input to s.trans and from there to the
    // sprite's alpha.
    fan->h.Set(0.5f);
    const TSprite& sp = *s->GetSprite();
    // Repeated so that the models settle and later passes find nothing newly written.
    for (int i = 0; i < 3; ++i)
        animator.UpdateModels(0);
    ASSERT_EQ(sp.alpha, 0.5f);
    // Compared after one quiet update: both counts must still rise by one, as these models may do
    // work that no handle write announces.
    const int updates = writer->updates, derivedUpdates = derived->updates;
    animator.UpdateModels(0);
    EXPECT_EQ(writer->updates, updates + 1) << "models that are not handle-driven update every time";
    EXPECT_EQ(derived->updates, derivedUpdates + 1) << "a derived sprite kind updates every time";

    // Each row holds a write and the effect it must have on the sprite after one update. State
    // carries over between rows: the link row sets s.trans to 1 and expects the fan-out to bring
    // back the 0.25 from the row before.
    struct Case {
        const char* write;
        std::function<void()> apply;
        std::function<bool()> shows;
    } cases[] = {
        {"a script's path", [&] { SafeCast<CFloatHandle>(animator.GetHandle("s.pos.x"))->Set(10); },
         [&] { return sp.x == 10; }},
        {"the fan-out's input", [&] { fan->h.Set(0.25f); }, [&] { return sp.alpha == 0.25f; }},
        {"its link written over", [&] { s->trans.Set(1); },
         [&] { return sp.alpha == 0.25f && s->trans.Get() == 0.25f; }},
        {"a model updated before", [&] { writer->target = &s->pos, writer->y = 30; }, [&] { return sp.y == 30; }},
        {"a model updated before, again", [&] { writer->y = 40; }, [&] { return sp.y == 40; }},
    };
    for (const Case& c : cases) {
        animator.UpdateModels(0);  // quiet: nothing written since the last update
        c.apply();
        animator.UpdateModels(0);
        EXPECT_TRUE(c.shows()) << c.write;
    }
    // Stops the writes to the sprite's position before the sprite model leaves for another
    // animator.
    writer->target = nullptr;

    CAnimator::CAnim* turn = animator.AddAnimation("turn");
    AddLine(*turn, "line", "s.angle", {{0, 0}, {1, 1}});
    animator.SetAnimation("turn");
    animator.Update(0.5f);  // models first, then the function writes 0.5
    // The models now copy the 0.5 before the function moves on to 1, so the sprite shows the
    // earlier value.
    animator.Update(0.5f);
    EXPECT_EQ(sp.angle, 0.5f);

    CAnimator other;
    other.AddModelBack(animator.RemoveModel("s", false));
    // Two updates let the model settle in its new animator, so the write that follows tests
    // whether that animator notices it by itself.
    other.UpdateModels(0);
    other.UpdateModels(0);
    s->pos.SetX(70);
    other.UpdateModels(0);
    EXPECT_EQ(sp.x, 70);
}

// A plain sprite model's sprite changed by someone else while no handle was
// written (moved, turned, scaled or faded by code) is put back to the handles
// at the next update, also when that update would otherwise pass it over.
TEST(CAnimator, SpriteChangedDirectlyIsPutBackByTheNextUpdate)
{
    CAnimator animator;
    auto* s = new CSpriteAnimModel(&animator, "s", true, false);
    animator.AddModelBack(s);
    s->pos.Set(TVec2(100, 50));
    s->trans.Set(0.5f);
    TSprite& sp = *s->GetSprite();
    // Each change goes straight to the sprite and leaves the handles alone, so it has to be
    // noticed on the sprite itself. The expected values are those of the handles: x 100 and alpha
    // 0.5 as set above, and the defaults of angle 0, scale 1 and pivot (0, 0).
    struct Case {
        const char* change;
        std::function<void()> apply;
        std::function<bool()> putBack;
    } cases[] = {
        {"moved", [&] { sp.x = 7, sp.Transform(); }, [&] { return sp.x == 100; }},
        {"turned", [&] { sp.angle = 2, sp.Transform(); }, [&] { return sp.angle == 0; }},
        {"scaled", [&] { sp.sx = 3, sp.Transform(); }, [&] { return sp.sx == 1; }},
        {"faded", [&] { sp.SetAlpha(1); }, [&] { return sp.alpha == 0.5f; }},
        {"pivot moved", [&] { sp.SetCenter(9, 9); }, [&] { return sp.cx == 0 && sp.cy == 0; }},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 3; ++i)
            animator.UpdateModels(0);  // settled: later updates find nothing written
        c.apply();
        // A single update has to restore the sprite, even though no handle was written since the
        // last one.
        animator.UpdateModels(0);
        EXPECT_TRUE(c.putBack()) << c.change;
    }
}
