#include <gtest/gtest.h>

#include <vector>

#include "minigames/CMiniPortretView.h"
#include "scene/entities/CVisual.h"
#include "tests/minigames/ClosingRuns.h"
#include "tests/views/PuzzleTestSupport.h"

namespace {

// Regions r1 (red, 100..199 x 100..199), r2 (red, 150..249 x 100..199,
// overlapping r1) and r3 (blue, 50..149 x 150..249, overlapping r1); the
// palette board "palitra" with a red well (400..439 x 100..139) and a blue
// well inside r3 (60..89 x 160..189); the brush "kist_clear" with its red and
// blue pictures (40 x 40, the tip at 5, 35).
struct TPortretRig : TPuzzleRig {
    TPortretRig()
    {
        quest->AddAsset("room", WritePictureFolder("portret", {{"back", 0, 0, 64, 48},
                                                                 {"r1", 100, 100, 100, 100},
                                                                 {"r2", 150, 100, 100, 100},
                                                                 {"r3", 50, 150, 100, 100},
                                                                 {"palitra", 380, 80, 120, 120},
                                                                 {"w_red", 400, 100, 40, 40},
                                                                 {"w_blue", 60, 160, 30, 30},
                                                                 {"kist_clear", 500, 300, 40, 40},
                                                                 {"k_red", 500, 300, 40, 40},
                                                                 {"k_blue", 500, 300, 40, 40}}));
    }

    CMiniPortretView* Make(const std::string& attributes = R"(is_init="true")",
                           const std::string& brushColors = R"(palitra1="k_red" color1="red" palitra2="k_blue" color2="blue")")
    {
        return SafeCast<CMiniPortretView>(MakePuzzle(
            std::string(kPuzzleScript) +
                R"(<DRAW id="r1" color="red"/><DRAW id="r2" color="red"/><DRAW id="r3" color="blue"/>)"
                R"(<PALITRA id="palitra" palitra1="w_red" color1="red" palitra2="w_blue" color2="blue" palitra3="w_blue" color3="red"/>)"
                R"(<KIST id="kist_clear" )" + brushColors + R"( cent_x="5" cent_y="35"/>)",
            attributes, "MINIPORTRET"));
    }

    static CMiniPortretDrawEntity& Region(CMiniPortretView& view, const char* id)
    {
        return *view.GetRegions().at(id).GetRaw();
    }

    static void Click(CMiniPortretView& view, int x, int y)
    {
        view.OnMouseMove(x, y);
        view.OnMouseDown(x, y);
        view.OnMouseUp(x, y);
    }

    // Frames of 0.05 s for that long.
    static void Run(CMiniPortretView& view, float seconds)
    {
        for (float t = 0; t < seconds - 1e-4f; t += 0.05f)
            view.Update(0.05f);
    }

    std::vector<std::string> Sounds() const { return LinesOf(log, "sound"); }
};

const char* const kPaintSound = "sound sound/20_corridor_ring/paintbrush";

} // namespace

TEST(CMiniPortretView, AWellLoadsTheBrushAndNeverPaintsInTheSameClickAndAWrongOrCleanBrushIsSilent)
{
    TPortretRig rig;
    CMiniPortretView* view = rig.Make();
    ASSERT_NE(view, nullptr);
    for (const void* id :
         {CMiniPortretView::ClassId(), CMiniGame::ClassId(), CView::ClassId(), IView::ClassId()})
        EXPECT_TRUE(view->IsKindOf(id));
    EXPECT_EQ(view->GetKind(), "MINIPORTRET");
    ASSERT_NE(view->GetPalette(), nullptr);
    ASSERT_NE(view->GetBrush(), nullptr);
    EXPECT_TRUE(view->GetPalette()->IsKindOf(CMiniPortretPalitraEntity::ClassId()));
    EXPECT_TRUE(view->GetBrush()->IsKindOf(CEntity::ClassId()));
    EXPECT_EQ(TPortretRig::Region(*view, "r1").GetValue("pick"), "false");
    // Two wells of one colour: the first is kept (the two unnamed ones make one, bound to no layer).
    ASSERT_EQ(view->GetPalette()->wells.size(), 3u);
    EXPECT_FALSE(view->GetPalette()->wells.at("")->visual->HasTextures());
    EXPECT_EQ(view->GetPalette()->wells.at("red")->visual->GetPos(), TPoint(420, 120));

    // A clean brush, then a blue brush on a red region: silent, nothing starts.
    TPortretRig::Click(*view, 120, 120);
    EXPECT_EQ(view->GetBrush()->current, nullptr);
    // The blue well lies on r3: the click loads the brush and paints nothing.
    TPortretRig::Click(*view, 70, 170);
    ASSERT_NE(view->GetBrush()->current, nullptr);
    EXPECT_EQ(view->GetBrush()->current->color, "blue");
    EXPECT_TRUE(view->GetPalette()->wells.at("blue")->hovered);
    EXPECT_EQ(view->GetBrush()->CurrentVisual()->GetPos(), TPoint(70, 170));
    EXPECT_EQ(TPortretRig::Region(*view, "r3").state, 0);
    TPortretRig::Click(*view, 120, 120);
    EXPECT_EQ(TPortretRig::Region(*view, "r1").state, 0);
    EXPECT_TRUE(rig.Sounds().empty());
    EXPECT_EQ(view->painting, 0);

    // The mouse over the red well makes it glow and the blue one fade; the brush follows.
    view->OnMouseMove(410, 110);
    EXPECT_TRUE(view->GetPalette()->wells.at("red")->hovered);
    EXPECT_FALSE(view->GetPalette()->wells.at("blue")->hovered);
    EXPECT_EQ(view->GetBrush()->CurrentVisual()->GetPos(), TPoint(410, 110));
}

TEST(CMiniPortretView, OneClickPaintsEveryUnpaintedRegionOfTheBrushColourUnderIt)
{
    const struct {
        TPoint well, at;
        std::vector<int> states;  // r1, r2, r3 right after the click
        size_t sounds;
    } cases[] = {
        {{410, 110}, {170, 150}, {1, 1, 0}, 2},  // r1 and r2 overlap: both
        {{410, 110}, {120, 120}, {1, 0, 0}, 1},  // r1 alone
        {{70, 170}, {120, 170}, {0, 0, 1}, 1},   // blue where r1 and r3 overlap: r3 only
        {{410, 110}, {300, 300}, {0, 0, 0}, 0},  // no region
    };
    for (const auto& c : cases) {
        TPortretRig rig;
        CMiniPortretView* view = rig.Make();
        ASSERT_NE(view, nullptr);
        TPortretRig::Click(*view, c.well.x, c.well.y);
        TPortretRig::Click(*view, c.at.x, c.at.y);
        const std::vector<int> states = {TPortretRig::Region(*view, "r1").state,
                                         TPortretRig::Region(*view, "r2").state,
                                         TPortretRig::Region(*view, "r3").state};
        EXPECT_EQ(states, c.states) << c.at.x << "," << c.at.y;
        EXPECT_EQ(rig.Sounds().size(), c.sounds) << c.at.x;
        for (const std::string& line : rig.Sounds())
            EXPECT_EQ(line, kPaintSound);
        EXPECT_EQ(view->painting, c.sounds ? 1 : 0);
    }
}

TEST(CMiniPortretView, StrokesOfASecondSolveAtTheLastOneAndFinishAfterTheFade)
{
    TPortretRig rig;
    CMiniPortretView* view = rig.Make();
    ASSERT_NE(view, nullptr);
    CMiniPortretDrawEntity& r1 = TPortretRig::Region(*view, "r1");
    TPortretRig::Click(*view, 410, 110);
    TPortretRig::Click(*view, 120, 120);
    // The first half runs from the top left corner to the middle while the cover halves.
    EXPECT_EQ(r1.firstCurve.p0.x, 100);
    EXPECT_EQ(r1.firstCurve.p0.y, 100);
    EXPECT_EQ(r1.secondCurve.p3.x, 200);
    TPortretRig::Run(*view, 0.25f);
    EXPECT_EQ(r1.state, 1);
    EXPECT_NEAR(r1.GetVisual()->GetFloat("entity.trans"), 0.75f, 1e-4f);
    // Painting: the mouse moves neither brush nor glow; a click still starts another stroke.
    view->OnMouseMove(600, 500);
    EXPECT_NE(view->GetBrush()->CurrentVisual()->GetPos(), TPoint(600, 500));
    TPortretRig::Click(*view, 240, 190);
    EXPECT_EQ(TPortretRig::Region(*view, "r2").state, 1);
    TPortretRig::Run(*view, 0.25f);
    EXPECT_EQ(r1.state, 2);
    TPortretRig::Run(*view, 0.5f);
    EXPECT_EQ(r1.state, 3);
    EXPECT_EQ(r1.GetVisual()->GetFloat("entity.trans"), 0);
    EXPECT_FALSE(view->IsDone());
    // r2's stroke, the later one, leaves the brush on its bottom right corner, however long the last frame.
    view->Update(0.3f);
    EXPECT_EQ(TPortretRig::Region(*view, "r2").state, 3);
    EXPECT_EQ(view->GetBrush()->CurrentVisual()->GetPos(), TPoint(250, 200));

    // The blue region last: solved with that stroke, the finish a second later.
    TPortretRig::Click(*view, 70, 170);
    TPortretRig::Click(*view, 60, 240);
    TPortretRig::Run(*view, 1.0f);
    EXPECT_EQ(TPortretRig::Region(*view, "r3").state, 3);
    // Won with the last stroke, and kept so in the profile; done after the fade and the burst.
    EXPECT_TRUE(view->IsWon());
    EXPECT_EQ(TPuzzleRig::Recorded("room"), CMiniGame::kWinDecided);
    EXPECT_FALSE(view->IsDone());
    EXPECT_TRUE(view->fading);
    EXPECT_EQ(view->GetValue("is_done"), "");
    EXPECT_EQ(CurrentMiniFinish, nullptr);
    TPortretRig::Run(*view, 0.9f);
    EXPECT_EQ(CurrentMiniFinish, nullptr);
    EXPECT_NEAR(view->GetPalette()->wells.at("red")->visual->GetFloat("entity.trans"), 0.05f, 0.051f);
    TPortretRig::Run(*view, 0.15f);
    EXPECT_NE(CurrentMiniFinish, nullptr);
    EXPECT_EQ(view->GetPalette()->GetVisual()->GetFloat("entity.trans"), 0);
    rig.RunBurst(*view);
    EXPECT_EQ(view->GetValue("is_done"), "true");
    EXPECT_EQ(rig.Count("hook OnReady room -> true"), 1);

    // Built again from its save: painted, without palette, clean brush or covers.
    TXmlNode saved(view->GetKind());
    view->Save(saved);
    saved.Flush();
    saved.RestartChildren();
    auto* again = SafeCast<CMiniPortretView>(rig.quest->CreateView(saved));
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->GetPalette()->draw);
    EXPECT_FALSE(again->GetBrush()->draw);
    for (const char* id : {"r1", "r2", "r3"})
        EXPECT_FALSE(TPortretRig::Region(*again, id).draw) << id;
}

TEST(CMiniPortretView, TheSkipFadesWithoutPaintingAndTheSolvedPortraitTakesNoMorePaint)
{
    // With a yellow colour the skip loads it; without one the brush stays clean.
    for (const bool hasYellow : {true, false}) {
        TPortretRig rig;
        CMiniPortretView* view =
            rig.Make(R"(is_init="true")", hasYellow ? R"(palitra1="k_red" color1="yellow")" : R"(palitra1="k_red" color1="red")");
        ASSERT_NE(view, nullptr);
        EXPECT_FALSE(view->OnSkip());
        EXPECT_TRUE(view->fading);
        EXPECT_EQ(view->GetBrush()->current != nullptr, hasYellow);
        // A second skip during the fade does not start it over.
        TPortretRig::Run(*view, 0.5f);
        EXPECT_FALSE(view->OnSkip());
        EXPECT_NEAR(view->fadeTime, 0.5f, 1e-4f);
        TPortretRig::Run(*view, 0.55f);
        rig.RunBurst(*view);
        EXPECT_TRUE(view->IsDone());
        EXPECT_EQ(TPortretRig::Region(*view, "r1").state, 0);
        EXPECT_EQ(view->GetPalette()->GetVisual()->GetFloat("entity.trans"), 0);
        // Solved: the invisible palette and the regions take no more clicks.
        TPortretRig::Click(*view, 70, 170);
        TPortretRig::Click(*view, 60, 240);
        EXPECT_EQ(TPortretRig::Region(*view, "r3").state, 0);
        EXPECT_TRUE(rig.Sounds().empty());
    }

    // The fast-forwarded ending of a cut-short burst finishes within its steps.
    TPortretRig rig;
    CMiniPortretView* view = rig.Make();
    ASSERT_NE(view, nullptr);
    view->RecordFinish();
    EXPECT_TRUE(view->PlayEnding(true));
    EXPECT_TRUE(view->IsDone());
    EXPECT_EQ(rig.Count("hook OnReady room -> true"), 1);
    EXPECT_FALSE(view->PlayEnding(false));
}

TEST(CMiniPortretView, MissingPiecesAreSaidAndThePortraitStillOpens)
{
    const struct {
        const char *from, *to, *said;
    } cases[] = {
        {"<PALITRA", "<NOPALITRA", "no palette (PALITRA)"},
        {"<KIST", "<NOKIST", "no brush (KIST)"},
        {"<DRAW", "<NODRAW", "no regions (DRAW)"},
        {R"(palitra2="w_blue")", R"(palitra2="w_none")", "no layer w_none"},
    };
    for (const auto& c : cases) {
        TPortretRig rig;
        std::string children = std::string(kPuzzleScript) +
                               R"(<DRAW id="r1" color="red"/><PALITRA id="palitra" palitra1="w_red" color1="red" palitra2="w_blue" color2="blue"/>)"
                               R"(<KIST id="kist_clear" palitra1="k_red" color1="red"/>)";
        for (size_t at = children.find(c.from); at != std::string::npos; at = children.find(c.from, at + 1))
            children.replace(at, std::string(c.from).size(), c.to);
        testing::internal::CaptureStderr();
        auto* view = SafeCast<CMiniPortretView>(rig.MakePuzzle(children, R"(is_init="true")", "MINIPORTRET"));
        ASSERT_NE(view, nullptr) << c.to;
        for (const TPoint& p : {TPoint(410, 110), TPoint(120, 120), TPoint(70, 170)})
            TPortretRig::Click(*view, p.x, p.y);
        TPortretRig::Run(*view, 1.1f);
        EXPECT_FALSE(view->OnSkip());
        TPortretRig::Run(*view, 1.1f);
        rig.RunBurst(*view);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_TRUE(view->IsDone()) << c.to;
    }
}

// The click that starts the last stroke wins: a save at any frame of the
// strokes, the fade, the burst builds the portrait painted and done once.
TEST(CMiniPortretView, AWinByTheLastStrokeIsKeptAtEveryFrameOfWhatFollows)
{
    TPortretRig rig;
    TClosingRuns runs(
        rig, "room",
        [&rig]() -> CMiniGame* { return rig.Make(); },
        [](CMiniGame& game) {
            auto& view = static_cast<CMiniPortretView&>(game);
            TPortretRig::Click(view, 410, 110);
            TPortretRig::Click(view, 120, 120);
            TPortretRig::Click(view, 240, 190);
            TPortretRig::Run(view, 1.0f);
            TPortretRig::Click(view, 70, 170);
            TPortretRig::Click(view, 60, 240);
        });
    ExpectAWinKeptFromItsWinningMove(runs);
    // Won by play, it takes no more moves.
    ExpectAWonPuzzleTakesNoMove(WonRunsOf(runs));
}
