/*
 * Checks a container of stacked floors that moves between them and keeps the view's entity list in
 * step with the current one. Each test loads the stages into a plain view, makes it the quest's
 * current view and steps time through the rig or the view. By default stage 1 holds "lamp", stage
 * 2 "crate" and stage 3 "coin", so looking for these ids in the view tells which floor is present.
 * A move takes the old floor's entities out at its start and brings the target's in at its end.
 * Save also takes them out, and ReturnAfterSave has to follow to bring them back.
 */
#include <gtest/gtest.h>

#include "animation/CSpriteAnimModel.h"
#include "engine/data/TXmlNode.h"
#include "tests/scene/LiftTestSupport.h"
#include "tests/scene/SceneRigs.h"

namespace {
// The view "lift" as a plain view around the container.
CStageContainer* Load(TLiftRig& rig, const std::string& stages = TLiftRig::Stages())
{
    // The view becomes the quest's current one because InView and the timed tests reach it through
    // the quest.
    CView* view = rig.MakeView("VIEW", "lift", stages);
    rig.quest->SetCurrentView(view);
    return rig.Container(view);
}

// Looks only at the view's own list. FindEntity would not do here, as it also finds entities of
// floors that are not in the view.
bool InView(TLiftRig& rig, const std::string& id)
{
    for (const auto& e : rig.quest->GetCurrentView()->GetEntities())
        if (e->GetId() == id)
            return true;
    return false;
}

// A stage's sprite model carries the stage's name as its id. The stage must exist, since the cast
// result is used unchecked.
float StageY(CStageContainer& c, const std::string& stage)
{
    return SafeCast<CSpriteAnimModel>(c.GetAnimator().GetModel(stage))->pos.Get().y;
}
} // namespace

TEST(CStageContainer, StagesStackUpFromTheCurrentOneAtTheBasePoint)
{
    // The floors share the cabin's window, centred at y 400; the others wait above or below.
    const struct {
        const char* current;
        float y1, y2, y3;
    } cases[] = {{"1", 400, 200, 0}, {"2", 600, 400, 200}, {"3", 800, 600, 400}};
    // Floors lie 200 apart, so a stage stands at 400 + 200 × (current − stage): with 3 current,
    // stage 1 is at 400 + 400 = 800.
    for (const auto& c : cases) {
        TLiftRig rig;
        std::string stages = TLiftRig::Stages();
        // 13 is the length of cur_stage="1", quotes included. The text must occur in the default
        // stages, or replace throws on the position npos.
        stages.replace(stages.find("cur_stage=\"1\""), 13, std::string("cur_stage=\"") + c.current + "\"");
        CStageContainer* s = Load(rig, stages);
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->IsKindOf(CBaseEntity::ClassId()));
        EXPECT_EQ(s->GetKind(), "STAGES");
        EXPECT_EQ(s->GetLevel(), 1);
        ASSERT_EQ(s->GetStages().size(), 3u);
        EXPECT_FLOAT_EQ(StageY(*s, "1"), c.y1) << c.current;
        EXPECT_FLOAT_EQ(StageY(*s, "2"), c.y2) << c.current;
        EXPECT_FLOAT_EQ(StageY(*s, "3"), c.y3) << c.current;
    }
}

TEST(CStageContainer, OnlyTheCurrentStagesEntitiesAreInTheViewYetAllAreFound)
{
    TLiftRig rig;
    CStageContainer* c = Load(rig);
    EXPECT_TRUE(InView(rig, "lamp"));
    EXPECT_FALSE(InView(rig, "crate"));
    EXPECT_FALSE(InView(rig, "coin"));
    CView* view = rig.quest->GetCurrentView();
    ASSERT_NE(view->FindEntity("coin"), nullptr);
    // Both lookups must give the same object: the view passes the search on to the container and
    // makes no entity of its own.
    EXPECT_EQ(view->FindEntity("coin"), c->FindEntity("coin"));
    EXPECT_EQ(rig.quest->FindEntity("crate"), c->FindEntity("crate"));
}

TEST(CStageContainer, AMoveTakesThreeSecondsAStageThenReportsTheTarget)
{
    const struct {
        const char* target;
        float seconds;
    } cases[] = {{"3", 6.0f}, {"2", 3.0f}};
    for (const auto& c : cases) {
        TLiftRig rig;
        CStageContainer* stages = Load(rig);
        stages->MoveToStage(c.target);
        EXPECT_TRUE(stages->IsMoving());
        // The old floor's entities leave as soon as the move starts, not when it ends.
        EXPECT_FALSE(InView(rig, "lamp"));
        float t = 0;
        // The limit of 10 s ends the loop if a move never completes, so the test fails instead of
        // hanging.
        for (; stages->IsMoving() && t < 10; t += 0.05f)
            rig.quest->GetCurrentView()->Update(0.05f);
        // From stage 1 to 3 is two floors, so 2 × 3 s = 6 s. The tolerance allows about two steps
        // of 0.05 s.
        EXPECT_NEAR(t, c.seconds, 0.11f) << c.target;
        EXPECT_EQ(stages->GetValue("cur_stage"), c.target);
        // Comparing the whole list also proves that the hook ran exactly once.
        EXPECT_EQ(rig.Hooks("OnComplete"), std::vector<std::string>{"hook OnComplete stages " + std::string(c.target) +
                                                                     " -> true"});
        EXPECT_NEAR(StageY(*stages, c.target), 400, 0.5f) << c.target;
        EXPECT_EQ(InView(rig, "coin"), std::string(c.target) == "3");
        EXPECT_EQ(InView(rig, "crate"), std::string(c.target) == "2");
    }
}

TEST(CStageContainer, MovesDuringAMoveAndToMissingStagesAreIgnored)
{
    TLiftRig rig;
    CStageContainer* c = Load(rig);
    // The neighbours of the valid range 1 to 3, texts that are no number, and the two values at
    // and just past the ends of a 32-bit int.
    for (const char* missing : {"0", "4", "-1", "x", "", "-2147483648", "2147483648"}) {
        c->MoveToStage(missing);
        EXPECT_FALSE(c->IsMoving()) << missing;
    }
    EXPECT_TRUE(InView(rig, "lamp"));
    c->MoveToStage("2");
    // This second call is dropped, not queued. Otherwise the container would still be moving after
    // 3.2 s, or would end at 3.
    c->MoveToStage("3");
    rig.Run(3.2f);
    EXPECT_FALSE(c->IsMoving());
    EXPECT_EQ(c->GetValue("cur_stage"), "2");
}

// Stage names are data: one at the end of the int range is still a stage to
// move from (its index lies outside the stack, so the move is a long one).
TEST(CStageContainer, AStageNamedAtTheEndOfTheIntRangeMovesWithoutOverflow)
{
    TLiftRig rig;
    CStageContainer* c = Load(rig, R"(<STAGES id="stages" defModel="floor1" cur_stage="-2147483648">)"
                                   R"(<STAGE id="-2147483648" back="floor1"/><STAGE id="2" back="floor2"/></STAGES>)");
    ASSERT_EQ(c->GetValue("cur_stage"), "-2147483648");
    // The distance from -2147483648 to 2 is 2147483650, more than an int can hold, and signed
    // overflow is undefined. Only the start is checked because the move would run very long.
    c->MoveToStage("2");
    EXPECT_TRUE(c->IsMoving());
}

TEST(CStageContainer, SavingDuringAMoveCompletesItFirst)
{
    TLiftRig rig;
    CStageContainer* c = Load(rig);
    c->MoveToStage("3");
    // One second into a move of six, so the target stage can only come from Save finishing the
    // move.
    rig.Run(1.0f);
    TXmlNode saved("STAGES");
    c->Save(saved);
    saved.Flush();
    EXPECT_FALSE(c->IsMoving());
    EXPECT_EQ(saved.GetAttribute("cur_stage"), "3");
    // A move completed by Save still reports its end, and only once.
    EXPECT_EQ(rig.Hooks("OnComplete").size(), 1u);
    // Every stage with its entities, in the form that is read.
    int stagesSaved = 0, entitiesSaved = 0;
    TXmlNode* stage = nullptr;
    saved.RestartChildren();
    while (saved.NextChild(&stage)) {
        if (!stage->IsName("STAGE"))
            continue;
        ++stagesSaved;
        TXmlNode* e = nullptr;
        stage->RestartChildren();
        while (stage->NextChild(&e))
            ++entitiesSaved;
    }
    EXPECT_EQ(stagesSaved, 3);
    // One entity for each stage: those of floors outside the view are written too.
    EXPECT_EQ(entitiesSaved, 3);
    // Stage 3 is current by now, yet its entities stay out of the view until ReturnAfterSave.
    EXPECT_FALSE(InView(rig, "coin"));
    c->ReturnAfterSave();
    EXPECT_TRUE(InView(rig, "coin"));
}

TEST(CStageContainer, AFloorThatComesBackStandsBehindTheViewsEntitiesOfItsLevelInItsOwnOrder)
{
    // "a" on the coin's layer (drawn above the box's), the rest on the box's;
    // "w" is read after the container, so at first the floor stands before it.
    TLiftRig rig;
    const std::string floor = R"(<STAGES id="stages" defModel="floor1" cur_stage="1">)"
                              R"(<STAGE id="1" back="floor1"><ENTITY id="a" defModel="coin"/>)"
                              R"(<ENTITY id="b" defModel="box"/><ENTITY id="c" defModel="box"/></STAGE>)"
                              R"(<STAGE id="2" back="floor2"/></STAGES>)";
    CView* view = rig.MakeView("VIEW", "lift", R"(<ENTITY id="v" defModel="box"/>)" + floor +
                                                   R"(<ENTITY id="w" defModel="box"/>)");
    rig.quest->SetCurrentView(view);
    CStageContainer* c = rig.Container(view);
    ASSERT_NE(c, nullptr);
    // Joins the ids in list order, each followed by a space, so one string comparison covers both
    // membership and order.
    const auto order = [view] {
        std::string ids;
        for (const auto& e : view->GetEntities())
            ids += e->GetId() + " ";
        return ids;
    };
    EXPECT_EQ(order(), "stages v b c w a ");
    TXmlNode saved("STAGES");
    c->Save(saved);
    EXPECT_EQ(order(), "stages v w ");
    c->ReturnAfterSave();
    // b and c now come after w, the last entity of their level, and keep their own order. a stays
    // last because its layer is higher.
    EXPECT_EQ(order(), "stages v w b c a ");
}

TEST(CStageContainer, TheHeldItemOfAStageLeavesTheHand)
{
    TLiftRig rig;
    CStageContainer* c = Load(rig);
    CView* view = rig.quest->GetCurrentView();
    // The lamp is detached first, so it is in the quest's hand and no longer in the view's list
    // when the move begins.
    rig.quest->TakeIntoHand(view->DetachEntity(view->FindEntity("lamp")));
    c->MoveToStage("2");
    EXPECT_EQ(rig.quest->GetHandItem(), nullptr);
    // The lamp went back to its stage and was not lost, so the return to stage 1 can show it
    // again.
    EXPECT_NE(c->FindEntity("lamp"), nullptr);
    rig.Run(3.2f);
    c->MoveToStage("1");
    rig.Run(3.2f);
    EXPECT_TRUE(InView(rig, "lamp"));
}

TEST(CStageContainer, TheActionStageIsAnotherStageAndTheProbeFlagIsKept)
{
    // Both starting values are tried, since code that simply set the flag to false afterwards
    // would pass with one of them.
    for (bool probing : {false, true}) {
        TLiftRig rig;
        CStageContainer* c = Load(rig);
        rig.quest->probeMode = probing;
        // From stage 1 the answer is 3, and from stage 3 it is 1: the current stage is not the one
        // offered.
        EXPECT_EQ(c->FindActionStage(), "3");
        EXPECT_EQ(rig.quest->probeMode, probing);
        rig.quest->probeMode = false;
        c->MoveToStage("3");
        rig.Run(6.2f);
        EXPECT_EQ(c->FindActionStage(), "1");
    }
    TLiftRig rig;
    // With a script that answers 'false' no stage qualifies, and the result is an empty string.
    CStageContainer* c = Load(rig, TLiftRig::Stages("", "return 'false'"));
    EXPECT_EQ(c->FindActionStage(), "");
}

TEST(CStageContainer, TheEntitiesOfOtherStagesDieWithTheContainer)
{
    TLiftRig rig;
    CStageContainer* c = Load(rig);
    // These pointers turn empty when their entity is destroyed. The lamp is in the view while the
    // coin is held by the container alone, so both ways of ownership are covered.
    TSafePointer<CBaseEntity*> coin(c->FindEntity("coin")), lamp(c->FindEntity("lamp"));
    ASSERT_TRUE(coin);
    rig.quest.reset();
    EXPECT_FALSE(coin);
    EXPECT_FALSE(lamp);
}
