/*
 * Plays the flower-vine puzzle of three vines with three buds each and checks opening, closing,
 * hover, finish and rebuilding. Clicking a bud opens it over half a second, and a bud of another
 * vine closes the vine still in progress, whose id the view keeps in the value "mLian". A moving
 * bud takes no clicks, so tests run time between a click and the next use of the same bud.
 * Completed vines fade away, and the last one starts the finish, which the closing burst then
 * turns into done.
 */
#include <gtest/gtest.h>

#include "animation/CHighlight.h"
#include "minigames/CLianGameView.h"
#include "scene/entities/CVisual.h"
#include "tests/minigames/ClosingRuns.h"
#include "views/effects/CLianFlowerEffect.h"
#include "tests/minigames/DemoPuzzleRig.h"

namespace {

// Adds vine helpers to the demo rig, along with the opening sound and the flower effect that the
// buds use.
struct TVineRig : TDemoPuzzleRig {
    TVineRig() : TDemoPuzzleRig("flowervines", "flowervines", {"sound/flowervine_open.ogg",
                                                                "effects/lian_flower_effect.xml"}) {}

    // No Init follows, unlike on boards that have to be started: this view is playable once it is
    // made.
    CLianGameView* Start(const std::string& text) { return Make<CLianGameView>(text); }
    CLianGameView* Start() { return Start(definition); }

    static CLianFlowerEntity* Bud(CLianGameView& view, const std::string& id)
    {
        return SafeCast<CLianFlowerEntity>(view.FindEntity(id));
    }
    // A click in the middle of the bud's body, in a frame of its own.
    static bool Click(CLianGameView& view, const std::string& id)
    {
        // Gives the click a frame of its own; time runs before the press, so a bud has not yet
        // moved when the helper returns.
        view.Update(0.01f);
        const TPoint centre = Bud(view, id)->GetVisual()->GetPos();
        return Bud(view, id)->IsOpen() != (view.OnMouseDown(centre.x, centre.y - 4), Bud(view, id)->IsOpen());
    }
    static void Run(CLianGameView& view, float seconds)
    {
        // Time passes in whole steps of 0.05 s, so a length between two steps is rounded up, and
        // float rounding of the sum can add a step. Waits for a movement to end are therefore
        // longer than the movement.
        for (float t = 0; t < seconds; t += 0.05f)
            view.Update(0.05f);
    }
    // The buds of a vine as open (o) or closed (-), in element order.
    static std::string States(CLianGameView& view, const std::string& vine)
    {
        std::string out;
        // The vine is used unchecked, so the id must exist. A vine with only its first two buds
        // open gives "oo-".
        for (CLianFlowerEntity* bud : view.FindVine(vine)->GetBuds())
            out += bud->IsOpen() ? 'o' : '-';
        return out;
    }
};

} // namespace

TEST(CLianGameView, DemoVinesCarryTheirBudsAndArePlayableFromConstruction)
{
    TVineRig rig;
    CLianGameView* view = rig.Start();
    ExpectPuzzleView(view, "LIANGAMEVIEW");
    EXPECT_TRUE(view->IsInit());
    EXPECT_EQ(view->GetValue("is_init"), "true");
    ASSERT_EQ(view->GetVines().size(), 3u);
    for (CLianComplexEntity* vine : view->GetVines()) {
        EXPECT_TRUE(vine->IsKindOf(CEntity::ClassId()));
        EXPECT_EQ(vine->GetValue("pick"), "false");
        ASSERT_EQ(vine->GetBuds().size(), 3u);
        for (CLianFlowerEntity* bud : vine->GetBuds()) {
            EXPECT_TRUE(bud->IsKindOf(CEntity::ClassId()));
            // Each bud points back to the vine that lists it.
            EXPECT_EQ(bud->GetVine(), vine);
            // The blossom is present from the start but invisible, and shows as its bud opens.
            EXPECT_FLOAT_EQ(bud->GetBlossom()->GetFloat("entity.trans"), 0);
            EXPECT_FLOAT_EQ(bud->GetHighlight()->maxLevel, 0.5f);
            // Buds are drawn over their vine.
            EXPECT_GT(bud->GetLevel(), vine->GetLevel());
        }
    }
}

TEST(CLianGameView, ABudOpensInHalfASecondAndIgnoresClicksWhileItMoves)
{
    TVineRig rig;
    CLianGameView* view = rig.Start();
    CLianFlowerEntity* bud = TVineRig::Bud(*view, "bud_a1");
    ASSERT_TRUE(TVineRig::Click(*view, "bud_a1"));
    EXPECT_EQ(rig.Count("sound sound/flowervine_open"), 1);
    // Stops the test here if the effect is missing, because the next line reads the first one.
    ASSERT_FALSE(bud->GetEffects().Empty());
    EXPECT_TRUE(SafeCast<CLianFlowerEffect>(bud->GetEffects().At(0)));
    // Opening the first bud is enough to put its vine in progress.
    EXPECT_EQ(view->GetValue("mLian"), "vine_a");
    TVineRig::Run(*view, 0.25f);
    // The bud shrinks from 1 to 0 in half a second, so a quarter second leaves about 0.5.
    EXPECT_NEAR(bud->GetScale(), 0.5f, 0.06f);
    // Asked of the bud directly, so the refusal is its own. The sound count further down, still 1,
    // shows that the refused click had no effect.
    EXPECT_FALSE(bud->OnClick(bud->GetVisual()->GetPos().x, bud->GetVisual()->GetPos().y - 4));
    TVineRig::Run(*view, 0.3f);
    // By now 0.55 s have run, past the half second, so the end values can be compared without a
    // margin.
    EXPECT_FLOAT_EQ(bud->GetScale(), 0);
    EXPECT_FLOAT_EQ(bud->GetBlossom()->GetFloat("entity.trans"), 1);
    EXPECT_EQ(rig.Count("sound sound/flowervine_open"), 1);
}

TEST(CLianGameView, ABudGrowingBackIgnoresClicksUntilItIsWholeAgain)
{
    TVineRig rig;
    CLianGameView* view = rig.Start();
    CLianFlowerEntity* bud = TVineRig::Bud(*view, "bud_a1");
    ASSERT_TRUE(TVineRig::Click(*view, "bud_a1"));
    // Longer than the opening, so bud_a1 is at rest when the next click makes it close.
    TVineRig::Run(*view, 0.6f);
    ASSERT_TRUE(TVineRig::Click(*view, "bud_b1"));  // vine_a closes
    TVineRig::Run(*view, 0.2f);
    // Makes sure the bud is still on its way back after 0.2 s; otherwise the refusal below would
    // prove nothing.
    ASSERT_TRUE(bud->IsClosing());
    const TPoint centre = bud->GetVisual()->GetPos();
    EXPECT_FALSE(bud->OnClick(centre.x, centre.y - 4));
    // One sound for bud_a1 and one for bud_b1. The refused click adds none and leaves vine_b in
    // progress.
    EXPECT_EQ(rig.Count("sound sound/flowervine_open"), 2);
    EXPECT_EQ(view->GetValue("mLian"), "vine_b");
    // Together with the 0.2 s before, this passes the end of the closing, after which the bud
    // opens as it did the first time.
    TVineRig::Run(*view, 0.4f);
    EXPECT_FALSE(bud->IsOpen());
    EXPECT_TRUE(TVineRig::Click(*view, "bud_a1"));
}

TEST(CLianGameView, ABudOfAnotherVineClosesTheVineInProgressAndTheRestOfItsOwn)
{
    // Each case: the buds opened in turn, then every vine's buds (o open, - closed) once the closing is over.
    const struct {
        std::vector<const char*> opened;
        // inProgress is the expected "mLian". Traced for b1, a1, b2: a1 closes vine_b, then b2
        // closes vine_a and opens alone, so vine_b ends as "-o-" and b1 stays closed.
        const char *a, *b, *c, *inProgress;
    } cases[] = {
        {{"bud_a1", "bud_a2"}, "oo-", "---", "---", "vine_a"},
        {{"bud_a1", "bud_a2", "bud_b1"}, "---", "o--", "---", "vine_b"},
        {{"bud_b1", "bud_a1", "bud_b2"}, "---", "-o-", "---", "vine_b"},
        // The last bud empties "mLian": the next vine begun closes nothing.
        {{"bud_a1", "bud_a2", "bud_a3", "bud_c2"}, "ooo", "---", "-o-", "vine_c"},
    };
    for (const auto& c : cases) {
        // A new rig for each case, so no vine carries over from the one before.
        TVineRig rig;
        CLianGameView* view = rig.Start();
        std::string order;
        for (const char* bud : c.opened) {
            order += std::string(bud) + " ";
            EXPECT_TRUE(TVineRig::Click(*view, bud)) << order;
            // Lets the opening, and any closing it set off, end before the next click and before
            // the states are read.
            TVineRig::Run(*view, 0.6f);
        }
        EXPECT_EQ(TVineRig::States(*view, "vine_a"), c.a) << order;
        EXPECT_EQ(TVineRig::States(*view, "vine_b"), c.b) << order;
        EXPECT_EQ(TVineRig::States(*view, "vine_c"), c.c) << order;
        EXPECT_EQ(view->GetValue("mLian"), c.inProgress) << order;
        // A closed bud is whole again and its blossom gone.
        for (CLianComplexEntity* vine : view->GetVines())
            for (CLianFlowerEntity* bud : vine->GetBuds())
                if (!bud->IsOpen()) {
                    EXPECT_FLOAT_EQ(bud->GetScale(), 1) << order << bud->GetId();
                    EXPECT_FLOAT_EQ(bud->GetBlossom()->GetFloat("entity.trans"), 0) << order << bud->GetId();
                }
    }
}

TEST(CLianGameView, OnlyNearlyOpaquePixelsOpenABudWhileFainterOnesLightIt)
{
    TVineRig rig;
    CLianGameView* view = rig.Start();
    CLianFlowerEntity* bud = TVineRig::Bud(*view, "bud_b2");
    // A point of the bud's soft edge: alpha 30 and up, below 250.
    const TRect box = bud->GetVisual()->GetBounds();
    // A negative x means that no point has been found; it also ends both loops at the first match.
    TPoint edge(-1, -1);
    for (int y = box.top; y < box.bottom && edge.x < 0; ++y)
        for (int x = box.left; x < box.right && edge.x < 0; ++x)
            if (bud->HitTestAlpha(TPoint(x, y), 30) && !bud->HitTestAlpha(TPoint(x, y), 250))
                edge = TPoint(x, y);
    // Without a soft-edge point the press and the hover below would test nothing.
    ASSERT_GE(edge.x, 0);
    // The same point is used for press and hover, so the difference lies in the alpha each asks
    // for and not in the place.
    view->OnMouseDown(edge.x, edge.y);
    EXPECT_FALSE(bud->IsOpen());
    view->OnMouseMove(edge.x, edge.y);
    EXPECT_TRUE(bud->IsHovered());
    EXPECT_TRUE(bud->GetHighlight()->fadingIn);
    // Hovered, the bud swells to 1.2 at 1 per second and stays; left, it shrinks back.
    TVineRig::Run(*view, 0.5f);
    // The swelling takes 0.2 s of the 0.5 s run; the rest shows that the size holds.
    EXPECT_FLOAT_EQ(bud->GetScale(), 1.2f);
    view->OnMouseMove(5, 5);
    EXPECT_FALSE(bud->IsHovered());
    TVineRig::Run(*view, 0.1f);
    // A tenth of a second at 1 per second takes 1.2 to 1.1, and the margin covers one step of
    // 0.05.
    EXPECT_NEAR(bud->GetScale(), 1.1f, 0.06f);
    TVineRig::Run(*view, 0.3f);
    EXPECT_FLOAT_EQ(bud->GetScale(), 1);
}

TEST(CLianGameView, AVineTakesNoClickSoTheViewBelowItStillGetsThem)
{
    TVineRig rig;
    CLianGameView* view = rig.Start();
    for (CLianComplexEntity* vine : view->GetVines()) {
        const TPoint on = vine->GetVisual()->GetPos();
        // The vine is asked directly, so a bud lying over it cannot take the click first.
        EXPECT_FALSE(vine->OnClick(on.x, on.y));
        EXPECT_FALSE(vine->OnClick(5, 5));
    }
}

TEST(CLianGameView, EveryVineCompleteFadesAwayAndFinishesThePuzzle)
{
    TVineRig rig;
    CLianGameView* view = rig.Start();
    // Eight of the nine buds, vine by vine. Each vine is complete before the next is begun, so no
    // click closes anything.
    for (const char* bud : {"bud_a1", "bud_a2", "bud_a3", "bud_b1", "bud_b2", "bud_b3", "bud_c1", "bud_c2"}) {
        ASSERT_TRUE(TVineRig::Click(*view, bud)) << bud;
        // Shorter than an opening, which does no harm here because the next click falls on a
        // different bud, one that is at rest.
        TVineRig::Run(*view, 0.4f);
    }
    CLianComplexEntity* a = view->FindVine("vine_a");
    // Its last bud opened six waits of 0.4 s ago, so the fade is over and the vine and its
    // blossoms are invisible.
    EXPECT_FALSE(a->IsFading());
    EXPECT_FLOAT_EQ(a->GetVineAlpha(), 0);
    EXPECT_FLOAT_EQ(a->GetBuds()[0]->GetBlossom()->GetFloat("entity.trans"), 0);
    EXPECT_EQ(view->GetValue("mLian"), "vine_c");
    EXPECT_FALSE(CurrentMiniFinish);
    ASSERT_TRUE(TVineRig::Click(*view, "bud_c3"));
    EXPECT_TRUE(view->FindVine("vine_c")->IsFading());
    // Completing a vine empties the value at the click, before the fade has run.
    EXPECT_EQ(view->GetValue("mLian"), "");
    // The finish also begins with the click and does not wait for vine_c to fade.
    ASSERT_TRUE(CurrentMiniFinish);
    rig.RunBurst(*view);
    EXPECT_TRUE(view->IsDone());
    EXPECT_EQ(rig.Count("hook OnReady flowervines -> true"), 1);
}

TEST(CLianGameView, ARebuiltViewShowsEveryBudClosedAndASolvedOneEveryVineGone)
{
    TVineRig rig;
    CLianGameView* view = rig.Start();
    TVineRig::Click(*view, "bud_b1");
    TVineRig::Run(*view, 0.6f);
    CLianGameView* again = rig.Rebuild<CLianGameView>(*view);
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->GetVines().size(), 3u);
    EXPECT_EQ(TVineRig::States(*again, "vine_b"), "---");
    // The value is saved although the opened buds are not: vine_b is still named while all its
    // buds are closed.
    EXPECT_EQ(again->GetValue("mLian"), "vine_b");
    EXPECT_EQ(again->FindVine("vine_a")->GetBuds().size(), 3u);

    // The skip finishes at once, without opening anything.
    ASSERT_TRUE(again->OnSkip());
    // As with the lamps, the finish after a skip is called by the test itself, and the burst has
    // to run before the view is done.
    again->Finish();
    rig.RunBurst(*again);
    ASSERT_TRUE(again->IsDone());
    CLianGameView* solved = rig.Rebuild<CLianGameView>(*again);
    ASSERT_NE(solved, nullptr);
    EXPECT_TRUE(solved->IsDone());
    for (CLianComplexEntity* vine : solved->GetVines()) {
        EXPECT_FLOAT_EQ(vine->GetVisual()->GetFloat("entity.trans"), 0);
        // The buds of a solved board count as open even though their vines are invisible.
        EXPECT_EQ(TVineRig::States(*solved, vine->GetId()), "ooo");
    }
    EXPECT_FALSE(TVineRig::Click(*solved, "bud_a1"));
    // Neither building the solved view nor clicking in it begins another finish.
    EXPECT_FALSE(CurrentMiniFinish);
}

TEST(CLianGameView, BrokenVinesSaySoAndThePuzzleStillOpens)
{
    TVineRig rig;
    // Each entry gives a piece of the definition, its replacement and words of the message
    // expected for it; the callbacks then build the view and play it.
    rig.ExpectSaid<CLianGameView>(
        {
            {R"(<LIANCOMPLEX id="vine_b">)", R"(<LIANCOMPLEX id="vine_x"/><LIANCOMPLEX id="vine_b">)",
             "vine vine_x has no LIANFLOWER"},
            {R"(<LIANCOMPLEX id="vine_a">)", R"(<LIANCOMPLEX id="vine_a" defModel="nothing">)", "nothing"},
            {R"(bid="bloom_c2")", R"(bid="")", "to place a visual on"},
            {R"(id="bud_b3")", R"(id="bud_missing")", "bud_missing"},
            {R"(sound="sound/flowervine_open")", R"(sound="sound/nothing")", "sound/nothing"},
            {"LIANCOMPLEX", "LIANX", "no LIANCOMPLEX element"},
        },
        [&rig](const std::string& text) { return rig.Start(text); },
        [](CLianGameView& view) {
            for (CLianComplexEntity* vine : view.GetVines())
                for (CLianFlowerEntity* bud : vine->GetBuds()) {
                    // Hovers and presses each bud the view managed to build, a frame apart.
                    // Nothing is checked about the outcome, as some of the damaged boards lack
                    // parts.
                    view.Update(0.05f);
                    const TPoint at = bud->GetVisual()->GetPos();
                    view.OnMouseMove(at.x, at.y);
                    view.OnMouseDown(at.x, at.y);
                }
            // Leaves time for the openings and closings set off by the last presses to run out.
            TVineRig::Run(view, 1.5f);
        });
}

// The last bud of the last vine wins at its click: a save at any frame of
// the vine's fading or the burst builds every vine gone and the puzzle done
// once, and no press on a bud, then or once done, opens one.
TEST(CLianGameView, AWinByTheLastBudIsKeptAndTakesNoMoreMoves)
{
    TVineRig rig;
    TClosingRuns runs(
        rig, "flowervines", [&rig]() -> CMiniGame* { return rig.Start(); },
        [](CMiniGame& game) {
            auto& view = static_cast<CLianGameView&>(game);
            for (const char* bud : {"bud_a1", "bud_a2", "bud_a3", "bud_b1", "bud_b2", "bud_b3", "bud_c1", "bud_c2"}) {
                // A failed assertion leaves only this lambda, not the test, so it cuts the opening
                // moves short at the bud that failed.
                ASSERT_TRUE(TVineRig::Click(view, bud)) << bud;
                TVineRig::Run(view, 0.4f);
            }
            // The winning move stands apart from the loop and no time runs after it, so the run
            // begins at the click itself, before vine_c has faded.
            ASSERT_TRUE(TVineRig::Click(view, "bud_c3"));
        });
    ExpectAWinKeptFromItsWinningMove(runs);
    ExpectAWonPuzzleTakesNoMove(WonRunsOf(runs));
}
