/*
 * Tests a puzzle in which jars on a rack are exchanged in pairs until each stands in its own slot.
 * A rig builds the demo view with the jars already home, and the tests then drive it by presses at
 * the jars' current positions and by fixed time steps, since glides, sprouts and the rack's slide
 * advance through Update. What happened is read from the jars' slots and pictures, from the
 * sprouts' animation value and from counted lines in the rig's log. The later tests carry a win or
 * skip through the closing burst and slide, rebuild the puzzle from its save, and try damaged
 * definitions and a jar deleted mid-glide.
 */
#include <gtest/gtest.h>

#include "animation/CHighlight.h"
#include "minigames/CMiniRostkiView.h"
#include "minigames/MiniGameUtil.h"
#include "scene/entities/CVisual.h"
#include "tests/minigames/ClosingRuns.h"
#include "tests/minigames/DemoPuzzleRig.h"

namespace {

// The gallery's six jars, banka_<column>_<row> belonging at (column, row).
struct TSproutRig : TDemoPuzzleRig {
    TSproutRig() : TDemoPuzzleRig("sprouts", "sprouts", {"effects/rostki_sprout.xml", "sound/bashni_set.ogg"}) {}

    // The demo's view with every jar put home by hand (the build shuffles them).
    CMiniRostkiView* StartHome()
    {
        auto* view = Make<CMiniRostkiView>();
        if (!view)
            return nullptr;
        // Picture position and slot are separate state, so both are set here. With just one
        // changed, a jar would be drawn in one place and recorded in another, and the clicks
        // below, which aim at the picture, would no longer match the slots the tests check.
        for (CMiniRostkiBankaEntity* jar : InView(view->GetJars(), *view)) {
            const std::string& id = jar->GetId();
            // The result is dereferenced unchecked, so the view's picture must have a layer named
            // after the jar's id.
            const TPoint home = *LayerCentre(view->GetPicture(), id);
            jar->GetVisual()->SetVector("entity.pos", static_cast<float>(home.x), static_cast<float>(home.y));
            jar->slotX = jar->targetX;
            jar->slotY = jar->targetY;
        }
        view->Init();
        return view;
    }
    // Looks a jar up by the column and row in its id, which name its home and not its present
    // slot. Jar(view, 1, 1) is therefore the same jar after any number of exchanges. The key must
    // exist.
    static CMiniRostkiBankaEntity* Jar(CMiniRostkiView& view, int column, int row)
    {
        return view.GetJars().at("banka_" + std::to_string(column) + "_" + std::to_string(row)).GetRaw();
    }
    static void Click(CMiniRostkiView& view, CMiniRostkiBankaEntity& jar)
    {
        // The position is read at the time of the click, so a jar that has been exchanged is
        // pressed where it now stands. The frame before the press lasts 0.01 s, short enough that
        // a click made during a glide does not let the glide end.
        const TPoint at = jar.GetVisual()->GetPos();
        view.Update(0.01f);
        view.OnMouseDown(at.x, at.y);
    }
    static void Exchange(CMiniRostkiView& view, CMiniRostkiBankaEntity& a, CMiniRostkiBankaEntity& b)
    {
        Click(view, a);
        Click(view, b);
        // 12 frames of 0.05 s make 0.6 s, enough for both jars to land, so callers see a settled
        // board.
        for (int i = 0; i < 12; ++i)
            view.Update(0.05f);
    }
    // The value is empty until the sprout first plays, then "show" or "hide".
    static std::string Sprout(CMiniRostkiView& view, int row, int n)
    {
        return view.FindEntity(CMiniRostkiView::SproutId(row, n))->GetValue("animation");
    }
};

} // namespace

TEST(CMiniRostkiView, ReselectingUnselectsSilentlyAndAnExchangeGlidesWhileInputWaits)
{
    TSproutRig rig;
    CMiniRostkiView* view = rig.StartHome();
    ExpectPuzzleView(view, "MINIGAMEROSTKIVIEW");
    CMiniRostkiBankaEntity *a = TSproutRig::Jar(*view, 1, 1), *b = TSproutRig::Jar(*view, 3, 2),
                           *c = TSproutRig::Jar(*view, 2, 1);
    EXPECT_TRUE(a->IsKindOf(CMiniRostkiBankaEntity::ClassId()));
    // Drops what building the view logged, so the sound counts below cover the clicks alone.
    rig.log.clear();
    TSproutRig::Click(*view, *a);
    EXPECT_EQ(view->GetSelected(), a);
    EXPECT_EQ(a->GetState(), 1);
    TSproutRig::Click(*view, *a);
    EXPECT_EQ(view->GetSelected(), nullptr);
    EXPECT_EQ(a->GetState(), 0);
    EXPECT_EQ(rig.Count("sound bashni_set"), 0);

    const TVec2 pa = a->GetVisual()->GetVector("entity.pos"), pb = b->GetVisual()->GetVector("entity.pos");
    TSproutRig::Click(*view, *a);
    TSproutRig::Click(*view, *b);
    EXPECT_EQ(rig.Count("sound bashni_set"), 1);
    EXPECT_EQ(view->GetMovingCount(), 2);
    EXPECT_EQ(a->slotX, 3);
    EXPECT_EQ(a->slotY, 2);
    // A gliding jar is raised to level 9 and goes back to 1 once it has landed, as checked further
    // down.
    EXPECT_EQ(a->GetVisual()->level, 9);
    // While they glide, a click selects nothing and a hover lights nothing.
    TSproutRig::Click(*view, *c);
    EXPECT_EQ(view->GetSelected(), nullptr);
    // The same point is hovered during and after the glide, so the different highlight can come
    // from the glide alone. The limit of 0.6 lies just under the 0.7 that a lit jar reaches.
    const TPoint over = c->GetVisual()->GetPos();
    view->OnMouseMove(over.x, over.y);
    EXPECT_FALSE(c->GetHighlight().maxLevel > 0.6f);
    for (int i = 0; i < 12; ++i)
        view->Update(0.05f);
    EXPECT_EQ(view->GetMovingCount(), 0);
    // Compared exactly, without tolerance: a landed jar must sit on the other's old position, or
    // small errors would add up over many exchanges.
    EXPECT_EQ(a->GetVisual()->GetVector("entity.pos"), pb);
    EXPECT_EQ(b->GetVisual()->GetVector("entity.pos"), pa);
    EXPECT_EQ(a->GetVisual()->level, 1);
    view->OnMouseMove(over.x, over.y);
    EXPECT_FLOAT_EQ(c->GetHighlight().maxLevel, 0.7f);
}

TEST(CMiniRostkiView, AFullRowGrowsItsSproutsAndABrokenOneWithersThem)
{
    TSproutRig rig;
    CMiniRostkiView* view = rig.StartHome();
    CMiniRostkiBankaEntity *a = TSproutRig::Jar(*view, 1, 1), *b = TSproutRig::Jar(*view, 2, 1),
                           *d = TSproutRig::Jar(*view, 1, 2);
    // Rows complete from the start show their sprouts only after an arrival.
    EXPECT_EQ(TSproutRig::Sprout(*view, 1, 1), "");
    // An exchange is its own inverse, so listing a pair twice breaks the rows and then restores
    // them. The jars a and b share row 1, while a and d stand in different rows, which is why the
    // second pair disturbs both.
    const struct {
        CMiniRostkiBankaEntity *first, *second;
    } steps[] = {{a, b}, {a, b}, {a, d}, {a, d}};
    // Step 1 breaks row 1 (row 2 stays whole: its sprouts grow at the
    // arrival); step 2 mends it; step 3 breaks both rows; step 4 mends both.
    const char* expected[][2] = {{"", "show"}, {"show", "show"}, {"hide", "hide"}, {"show", "show"}};
    for (size_t i = 0; i < std::size(steps); ++i) {
        TSproutRig::Exchange(*view, *steps[i].first, *steps[i].second);
        // The first column of the table is sprout 2 of row 1, the second is sprout 1 of row 2.
        // After step 1 row 1 still reads "" and not "hide", because its sprouts had never been
        // shown.
        EXPECT_EQ(TSproutRig::Sprout(*view, 1, 2), expected[i][0]) << i;
        EXPECT_EQ(TSproutRig::Sprout(*view, 2, 1), expected[i][1]) << i;
    }
    // The board is complete after step 2 and again after step 4, yet the finish effect may start
    // just once.
    EXPECT_EQ(rig.Count("effect start CMiniFinish (sprouts)"), 1);
}

TEST(CMiniRostkiView, AllHomeSlidesTheRackAndAFinishedGameReopensSlidAndUnshuffled)
{
    for (bool skip : {false, true}) {
        TSproutRig rig;
        CMiniRostkiView* view = rig.StartHome();
        CMiniRostkiBankaEntity *a = TSproutRig::Jar(*view, 1, 1), *b = TSproutRig::Jar(*view, 3, 2);
        // The rack's height and the jar's home are taken before any move, as the slide is measured
        // against them.
        const float rack = view->FindEntity("polki")->GetVisual()->GetVector("entity.pos").y;
        const TVec2 home = a->GetVisual()->GetVector("entity.pos");
        if (skip) {
            TSproutRig::Exchange(*view, *a, *b);
            ASSERT_TRUE(view->OnSkip());
            view->Finish();
        } else {
            TSproutRig::Exchange(*view, *a, *b);
            TSproutRig::Exchange(*view, *a, *b);
        }
        EXPECT_EQ(rig.Count("effect start CMiniFinish (sprouts)"), 1) << skip;
        rig.RunBurst(*view);
        // Up to 0.6 s for the slide that follows the burst, stopping at the first frame in which
        // the view reports itself done.
        for (int i = 0; i < 30 && !view->IsDone(); ++i)
            view->Update(0.02f);
        ASSERT_TRUE(view->IsDone()) << skip;
        EXPECT_EQ(rig.Count("hook OnReady sprouts -> true"), 1);
        EXPECT_FLOAT_EQ(view->FindEntity("polki")->GetVisual()->GetVector("entity.pos").y, rack + 100);
        if (skip)
            continue;
        // The jars ride down with the rack by the same 100.
        EXPECT_FLOAT_EQ(a->GetVisual()->GetVector("entity.pos").y, home.y + 100);

        auto* again = rig.Rebuild<CMiniRostkiView>(*view);
        ASSERT_NE(again, nullptr);
        for (CMiniRostkiBankaEntity* jar : InView(again->GetJars(), *again))
            EXPECT_TRUE(jar->IsRight()) << jar->GetId();
        // The rebuilt jar stands at home plus 100: the slide is applied once, neither lost nor
        // added a second time.
        EXPECT_EQ(TSproutRig::Jar(*again, 1, 1)->GetVisual()->GetVector("entity.pos"), TVec2(home.x, home.y + 100));
        EXPECT_FLOAT_EQ(again->FindEntity("polki")->GetVisual()->GetVector("entity.pos").y, rack + 100);
        // Still 1 after the rebuild: reopening a finished puzzle must not report it ready again.
        EXPECT_EQ(rig.Count("hook OnReady sprouts -> true"), 1);
    }
}

TEST(CMiniRostkiView, NoJarsOrMissingRackPiecesAreSaidAndNothingLoops)
{
    TSproutRig rig;
    rig.ExpectSaid<CMiniRostkiView>(
        {{"<ENTITY id=\"polki\"", "<ENTITY id=\"shelves\"", "no entity polki to slide"},
         {"<BANKA id=\"banka_1_2\"", "<BANKA id=\"banka_1_1\"", "a second jar banka_1_1"}},
        [&](const std::string& text) { return rig.Make<CMiniRostkiView>(text); },
        [](CMiniRostkiView& view) {
            EXPECT_TRUE(view.OnSkip());
            view.Finish();
            view.PlayEnding(true);
        });
    std::string text = rig.definition;
    // Cuts out the jar tags one by one, searching afresh since the text shrinks. The 2 covers the
    // closing "/>": for "<BANKA a/>" at 0 the end is found at 8, so 10 characters go. The tags
    // must be self-closing.
    for (size_t at = text.find("<BANKA"); at != std::string::npos; at = text.find("<BANKA"))
        text.erase(at, text.find("/>", at) + 2 - at);
    CMiniRostkiView* empty = rig.Make<CMiniRostkiView>(text);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->GetJars().empty());
    empty->OnMouseDown(400, 300);
    empty->OnMouseMove(400, 300);
}

// A script deletes a jar while it glides home: the shelf no longer waits for
// it (a click selects again) and is never complete without it.
TEST(CMiniRostkiView, AJarDeletedOnItsWayIsNotWaitedForAndTheShelfIsNotCompleteWithoutIt)
{
    TSproutRig rig;
    CMiniRostkiView* view = rig.StartHome();
    rig.quest->SetCurrentView(view);
    CMiniRostkiBankaEntity *a = TSproutRig::Jar(*view, 1, 1), *b = TSproutRig::Jar(*view, 3, 2),
                           *c = TSproutRig::Jar(*view, 2, 1);
    TSproutRig::Exchange(*view, *a, *b);
    // The same exchange brings both home; b leaves on the way.
    TSproutRig::Click(*view, *a);
    TSproutRig::Click(*view, *b);
    // Deleted after the second click has started the glide, so the count of moving jars includes b
    // at this moment. The test does not touch b again.
    rig.quest->DeleteObj(b->GetId());
    for (int i = 0; i < 12; ++i)
        view->Update(0.05f);
    EXPECT_EQ(view->GetMovingCount(), 0);
    // The one jar left from the exchange is home, so it is the absence of b that keeps the puzzle
    // from being done or sliding.
    EXPECT_TRUE(a->IsRight());
    EXPECT_FALSE(view->IsDone());
    EXPECT_FALSE(view->IsSliding());
    TSproutRig::Click(*view, *c);
    EXPECT_EQ(view->GetSelected(), c);
    rig.quest->SetCurrentView(nullptr);
}

// The exchange that brings the last jars home wins before they have glided:
// a save at any frame of the glide, the burst or the rack's slide builds the
// jars home and the puzzle done once, and no press on a jar meanwhile
// selects one.
TEST(CMiniRostkiView, AWinByTheExchangeThatBringsTheJarsHomeIsKeptAndTakesNoMoreMoves)
{
    TSproutRig rig;
    // The runs keep a reference to the rig through the lambda, so the rig is declared first and
    // outlives them.
    TClosingRuns runs(
        rig, "sprouts", [&rig]() -> CMiniGame* { return rig.StartHome(); },
        [](CMiniGame& game) {
            auto& view = static_cast<CMiniRostkiView&>(game);
            CMiniRostkiBankaEntity *a = TSproutRig::Jar(view, 1, 1), *b = TSproutRig::Jar(view, 3, 2);
            TSproutRig::Exchange(view, *a, *b);
            // Two bare clicks in place of Exchange, which would run the glide to its end. The play
            // has to stop at the winning press so that the frames after it can be examined.
            TSproutRig::Click(view, *a);
            TSproutRig::Click(view, *b);
        });
    ExpectAWinKeptFromItsWinningMove(runs);
    ExpectAWonPuzzleTakesNoMove(WonRunsOf(runs));
}
