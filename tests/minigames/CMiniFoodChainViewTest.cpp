#include <gtest/gtest.h>

#include "minigames/CMiniFoodChainView.h"
#include "scene/entities/CVisual.h"
#include "tests/minigames/ClosingRuns.h"
#include "tests/minigames/DemoPuzzleRig.h"
#include "tests/views/PuzzleTestSupport.h"

namespace {

// Three places in a row (p1, p2, p3 centred on (100 k, 100)), three statues
// whose layers stand on their right places, the arrows p1 -> p2 and p2 -> p3,
// and the six pictures of the closing slide.
struct TChainRig : TPuzzleRig {
    TChainRig()
    {
        std::vector<TTestPicture> pictures{{"back", 0, 0, 64, 48}, {"a1", 120, 90, 60, 20}, {"a2", 220, 90, 60, 20},
                                           {"a2_a", 240, 70, 20, 20}};
        for (int k = 1; k <= 3; ++k)
            pictures.push_back({"p" + std::to_string(k), 100 * k - 25, 75, 50, 50});
        const char* statues[] = {"owl", "mouse", "seed"};
        for (int k = 1; k <= 3; ++k)
            pictures.push_back({statues[k - 1], 100 * k - 20, 80, 40, 40});
        int x = 0;
        for (const char* id : CMiniFoodChainView::kSlideIds)
            pictures.push_back({id, 300 + 20 * x++, 300, 10, 10});
        pictures.push_back({"dragonfly", 300, 350, 10, 10});
        quest->AddAsset("room", WritePictureFolder("chainroom", pictures));
        CopyAsset("sound/vitraj.ogg");
    }

    // owl eats mouse eats seed; owl starts on p2, mouse on p1.
    CMiniFoodChainView* Make(const std::string& attributes = R"(is_init="true")", const std::string& extra = "",
                             bool slides = true)
    {
        std::string children = std::string(kPuzzleScript) +
                               R"(<ENTITY id="dragonfly" draw="false"/>)"
                               R"(<PLACE id="p1"/><PLACE id="p2"/><PLACE id="p3"/>)"
                               R"(<ARROW id="a1" src="p1" dest="p2"/><ARROW id="a2" src="p2" dest="p3" add="true"/>)"
                               R"(<STATUE id="owl" start_slot="p2" cent_x="20" cent_y="20" eat1="mouse"/>)"
                               R"(<STATUE id="mouse" start_slot="p1" cent_x="20" cent_y="20" eat2="seed"/>)"
                               R"(<STATUE id="seed" start_slot="p3" cent_x="20" cent_y="20"/>)" +
                               extra;
        if (slides)
            for (const char* id : CMiniFoodChainView::kSlideIds)
                children += std::string("<ENTITY id=\"") + id + "\"/>";
        return SafeCast<CMiniFoodChainView>(MakePuzzle(children, attributes, "MINIFOODCHAIN"));
    }

    static void Run(CMiniGame& game, float seconds, float dt = 0.05f)
    {
        for (float t = 0; t < seconds - 1e-4f; t += dt)
            game.Update(dt);
    }

    static TVec2 At(CMiniFoodChainView& view, const std::string& id)
    {
        return view.FindEntity(id)->GetVisual()->GetVector("entity.pos");
    }
};

void Click(CMiniFoodChainView& view, const TVec2& at)
{
    view.OnMouseDown(static_cast<int>(at.x), static_cast<int>(at.y));
}

} // namespace

TEST(CMiniFoodChain, StatuesStandOnTheirStartPlacesAndAnExchangeMovesPicturesAndRecordsThenJudges)
{
    TChainRig rig;
    CMiniFoodChainView* view = rig.Make();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetKind(), "MINIFOODCHAIN");
    EXPECT_EQ(view->FindEntity("dragonfly")->GetValue("draw"), "true");
    const TVec2 p1 = TChainRig::At(*view, "p1"), p2 = TChainRig::At(*view, "p2");
    EXPECT_EQ(TChainRig::At(*view, "owl"), p2);
    EXPECT_EQ(TChainRig::At(*view, "mouse"), p1);
    EXPECT_EQ(view->GetPlaces().at("p1")->statue, "mouse");
    // The statue on p1 eats nothing of p2; the one on p2 nothing on p3 (mouse's eat2 is not read by owl).
    EXPECT_TRUE(view->GetArrows().at("a1")->IsDimming() || view->GetArrows().at("a1")->GetBrightness() == 0);

    // Select, deselect, select again, then exchange.
    Click(*view, p2);
    EXPECT_EQ(view->GetSelected(), view->GetStatues().at("owl").GetRaw());
    Click(*view, p2);
    EXPECT_EQ(view->GetSelected(), nullptr);
    Click(*view, p2);
    Click(*view, p1);
    EXPECT_EQ(view->GetMovingCount(), 2);
    EXPECT_EQ(rig.Count("sound vitraj"), 1);
    EXPECT_EQ(view->GetPlaces().at("p1")->statue, "owl");
    EXPECT_EQ(view->GetPlaces().at("p2")->statue, "mouse");
    EXPECT_EQ(view->GetStatues().at("owl")->GetVisual()->level, CMiniFoodChainStatueEntity::kMovingLevel);
    // Clicks wait for the statues; arrows are judged only when they arrive.
    Click(*view, p1);
    EXPECT_EQ(view->GetSelected(), nullptr);
    TChainRig::Run(*view, 0.5f);
    EXPECT_FALSE(view->GetArrows().at("a1")->IsBrightening());
    const TVec2 half = TChainRig::At(*view, "owl");
    EXPECT_GT(half.x, p1.x);
    EXPECT_LT(half.x, p2.x);
    TChainRig::Run(*view, 0.55f);
    EXPECT_EQ(view->GetMovingCount(), 0);
    EXPECT_EQ(TChainRig::At(*view, "owl"), p1);
    EXPECT_EQ(TChainRig::At(*view, "mouse"), p2);
    EXPECT_TRUE(view->GetArrows().at("a1")->IsBrightening() || view->GetArrows().at("a1")->GetBrightness() == 1);
    // mouse eats seed through eat2: both arrows right, the game finishes.
    EXPECT_NE(CurrentMiniFinish, nullptr);
    EXPECT_EQ(rig.Count("effect start CMiniFinish (room)"), 1);
}

TEST(CMiniFoodChain, AnArrowFromAStatueThatEatsNothingIsNeverRight)
{
    TChainRig rig;
    CMiniFoodChainView* view = rig.Make();
    TXmlNode element("ARROW");
    CMiniFoodChainArrowEntity arrow(element, view, nullptr, nullptr);
    const struct {
        const char* src;
        const char* dest;
        bool right;
    } cases[] = {{"p2", "p1", true}, {"p3", "p1", false}, {"p3", "p2", false}, {"p1", "nowhere", false},
                 {"", "p1", false}};
    for (const auto& c : cases) {
        arrow.src = c.src;
        arrow.dest = c.dest;
        EXPECT_EQ(view->IsRightLink(arrow), c.right) << c.src << " -> " << c.dest;
    }
}

// Pieces leaving the open puzzle by a script: an arrow that has gone is never
// lit, so the chain is never whole without it; a statue that goes on its way
// never arrives, and the clicks are taken again. Each is said once.
TEST(CMiniFoodChain, APieceThatLeavesIsPassedOverWithoutFinishingOrStopping)
{
    {
        TChainRig rig;
        CMiniFoodChainView* view = rig.Make(R"(is_init="true")", R"(<ARROW id="a3" src="p3" dest="p1"/>)");
        ASSERT_NE(view, nullptr);
        rig.quest->SetCurrentView(view);
        testing::internal::CaptureStderr();
        rig.quest->DeleteObj("a3");
        Click(*view, TChainRig::At(*view, "p2"));
        Click(*view, TChainRig::At(*view, "p1"));
        TChainRig::Run(*view, 1.1f);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(CurrentMiniFinish, nullptr);
        EXPECT_FALSE(view->IsDone());
        EXPECT_NE(said.find("puzzle room: piece a3 has left the view"), std::string::npos) << said;
        rig.quest->SetCurrentView(nullptr);
    }
    {
        TChainRig rig;
        CMiniFoodChainView* view = rig.Make();
        rig.quest->SetCurrentView(view);
        const TVec2 p1 = TChainRig::At(*view, "p1"), p2 = TChainRig::At(*view, "p2");
        Click(*view, p2);
        Click(*view, p1);
        TChainRig::Run(*view, 0.5f);
        rig.quest->DeleteObj("owl");
        TChainRig::Run(*view, 1);
        Click(*view, p2);
        EXPECT_EQ(view->GetSelected(), view->GetStatues().at("mouse").GetRaw());
        rig.quest->SetCurrentView(nullptr);
    }
}

TEST(CMiniFoodChain, PointersOfOneTimeMergeAndFireOnePerFrameOnceTheirTimeHasPassed)
{
    TChainRig rig;
    CMiniFoodChainView* view = rig.Make(R"(is_init="true")", R"(<POINTER time="0.2"><P id="a1"/></POINTER>)"
                                                             R"(<POINTER time="0.2"><P id="a2"/></POINTER>)"
                                                             R"(<POINTER time="0.1"><P id="a2"/></POINTER>)");
    ASSERT_EQ(view->GetTimeline().size(), 2u);
    EXPECT_EQ(view->GetTimeline().at(0.2f), (std::vector<std::string>{"a1", "a2"}));

    EXPECT_TRUE(view->PlayEnding(false));
    EXPECT_TRUE(view->IsClosingRunning());
    view->Update(0.1f);
    // 0.1 is not below 0.1: nothing yet.
    EXPECT_EQ(view->GetTimeline().size(), 2u);
    view->Update(0.15f);
    ASSERT_EQ(view->GetTimeline().size(), 1u);
    EXPECT_TRUE(view->GetArrows().at("a2")->IsBrightening());
    EXPECT_TRUE(view->GetArrows().at("a1")->IsDimming());
    // Both entries are due now, yet one fires per frame.
    view->Update(0.0f);
    EXPECT_TRUE(view->GetTimeline().empty());
    EXPECT_TRUE(view->GetArrows().at("a1")->IsBrightening());
    EXPECT_EQ(view->GetClosingTime(), 0);
    EXPECT_EQ(view->FindEntity("flamingo")->GetVisual()->level, 9);
    EXPECT_EQ(view->FindEntity("crishca")->GetVisual()->level, 7);

    // Used up by the show, the timeline is saved whole all the same: a view
    // built from the save plays the same show.
    auto* rebuilt = rig.Rebuild<CMiniFoodChainView>(*view);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->GetTimeline(),
              (std::map<float, std::vector<std::string>>{{0.1f, {"a2"}}, {0.2f, {"a1", "a2"}}}));
}

TEST(CMiniFoodChain, WithoutPointersTheSlideRunsAtOnceAndTheShowEndsInFinish)
{
    TChainRig rig;
    CMiniFoodChainView* view = rig.Make();
    view->GetLocalEffects().Clear();
    const TVec2 before = TChainRig::At(*view, "crishca_ten");
    ASSERT_EQ(view->GetSlideRecords().size(), 6u);
    view->PlayEnding(false);
    TChainRig::Run(*view, 0.5f);
    const TVec2 middle = TChainRig::At(*view, "crishca_ten");
    EXPECT_LT(middle.x, before.x);
    EXPECT_GT(middle.x, before.x - 50);
    TChainRig::Run(*view, 0.6f);
    EXPECT_FALSE(view->IsClosingRunning());
    EXPECT_EQ(TChainRig::At(*view, "crishca_ten"), TVec2(before.x - 50, before.y - 60));
    EXPECT_FALSE(view->GetArrows().at("a2")->IsSecondDrawn());
    EXPECT_NE(CurrentMiniFinish, nullptr) << "the show ends in Finish";
}

TEST(CMiniFoodChain, SkipGlidesTheStatuesToTheirLayoutLightsEveryArrowAndFinishes)
{
    TChainRig rig;
    CMiniFoodChainView* view = rig.Make(R"(is_init="true")", R"(<STATUE id="cat" start_slot="p9"/>)");
    view->GetLocalEffects().Clear();
    const TVec2 p1 = TChainRig::At(*view, "p1");
    EXPECT_FALSE(view->OnSkip());
    EXPECT_TRUE(view->IsGlideRunning());
    Click(*view, TChainRig::At(*view, "mouse"));
    EXPECT_EQ(view->GetSelected(), nullptr);
    TChainRig::Run(*view, 1.1f);
    EXPECT_FALSE(view->IsGlideRunning());
    EXPECT_EQ(TChainRig::At(*view, "owl"), p1);
    for (const auto& [id, arrow] : view->GetArrows())
        EXPECT_TRUE(arrow->IsBrightening() || arrow->GetBrightness() == 1) << id;
    // Only the pictures moved: the places keep their records.
    EXPECT_EQ(view->GetPlaces().at("p1")->statue, "mouse");
    EXPECT_NE(CurrentMiniFinish, nullptr) << "the glide's end finishes a skipped game";
}

TEST(CMiniFoodChain, MissingPiecesAreReportedInOneLineAndNothingBreaks)
{
    const struct {
        const char* extra;
        bool slides;
        const char* line;
    } cases[] = {
        {R"(<STATUE id="cat" start_slot="p9"/>)", true, "no start place \"p9\""},
        {"", false, "closing slide goes without: flamingo 1 butterfly 5 crishca crishca_ten"},
        {R"(<POINTER time="nan"><P id="none"/></POINTER><ARROW id="a9" src="x"/>)", true, "time nan is no finite number"},
    };
    for (const auto& c : cases) {
        TChainRig rig;
        testing::internal::CaptureStderr();
        CMiniFoodChainView* view = rig.Make(R"(is_init="true" is_done="true")", c.extra, c.slides);
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_NE(view, nullptr);
        EXPECT_NE(err.find(c.line), std::string::npos) << err;
        TChainRig::Run(*view, 3);
        EXPECT_FALSE(view->IsClosingRunning());
    }
}

// The pictures of the closing slide are saved with their slid place: every
// build of the finished game's view replays its ending, which must leave
// them there rather than slide them once more.
TEST(CMiniFoodChain, AFinishedGameKeepsItsSlidPicturesThroughEveryRebuild)
{
    TDemoPuzzleRig rig("foodchain", "foodchain", {"sound/vitraj.ogg"});
    auto* view = rig.Make<CMiniFoodChainView>();
    ASSERT_NE(view, nullptr);
    const TVec2 layer = TChainRig::At(*view, "crishca");
    view->Init();
    EXPECT_FALSE(view->OnSkip());
    TChainRig::Run(*view, 1.1f);
    rig.RunBurst(*view);
    TChainRig::Run(*view, 3);
    ASSERT_TRUE(view->IsDone());
    const TVec2 slid(layer.x + CMiniFoodChainView::kSlideX, layer.y + CMiniFoodChainView::kSlideY);
    EXPECT_EQ(TChainRig::At(*view, "crishca"), slid);
    std::map<std::string, TVec2> solved;
    for (const char* id : CMiniFoodChainView::kSlideIds)
        solved[id] = TChainRig::At(*view, id);
    for (int build = 1; build <= 3; ++build) {
        view = rig.Rebuild<CMiniFoodChainView>(*view);
        ASSERT_NE(view, nullptr);
        TChainRig::Run(*view, 3);
        for (const auto& [id, at] : solved)
            EXPECT_EQ(TChainRig::At(*view, id), at) << id << " after build " << build;
    }
}

// The exchange that makes every arrow right wins before the statues have
// moved: a save at any frame of their move, the burst or the closing show
// builds the chain done once, and no press on a statue meanwhile selects one.
TEST(CMiniFoodChain, AWinByTheExchangeThatMakesTheChainRightIsKeptAndTakesNoMoreMoves)
{
    TChainRig rig;
    TClosingRuns runs(
        rig, "room", [&rig]() -> CMiniGame* { return rig.Make(); },
        [](CMiniGame& game) {
            auto& view = static_cast<CMiniFoodChainView&>(game);
            Click(view, TChainRig::At(view, "p2"));
            Click(view, TChainRig::At(view, "p1"));
        });
    ExpectAWinKeptFromItsWinningMove(runs);
    ExpectAWonPuzzleTakesNoMove(WonRunsOf(runs));
}
