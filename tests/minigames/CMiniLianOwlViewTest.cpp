/*
 * Plays the vine puzzle through mouse clicks and small time steps, then checks what the view
 * reports: the next expected vine, each vine's state, whether it is resetting, the sounds and the
 * finish. The rig builds a view from the demo definition or from an edited copy of it, and a fixed
 * table gives the point to click for each vine. Most checks follow one path: click, let time run,
 * compare the states. CurrentMiniFinish is shared outside the view and shows whether the closing
 * effect has begun.
 */
#include <gtest/gtest.h>

#include "animation/CHighlight.h"
#include "engine/audio/TSound.h"
#include "minigames/CMiniLianOwlView.h"
#include "scene/dynamic/CDynamicObject.h"
#include "tests/minigames/ClosingRuns.h"
#include "tests/minigames/DemoPuzzleRig.h"

namespace {

// A point on each vine's stem near its top, in view coordinates; the chain is c, a, d, b.
const std::map<std::string, TPoint> kVines = {
    {"lian_c", {307, 199}}, {"lian_a", {493, 197}}, {"lian_d", {370, 200}}, {"lian_b", {430, 200}}};

struct TOwlRig : TDemoPuzzleRig {
    TOwlRig() : TDemoPuzzleRig("owlvines", "owlvines", {"sound/owlvine_rustle.ogg", "sound/owlvine_back.ogg"}) {}

    CMiniLianOwlView* Start(const std::string& text) { return Make<CMiniLianOwlView>(text); }
    CMiniLianOwlView* Start() { return Start(definition); }

    // Time moves on by 0.01 s before the press, so a click also advances vines already moving and
    // can end a pending reset. Check the effect of one click before making the next. A name
    // missing from the table makes at() throw.
    static void Click(CMiniLianOwlView& view, const std::string& vine)
    {
        view.Update(0.01f);
        view.OnMouseDown(kVines.at(vine).x, kVines.at(vine).y);
    }
    // Updates until nothing moves any more (bounded).
    static void Settle(CMiniLianOwlView& view, float seconds = 3)
    {
        // The loop never looks at the vines and runs for the whole time given, about 60 steps for
        // 3 s. Pass a time longer than the slowest movement, or the states compared afterwards are
        // still in transit.
        for (float t = 0; t < seconds; t += 0.05f)
            view.Update(0.05f);
    }
    static int State(CMiniLianOwlView& view, const std::string& vine)
    {
        return view.GetVines().at(vine).GetRaw()->GetState();
    }
    // Every vine's state, in id order ("a b c d").
    static std::string States(CMiniLianOwlView& view)
    {
        // One number per vine: 0 idle, 1 playing forward, 2 aside, 3 playing back. The order is by
        // id and not by chain, so after clicks on lian_c and lian_a the result is "1 0 1 0".
        std::string out;
        for (CLianOwlEntity* vine : InView(view.GetVines(), view))
            out += (out.empty() ? "" : " ") + std::to_string(vine->GetState());
        return out;
    }
};

} // namespace

TEST(CMiniLianOwlView, DemoVinesArePlayableFromConstruction)
{
    TOwlRig rig;
    CMiniLianOwlView* view = rig.Start();
    ExpectPuzzleView(view, "LIANOWLGAMEVIEW");
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsInit());
    EXPECT_EQ(view->GetValue("is_init"), "true");
    EXPECT_EQ(view->GetExpected(), "lian_c");
    ASSERT_EQ(view->GetVines().size(), 4u);
    for (CLianOwlEntity* vine : InView(view->GetVines(), *view)) {
        const std::string& id = vine->GetId();
        ASSERT_NE(vine->GetMesh(), nullptr) << id;
        // The mesh and the vine must share one highlight object; with two, a fade started on the
        // vine would not reach the one held by the mesh.
        EXPECT_EQ(vine->GetMesh()->highlight.GetRaw(), vine->GetHighlight()) << id;
        EXPECT_FLOAT_EQ(vine->GetHighlight()->maxLevel, 0.6f);
        EXPECT_NE(vine->GetSound(), nullptr) << id;
        EXPECT_EQ(vine->GetState(), CLianOwlEntity::kIdle) << id;
        EXPECT_EQ(vine->GetValue("pick"), "false");
        EXPECT_TRUE(vine->IsKindOf(CLianOwlEntity::ClassId()) && vine->IsKindOf(CEntity::ClassId()));
    }
    // The idle sway plays after the warm-up.
    EXPECT_EQ(view->GetVines().at("lian_a").GetRaw()->GetMesh()->GetCurrentAnimation()->name, "sway");
}

TEST(CMiniLianOwlView, TheChainAdvancesOnTheNextVineAndAnyOtherPlaysTheVinesBack)
{
    TOwlRig rig;
    CMiniLianOwlView* view = rig.Start();
    // A wrong vine while none has moved: the reset sound, and the chain starts again at once.
    TOwlRig::Click(*view, "lian_b");
    EXPECT_TRUE(view->IsResetting());
    EXPECT_EQ(rig.Count("sound sound/owlvine_back"), 1);
    // No vine has moved, so there is nothing to play back and a single update is enough to end the
    // reset.
    view->Update(0.01f);
    EXPECT_FALSE(view->IsResetting());
    EXPECT_EQ(view->GetExpected(), "lian_c");

    // The next vine plays forward; the next after it is taken while it still plays.
    TOwlRig::Click(*view, "lian_c");
    EXPECT_EQ(TOwlRig::State(*view, "lian_c"), CLianOwlEntity::kForward);
    EXPECT_EQ(rig.Count("sound sound/owlvine_rustle"), 1);
    // lian_c has played for only 0.01 s here, so the expected vine has to advance at the click and
    // not at the end of the animation.
    TOwlRig::Click(*view, "lian_a");
    EXPECT_EQ(view->GetExpected(), "lian_d");
    EXPECT_EQ(TOwlRig::States(*view), "1 0 1 0");
    TOwlRig::Settle(*view);
    EXPECT_EQ(TOwlRig::States(*view), "2 0 2 0");

    // Out of turn: the moved vines play back; clicks wait until they are back.
    TOwlRig::Click(*view, "lian_b");
    EXPECT_TRUE(view->IsResetting());
    EXPECT_EQ(TOwlRig::States(*view), "3 0 3 0");
    EXPECT_TRUE(view->GetVines().at("lian_c").GetRaw()->GetMesh()->reverse);
    // lian_d was the expected vine before the mistake, so only the running reset can be what keeps
    // it idle.
    TOwlRig::Click(*view, "lian_d");
    EXPECT_EQ(TOwlRig::State(*view, "lian_d"), CLianOwlEntity::kIdle);
    TOwlRig::Settle(*view);
    EXPECT_FALSE(view->IsResetting());
    EXPECT_EQ(TOwlRig::States(*view), "0 0 0 0");
    EXPECT_EQ(view->GetExpected(), "lian_c");
    // Played forward again after playing back.
    TOwlRig::Click(*view, "lian_c");
    // Playing back left the mesh reversed; unless the flag is cleared, the second forward play
    // would run the wrong way.
    EXPECT_FALSE(view->GetVines().at("lian_c").GetRaw()->GetMesh()->reverse);
    EXPECT_EQ(TOwlRig::State(*view, "lian_c"), CLianOwlEntity::kForward);
}

TEST(CMiniLianOwlView, ThePuzzleFinishesOnlyOnceTheLastVineHasEnded)
{
    TOwlRig rig;
    CMiniLianOwlView* view = rig.Start();
    for (const char* vine : {"lian_c", "lian_a", "lian_d", "lian_b"})
        TOwlRig::Click(*view, vine);
    // The expected id becomes the "end" marker with the fourth click, while the vines are still
    // moving. The finish must not start yet, which the 0.2 s step below checks.
    EXPECT_TRUE(view->HasChainEnded());
    EXPECT_EQ(view->GetExpected(), "end");
    view->Update(0.2f);
    EXPECT_FALSE(CurrentMiniFinish);
    TOwlRig::Settle(*view, 1.5f);
    ASSERT_TRUE(CurrentMiniFinish);
    // The flag drops once the finish has started, so the same ended chain cannot start it a second
    // time.
    EXPECT_FALSE(view->HasChainEnded());
    rig.RunBurst(*view);
    EXPECT_TRUE(view->IsDone());
    EXPECT_EQ(rig.Count("hook OnReady owlvines -> true"), 1);
    EXPECT_EQ(rig.Count("value owl_eyes.to_hide = false"), 1);
}

TEST(CMiniLianOwlView, HoverGlowsOnTheVineUnderTheMouseInEveryState)
{
    TOwlRig rig;
    TTestCursors cursors(rig);
    CMiniLianOwlView* view = rig.Start();
    CLianOwlEntity* d = view->GetVines().at("lian_d").GetRaw();
    view->OnMouseMove(kVines.at("lian_d").x, kVines.at("lian_d").y);
    EXPECT_TRUE(d->IsHovered());
    EXPECT_TRUE(d->GetHighlight()->visible);
    EXPECT_TRUE(d->GetHighlight()->fadingIn);
    EXPECT_EQ(cursors.Mode(), "hand");
    view->OnMouseMove(10, 580);
    EXPECT_FALSE(d->IsHovered());
    EXPECT_TRUE(d->GetHighlight()->fadingOut);
    EXPECT_EQ(cursors.Mode(), "default");
    // A vine pulled aside still glows where it is now.
    TOwlRig::Click(*view, "lian_c");
    TOwlRig::Settle(*view, 1.5f);
    CLianOwlEntity* c = view->GetVines().at("lian_c").GetRaw();
    // The table holds points for vines at rest, so the pulled vine is searched for a pixel it
    // occupies now, in steps of 3 across its bounds. A hit that does not hover is passed over and
    // the scan goes on; both loops stop at the first glow.
    const TRect box = c->GetMesh()->GetBounds("", true);
    bool glowed = false;
    for (int x = box.left; x < box.right && !glowed; x += 3)
        for (int y = box.top; y < box.bottom && !glowed; y += 3)
            if (c->HitPixel(x, y)) {
                view->OnMouseMove(x, y);
                glowed = c->IsHovered();
            }
    EXPECT_TRUE(glowed);
}

TEST(CMiniLianOwlView, ARebuiltViewStartsTheChainAgainAndASolvedOneShowsEveryVineAside)
{
    TOwlRig rig;
    CMiniLianOwlView* view = rig.Start();
    TOwlRig::Click(*view, "lian_c");
    TOwlRig::Settle(*view, 1.5f);
    CMiniLianOwlView* again = rig.Rebuild<CMiniLianOwlView>(*view);
    ASSERT_NE(again, nullptr);
    // Progress along the chain is not carried over: lian_c had been moved, yet it is idle again
    // after the rebuild.
    EXPECT_EQ(TOwlRig::States(*again), "0 0 0 0");
    EXPECT_EQ(again->GetExpected(), "lian_c");

    // The skip finishes at once, without arranging the vines.
    ASSERT_TRUE(again->OnSkip());
    again->Finish();
    rig.RunBurst(*again);
    ASSERT_TRUE(again->IsDone());
    EXPECT_EQ(TOwlRig::States(*again), "0 0 0 0");
    CMiniLianOwlView* solved = rig.Rebuild<CMiniLianOwlView>(*again);
    EXPECT_TRUE(solved->IsDone());
    // Skipping left the vines at 0; it is building an already solved puzzle that puts each at 2,
    // on the last frame of "finish".
    EXPECT_EQ(TOwlRig::States(*solved), "2 2 2 2");
    CDynamicObject* mesh = solved->GetVines().at("lian_b").GetRaw()->GetMesh();
    EXPECT_EQ(mesh->GetCurrentAnimation()->name, "finish");
    EXPECT_TRUE(mesh->IsAtEnd());
    TOwlRig::Click(*solved, "lian_c");
    EXPECT_EQ(TOwlRig::States(*solved), "2 2 2 2");
    EXPECT_FALSE(CurrentMiniFinish);
}

TEST(CMiniLianOwlView, BrokenVinesSaySoOnceAndNothingHangs)
{
    TOwlRig rig;
    // Each row holds a piece of the definition, its replacement and the message expected for it.
    // Sending lian_b on to lian_a, for example, turns c, a, d, b into a loop without an end.
    rig.ExpectSaid<CMiniLianOwlView>(
        {
            {R"(first_lian="lian_c")", R"(first_lian="nowhere")", "breaks off at \"nowhere\""},
            {R"(next_lian="end")", R"(next_lian="lian_a")", "comes back to \"lian_a\""},
            {R"(<LIAN id="lian_b")", R"(<LIAN id="stray" next_lian="end"/><LIAN id="lian_b")",
             "4 of 5 vines are on the chain"},
            {"mesh/vine_d.dyn", "mesh/nothing.dyn", "vine lian_d has no mesh"},
            {R"(speed="0.5"/>)", R"(speed="0"/>)", "speed 0 is no number above 0"},
            {R"(speed="0.5"/>)", R"(speed="-2"/>)", "speed -2 is no number above 0"},
            // A name no other test uses: a missing sound is reported once a process.
            {R"(sound_back="sound/owlvine_back")", R"(sound_back="sound/no_owl_back")",
             "sound not found: assets/sound/no_owl_back.ogg"},
        },
        [&rig](const std::string& text) { return rig.Start(text); },
        [](CMiniLianOwlView& view) {
            // Nothing is asserted in here: the point is to get through. The fifth click goes past
            // the end of the chain, and the second round starts from whatever the first left
            // behind.
            for (int round = 0; round < 2; ++round) {
                for (const char* vine : {"lian_c", "lian_a", "lian_d", "lian_b", "lian_c"})
                    TOwlRig::Click(view, vine);
                TOwlRig::Settle(view, 2.5f);
            }
            view.DrawView();
        });
    // With its speed ignored, a vine still finishes.
    CMiniLianOwlView* slow = rig.Start(rig.Edited(R"(speed="0.5"/>)", R"(speed="0"/>)"));
    for (const char* vine : {"lian_c", "lian_a", "lian_d", "lian_b"})
        TOwlRig::Click(*slow, vine);
    TOwlRig::Settle(*slow, 4);
    // A vine stuck at its bad speed would still show 1 here, so four 2s prove that a usable speed
    // took its place.
    EXPECT_EQ(TOwlRig::States(*slow), "2 2 2 2");
}

// The last vine of the chain wins: a save while the vines move aside or the
// burst plays builds every vine aside and the puzzle done once.
TEST(CMiniLianOwlView, AWinByTheLastVineIsKeptAtEveryFrameOfWhatFollows)
{
    TOwlRig rig;
    TClosingRuns runs(
        rig, "owlvines",
        [&rig]() -> CMiniGame* { return rig.Start(); },
        [](CMiniGame& game) {
            // Stops right at the winning click, with no time run afterwards, so that the frames
            // examined begin at that move. The cast holds because the function above starts this
            // very type of view.
            for (const char* vine : {"lian_c", "lian_a", "lian_d", "lian_b"})
                TOwlRig::Click(static_cast<CMiniLianOwlView&>(game), vine);
        });
    ExpectAWinKeptFromItsWinningMove(runs);
    // Won by play, it takes no more moves.
    ExpectAWonPuzzleTakesNoMove(WonRunsOf(runs));
}
