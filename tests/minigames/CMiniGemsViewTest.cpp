#include <gtest/gtest.h>

#include <tuple>

#include "minigames/CMiniGemsView.h"
#include "scene/entities/CVisual.h"
#include "tests/minigames/ClosingRuns.h"
#include "tests/views/PuzzleTestSupport.h"

namespace {

// Places marked by 2 x 2 layers: _P in the middle (200, 200), its next _N to
// the right (300, 200), its prev _V to the left (100, 200), its alt _A below
// (200, 300); _F far right (500, 200) after _N. Gems g1 .. g4 (40 x 40, with
// "_t" and "_lighten" layers) are put on their start places by the view.
struct TGemRig : TPuzzleRig {
    TGemRig()
    {
        std::vector<TTestPicture> layers = {{"back", 0, 0, 64, 48}};
        for (const auto& [id, x, y] : std::vector<std::tuple<std::string, int, int>>{
                 {"_P", 200, 200}, {"_N", 300, 200}, {"_V", 100, 200}, {"_A", 200, 300}, {"_F", 500, 200}})
            layers.push_back({id, x - 1, y - 1, 2, 2});
        for (int k = 1; k <= 4; ++k) {
            const std::string id = "g" + std::to_string(k);
            layers.push_back({id + "_t", 0, 0, 40, 40});
            layers.push_back({id + "_lighten", 0, 0, 60, 60});
            layers.push_back({id, 0, 0, 40, 40});
        }
        quest->AddAsset("room", WritePictureFolder("gems", layers));
    }

    // The track: _V - _P - _N - _F, _P's alt _A (unless noAlt), and the ways given.
    CMiniGemsView* Make(const std::string& gems, const std::string& ways = kWays, bool noAlt = false,
                        const std::string& attributes = R"(is_init="true")")
    {
        std::string alt = noAlt ? "" : R"( alt="_A")";
        const std::string track = R"(<MINI><PLACE id="_P" next="_N" prev="_V")" + alt +
                                  R"(/><PLACE id="_N" next="_F" prev="_P"/><PLACE id="_V" next="_P" prev="_F"/>)"
                                  R"(<PLACE id="_A" next="_P" prev="_P"/><PLACE id="_F" next="_V" prev="_N"/>)" +
                                  ways + "</MINI>";
        return SafeCast<CMiniGemsView>(MakePuzzle(std::string(kPuzzleScript) + track + gems, attributes, "MINIGEMSVIEW"));
    }

    static std::string Gem(int k, const std::string& start, const std::string& dest)
    {
        return "<MINIGEM id=\"g" + std::to_string(k) + "\" start_place=\"" + start + "\" dest_place=\"" + dest +
               "\" draw=\"false\" pick=\"false\"/>";
    }

    static void Click(CMiniGemsView& view, CMiniGemEntity& gem)
    {
        const TPoint at = gem.GetVisual()->GetPos();
        view.Update(0.01f);
        view.OnMouseDown(at.x, at.y);
    }

    // Runs a journey out (in steps of 0.05 s).
    static void Travel(CMiniGemsView& view)
    {
        for (int i = 0; i < 12; ++i)
            view.Update(0.05f);
    }

    static constexpr const char* kWays =
        R"(<WAY p1="_P" p2="_N" p1x="230" p1y="150" p2x="270" p2y="150"/>)"
        R"(<WAY p1="_V" p2="_P" p1x="130" p1y="250" p2x="170" p2y="250"/>)"
        R"(<WAY p1="_P" p2="_A" p1x="250" p1y="230" p2x="250" p2y="270"/>)"
        R"(<WAY p1="_N" p2="_F" p1x="350" p1y="150" p2x="450" p2y="150"/>)";
};

} // namespace

TEST(CMiniGemsView, IsAPuzzleViewShowingItsGemsOnTheirStartPlacesOnceStarted)
{
    TGemRig rig;
    CMiniGemsView* view = rig.Make(TGemRig::Gem(1, "_P", "_F") + TGemRig::Gem(2, "_N", "_N"), TGemRig::kWays, false, "");
    ASSERT_NE(view, nullptr);
    for (const void* id : {CMiniGemsView::ClassId(), CMiniGame::ClassId(), CView::ClassId(), IView::ClassId()})
        EXPECT_TRUE(view->IsKindOf(id));
    EXPECT_EQ(view->GetKind(), "MINIGEMSVIEW");
    CMiniGemEntity* gem = view->GetGems().at("g1");
    EXPECT_TRUE(gem->IsKindOf(CMiniGemEntity::ClassId()));
    for (CVisual* v : {gem->GetVisual(), gem->GetShadow(), gem->GetGlow()})
        EXPECT_EQ(v->GetPos(), TPoint(200, 200));
    // A gem standing on its goal from the start glows; before the start no gem shows or moves.
    EXPECT_TRUE(view->GetGems().at("g2")->AtDestination());
    EXPECT_EQ(view->GetGems().at("g2")->GetGlow()->GetFloat("entity.trans"), 1.0f);
    EXPECT_EQ(gem->GetGlow()->GetFloat("entity.trans"), 0.0f);
    EXPECT_FALSE(gem->draw);
    TGemRig::Click(*view, *gem);
    EXPECT_FALSE(gem->IsMoving());
    view->Init();
    EXPECT_TRUE(gem->draw);
    TGemRig::Click(*view, *gem);
    EXPECT_TRUE(gem->IsMoving());
}

TEST(CMiniGemsView, AClickedGemGoesToItsNextThenPrevThenAltPlaceOrStaysSilent)
{
    const struct {
        std::vector<std::string> blocked;  // places other gems stand on
        bool noAlt;
        const char* target;                // "" : the gem stays
    } cases[] = {
        {{}, false, "_N"},
        {{"_V"}, false, "_N"},
        {{"_N"}, false, "_V"},
        {{"_N", "_V"}, false, "_A"},
        {{"_N", "_V"}, true, ""},
        {{"_N", "_V", "_A"}, false, ""},
    };
    for (const auto& c : cases) {
        TGemRig rig;
        std::string gems = TGemRig::Gem(1, "_P", "_F");
        int k = 2;
        for (const std::string& place : c.blocked)
            gems += TGemRig::Gem(k++, place, place);
        CMiniGemsView* view = rig.Make(gems, TGemRig::kWays, c.noAlt);
        rig.log.clear();
        CMiniGemEntity* gem = view->GetGems().at("g1");
        TGemRig::Click(*view, *gem);
        if (!*c.target) {
            EXPECT_FALSE(gem->IsMoving());
            EXPECT_FALSE(view->IsBusy());
            EXPECT_TRUE(LinesOf(rig.log, "sound").empty());
            continue;
        }
        EXPECT_TRUE(gem->IsMoving()) << c.target;
        EXPECT_EQ(gem->place->id, c.target);
        EXPECT_TRUE(gem->place->occupied);
        EXPECT_FALSE(view->GetPlaces().at("_P")->occupied);
        EXPECT_EQ(LinesOf(rig.log, "sound"), std::vector<std::string>{"sound sound/15_hall_new/kamen_mini_move"});
    }
}

TEST(CMiniGemsView, AJourneyFollowsItsWayOrTheReversedWayForHalfASecondAndIgnoresClicksMeanwhile)
{
    TGemRig rig;
    CMiniGemsView* view = rig.Make(TGemRig::Gem(1, "_V", "_F") + TGemRig::Gem(2, "_A", "_A"));
    CMiniGemEntity* gem = view->GetGems().at("g1");
    // _V -> _P: stored as (_V, _P), run forwards.
    TGemRig::Click(*view, *gem);
    view->Update(0.25f);
    TVec2 half;
    CubicBezierPoint(half, BezierCurve{TVec2(100, 200), TVec2(130, 250), TVec2(170, 250), TVec2(200, 200)}, 0.5f);
    EXPECT_EQ(gem->GetVisual()->GetVector("entity.pos"), half);
    EXPECT_EQ(gem->GetShadow()->GetVector("entity.pos"), half);
    // Busy: a click on another gem does nothing.
    TGemRig::Click(*view, *view->GetGems().at("g2"));
    EXPECT_FALSE(view->GetGems().at("g2")->IsMoving());
    view->Update(0.25f);
    EXPECT_FALSE(gem->IsMoving());
    EXPECT_FALSE(view->IsBusy());
    EXPECT_EQ(gem->GetVisual()->GetPos(), TPoint(200, 200));

    // On to _N; then g2 from _A to _P, whose way is stored only as (_P, _A): run backwards.
    TGemRig::Click(*view, *gem);
    TGemRig::Travel(*view);
    ASSERT_EQ(gem->place->id, "_N");
    CMiniGemEntity* second = view->GetGems().at("g2");
    TGemRig::Click(*view, *second);
    view->Update(0.1f);
    TVec2 early;
    CubicBezierPoint(early, BezierCurve{TVec2(200, 300), TVec2(250, 270), TVec2(250, 230), TVec2(200, 200)}, 0.2f);
    EXPECT_EQ(second->GetVisual()->GetVector("entity.pos"), early);
    TGemRig::Travel(*view);

    // From _F the next place is _V, and no way joins them: a straight line, said once.
    testing::internal::CaptureStderr();
    TGemRig::Click(*view, *gem);  // _N -> _F
    TGemRig::Travel(*view);
    TGemRig::Click(*view, *gem);  // _F -> _V: no way
    view->Update(0.25f);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "gem view room: no way between _F and _V: the gem goes straight\n");
    EXPECT_EQ(gem->GetVisual()->GetPos(), TPoint(300, 200));
}

TEST(CMiniGemsView, AGemGlowsOnItsDestinationAndTheLastOneThereFinishesThePuzzle)
{
    TGemRig rig;
    CMiniGemsView* view = rig.Make(TGemRig::Gem(1, "_P", "_N") + TGemRig::Gem(2, "_A", "_P"));
    CMiniGemEntity* first = view->GetGems().at("g1");
    CMiniGemEntity* second = view->GetGems().at("g2");
    TGemRig::Click(*view, *first);
    TGemRig::Travel(*view);
    EXPECT_TRUE(first->AtDestination());
    EXPECT_EQ(first->GetGlow()->GetFloat("entity.trans"), 1.0f);
    EXPECT_EQ(rig.Count("effect start CMiniFinish (room)"), 0);
    // Leaving the goal again puts the glow out.
    TGemRig::Click(*view, *first);
    TGemRig::Travel(*view);
    EXPECT_FALSE(first->AtDestination());
    EXPECT_EQ(first->GetGlow()->GetFloat("entity.trans"), 0.0f);
    // _F -> _V -> _P -> _N: the first gem back on its goal, then the second onto _P.
    for (int hop = 0; hop < 3; ++hop) {
        TGemRig::Click(*view, *first);
        TGemRig::Travel(*view);
    }
    ASSERT_TRUE(first->AtDestination());
    TGemRig::Click(*view, *second);
    TGemRig::Travel(*view);
    EXPECT_TRUE(second->AtDestination());
    EXPECT_EQ(rig.Count("effect start CMiniFinish (room)"), 1);
    rig.RunBurst(*view);
    EXPECT_TRUE(view->IsDone());
    EXPECT_EQ(rig.Count("hook OnReady room -> true"), 1);
    // Solved: clicks are ignored.
    TGemRig::Click(*view, *second);
    EXPECT_FALSE(second->IsMoving());
}

// A gem deleted by a script on its way: the clicks come back, and the others
// on their destinations do not finish the puzzle without it.
TEST(CMiniGemsView, AGemDeletedOnItsWayFreesTheClicksAndKeepsThePuzzleUnsolved)
{
    TGemRig rig;
    CMiniGemsView* view = rig.Make(TGemRig::Gem(1, "_P", "_F") + TGemRig::Gem(2, "_V", "_P"));
    ASSERT_NE(view, nullptr);
    rig.quest->SetCurrentView(view);
    view->Init();
    TGemRig::Click(*view, *view->GetGems().at("g1"));
    view->Update(0.1f);
    rig.quest->DeleteObj("g1");
    TGemRig::Travel(*view);
    CMiniGemEntity* second = view->GetGems().at("g2");
    TGemRig::Click(*view, *second);
    EXPECT_TRUE(second->IsMoving());
    TGemRig::Travel(*view);
    EXPECT_TRUE(second->AtDestination());
    EXPECT_FALSE(view->IsDone());
    EXPECT_EQ(CurrentMiniFinish, nullptr);
    rig.quest->SetCurrentView(nullptr);
}

TEST(CMiniGemsView, ARebuiltPuzzleStartsFromTheStartPlacesAndASolvedOneShowsTheGoals)
{
    for (bool solved : {false, true}) {
        TGemRig rig;
        CMiniGemsView* view = rig.Make(TGemRig::Gem(1, "_P", solved ? "_N" : "_F"));
        CMiniGemEntity* gem = view->GetGems().at("g1");
        TGemRig::Click(*view, *gem);
        TGemRig::Travel(*view);
        if (solved)
            rig.RunBurst(*view);
        ASSERT_EQ(view->IsDone(), solved);
        TXmlNode saved("MINIGEMSVIEW");
        view->Save(saved);
        saved.Flush();
        rig.quest->ForgetView(view);
        delete view;
        saved.RestartChildren();
        auto* again = SafeCast<CMiniGemsView>(rig.quest->CreateView(saved));
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->GetPlaces().size(), 5u);
        CMiniGemEntity* back = again->GetGems().at("g1");
        EXPECT_EQ(back->place->id, solved ? "_N" : "_P");
        EXPECT_EQ(back->GetVisual()->GetPos(), solved ? TPoint(300, 200) : TPoint(200, 200));
        EXPECT_EQ(back->AtDestination(), solved);
        EXPECT_EQ(rig.Count("hook OnReady room -> true"), solved ? 1 : 0);
    }
}

TEST(CMiniGemsView, DataWhoseGemsAllStartOnTheirGoalsFinishesAsItIsBuilt)
{
    TGemRig rig;
    CMiniGemsView* view = rig.Make(TGemRig::Gem(1, "_P", "_P") + TGemRig::Gem(2, "_F", "_F"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(rig.Count("effect start CMiniFinish (room)"), 1);
}

TEST(CMiniGemsView, PlacesAndGemsNamingNothingAreSaidOnceAndStayStill)
{
    TGemRig rig;
    testing::internal::CaptureStderr();
    CMiniGemsView* view = rig.Make(TGemRig::Gem(1, "_P", "_F") + TGemRig::Gem(2, "_nowhere", "_P") +
                                       TGemRig::Gem(1, "_V", "_V"),
                                   R"(<PLACE id="_X" next="_gone" prev="_P"/>)");
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_NE(view, nullptr);
    for (const char* line : {"gem view room: the place _X names no place _gone as its next: that way is closed",
                             "gem view room: the gem g2 has no free start place _nowhere: it cannot move",
                             "gem view room: a second gem g1 is left out"})
        EXPECT_NE(said.find(line), std::string::npos) << said;
    CMiniGemEntity* lost = view->GetGems().at("g2");
    TGemRig::Click(*view, *lost);
    EXPECT_FALSE(lost->IsMoving());
    TGemRig::Click(*view, *view->GetGems().at("g1"));
    EXPECT_TRUE(view->GetGems().at("g1")->IsMoving());
}

// The click that sends the last gem onto its destination wins before the gem
// has travelled: a save at any frame of its journey or the burst builds
// every gem on its destination and the puzzle done once, and no press on a
// gem meanwhile sends one.
TEST(CMiniGemsView, AWinByTheClickThatSendsTheLastGemHomeIsKeptAndTakesNoMoreMoves)
{
    TGemRig rig;
    TClosingRuns runs(
        rig, "room",
        [&rig]() -> CMiniGame* { return rig.Make(TGemRig::Gem(1, "_P", "_N") + TGemRig::Gem(2, "_A", "_P")); },
        [](CMiniGame& game) {
            auto& view = static_cast<CMiniGemsView&>(game);
            TGemRig::Click(view, *view.GetGems().at("g1"));
            TGemRig::Travel(view);
            TGemRig::Click(view, *view.GetGems().at("g2"));
        });
    ExpectAWinKeptFromItsWinningMove(runs);
    ExpectAWonPuzzleTakesNoMove(WonRunsOf(runs));
}
