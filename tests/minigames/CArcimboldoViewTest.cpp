#include <gtest/gtest.h>

#include "engine/util/Time.h"
#include "minigames/CArcimboldoView.h"
#include "scene/entities/CVisual.h"
#include "tests/minigames/DemoPuzzleRig.h"
#include "tests/minigames/ClosingRuns.h"
#include "tests/views/PuzzleTestSupport.h"

namespace {

// Eleven tiles of 50 x 60 in a row (slot n's tile at (100 + 60 n, 400)) and
// an arm hanging from (390, 100). The clock stands at 0 s, so every build
// shuffles with seed 0.
struct TLettersRig : TPuzzleRig {
    TLettersRig()
    {
        SetTimeSourceForTest([] { return 0; });
        std::vector<TTestPicture> layers = {{"back", 0, 0, 64, 48}, {"arm", 390, 100, 20, 100}};
        for (int n = 0; n < CArcimboldoView::kSlots; ++n)
            layers.push_back({Id(n), 100 + 60 * n, 400, 50, 60});
        quest->AddAsset("room", WritePictureFolder("letters", layers));
    }
    ~TLettersRig() { SetTimeSourceForTest(nullptr); }

    static std::string Id(int n) { return "t" + std::to_string(n); }

    // The tiles of slots 0 to 10 carry the letters of the text, in order;
    // a slot given as -1 leaves the tile out.
    static std::string Tiles(const std::string& letters = CArcimboldoView::kWord, int leaveOut = -1,
                             const std::string& arm = R"(<ARROW id="arm" speed="4"/>)")
    {
        std::string xml;
        for (int n = 0; n < CArcimboldoView::kSlots; ++n)
            if (n != leaveOut)
                xml += "<LETTER id=\"" + Id(n) + "\" slot=\"" + std::to_string(n) + "\" ch=\"" + letters.substr(n, 1) +
                       "\" inc=\"0.2\" dec=\"0.2\" max_trans=\"0.5\"/>";
        return xml + arm;
    }

    CArcimboldoView* Make(const std::string& children = Tiles(), const std::string& attributes = "")
    {
        CMiniGame* game = MakePuzzle(kPuzzleScript + children, attributes, "ARCIMBOLDOVIEW");
        // No class id of its own: the kind tells it apart.
        return game && game->GetKind() == "ARCIMBOLDOVIEW" ? static_cast<CArcimboldoView*>(game) : nullptr;
    }

    // A started view whose row reads the text (tiles exchanged through the view's own swap).
    CArcimboldoView* MakeArranged(const std::string& row)
    {
        CArcimboldoView* view = Make();
        if (!view)
            return nullptr;
        view->Init();
        for (int n = 0; n < CArcimboldoView::kSlots; ++n)
            for (int m = n + 1; m < CArcimboldoView::kSlots && view->Row().substr(n, 1) != row.substr(n, 1); ++m)
                if (view->Row().substr(m, 1) == row.substr(n, 1))
                    view->SwapSlots(n, m);
        return view;
    }

    static TPoint Slot(int n) { return TPoint(125 + 60 * n, 430); }

    static void Click(CArcimboldoView& view, int slot)
    {
        view.OnMouseMove(Slot(slot).x, Slot(slot).y);
        view.OnMouseDown(Slot(slot).x, Slot(slot).y);
    }

    // Frames of dt until the arm rests (at most 1000); the frames taken.
    static int RunArm(CArcimboldoView& view, float dt = 0.02f)
    {
        int frames = 0;
        do {
            view.Update(dt);
            ++frames;
        } while (!view.GetArm()->IsIdle() && frames < 1000);
        // The tiles finish sliding.
        for (int i = 0; i < 30; ++i)
            view.Update(0.02f);
        return frames;
    }

    // Every tile stands on the place of its slot.
    static void ExpectTilesHome(CArcimboldoView& view)
    {
        for (int n = 0; n < CArcimboldoView::kSlots; ++n) {
            const SArchiSlot* slot = view.GetSlot(n);
            ASSERT_NE(slot->tile.GetRaw(), nullptr) << n;
            EXPECT_EQ(slot->tile.GetRaw()->curSlot, slot) << n;
            EXPECT_EQ(slot->tile.GetRaw()->prevSlot, n > 0 ? view.GetSlot(n - 1) : nullptr) << n;
            EXPECT_FALSE(slot->tile.GetRaw()->moving || slot->tile.GetRaw()->carried) << n;
            const TVec2 at = slot->tile.GetRaw()->GetPosition();
            EXPECT_FLOAT_EQ(at.x, slot->homeX) << n;
            EXPECT_FLOAT_EQ(at.y, slot->homeY) << n;
        }
    }
};

} // namespace

TEST(CArcimboldoView, TheShuffleDrawsSlotsOneToTenAndNeverMovesSlotZero)
{
    const struct {
        int draw, slot;
    } cases[] = {{0, 1}, {3276, 1}, {3277, 2}, {16384, 6}, {32766, 10},
                 // The top draw would name slot 11, which does not exist.
                 {32767, 10}};
    for (const auto& c : cases)
        EXPECT_EQ(CArcimboldoView::ShuffleSlot(c.draw), c.slot) << c.draw;

    // Seeded with the clock's seconds: the same second gives the same row,
    // slot 0 keeps its tile, and every tile stands on its new slot's place.
    TLettersRig rig;
    CArcimboldoView* view = rig.Make();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Row(), "aihcdormobl");
    EXPECT_EQ(view->GetSlot(0)->tile.GetRaw()->GetId(), "t0");
    TLettersRig::ExpectTilesHome(*view);
    EXPECT_EQ(view->GetTiles().at("t0")->GetValue("pick"), "false");
    EXPECT_EQ(view->GetArm()->GetValue("pick"), "false");
    CArcimboldoView* again = rig.Make();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Row(), "aihcdormobl");
}

TEST(CArcimboldoView, AClickSendsThePairToTheEndOfTheRowAndTheOthersSlideAlong)
{
    // From a row one move from the word, so that it stays unsolved.
    const struct {
        int slot;
        const char* after;
    } cases[] = {
        {0, "chimbolodar"},
        {4, "archbolodim"},
        {8, "archimbodlo"},
        // Slot 9's pair goes out and comes back unchanged.
        {9, "archimbolod"},
    };
    for (const auto& c : cases) {
        TLettersRig rig;
        CArcimboldoView* view = rig.MakeArranged("archimbolod");
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->Row(), "archimbolod");
        rig.log.clear();
        TLettersRig::Click(*view, c.slot);
        EXPECT_EQ(LinesOf(rig.log, "sound"), std::vector<std::string>{"sound arch_get"}) << c.slot;
        EXPECT_FALSE(view->GetArm()->IsIdle());
        // Clicks while the arm works do nothing.
        view->Update(0.3f);
        TLettersRig::Click(*view, 1);
        // About two seconds for a pair.
        EXPECT_LT(TLettersRig::RunArm(*view), 150) << c.slot;
        EXPECT_EQ(view->Row(), c.after) << c.slot;
        EXPECT_EQ(rig.Count("sound arch_get"), 1) << c.slot;
        EXPECT_FALSE(view->IsDone());
        TLettersRig::ExpectTilesHome(*view);
    }
}

TEST(CArcimboldoView, TheLastTileOnlyFadesTheGlowsAndAnUnstartedOrSolvedRowIgnoresClicks)
{
    TLettersRig rig;
    CArcimboldoView* view = rig.MakeArranged("archimbolod");
    ASSERT_NE(view, nullptr);
    rig.log.clear();
    TLettersRig::Click(*view, 10);
    EXPECT_TRUE(view->GetArm()->IsIdle());
    EXPECT_TRUE(LinesOf(rig.log, "sound").empty());

    CArcimboldoView* unstarted = rig.Make();
    ASSERT_NE(unstarted, nullptr);
    TLettersRig::Click(*unstarted, 3);
    EXPECT_TRUE(unstarted->GetArm()->IsIdle());
    EXPECT_TRUE(LinesOf(rig.log, "sound").empty());

    CArcimboldoView* solved = rig.Make(TLettersRig::Tiles(), R"(is_init="true" is_done="true")");
    ASSERT_NE(solved, nullptr);
    rig.RunBurst(*solved);
    TLettersRig::Click(*solved, 3);
    EXPECT_TRUE(solved->GetArm()->IsIdle());
    EXPECT_TRUE(LinesOf(rig.log, "sound").empty());
}

TEST(CArcimboldoView, AnyTilesSpellingTheWordFinishOnce)
{
    TLettersRig rig;
    // The two tiles carrying "o" stand in each other's place: the word is what counts.
    CArcimboldoView* view = rig.MakeArranged("archimbodol");
    ASSERT_NE(view, nullptr);
    const std::string first = view->GetSlot(7)->tile.GetRaw()->GetId();
    view->SwapSlots(7, 9);
    ASSERT_EQ(view->Row(), "archimbodol");
    ASSERT_NE(view->GetSlot(7)->tile.GetRaw()->GetId(), first);
    TLettersRig::Click(*view, 8);
    TLettersRig::RunArm(*view);
    EXPECT_EQ(view->Row(), "archimboldo");
    EXPECT_NE(CurrentMiniFinish, nullptr);
    rig.RunBurst(*view);
    EXPECT_TRUE(view->IsDone());
    EXPECT_EQ(rig.Count("hook OnReady room -> true"), 1);
}

TEST(CArcimboldoView, TheHiddenTileShowsWhenStartedOrWhenTheViewSaysSo)
{
    const struct {
        const char* attributes;
        bool drawn;
    } cases[] = {
        {"", false},
        {R"(letter="true")", true},
        {R"(letter="yes")", false},
        {R"(is_init="true")", true},
    };
    for (const auto& c : cases) {
        TLettersRig rig;
        std::string tiles = TLettersRig::Tiles("archimboldo");
        // The tile "h" hidden by its data.
        tiles += R"(<LETTER id="h" slot="11" ch="h" draw="false"/>)";
        CArcimboldoView* view = rig.Make(tiles, c.attributes);
        ASSERT_NE(view, nullptr) << c.attributes;
        EXPECT_EQ(view->FindEntity("h")->GetValue("draw") == "true", c.drawn) << c.attributes;
    }
}

TEST(CArcimboldoView, BrokenDataShowsTheTilesWithoutPlayingAndTheArmNeverHangs)
{
    {
        // A row with a gap, or no arm: the tiles are only shown.
        TLettersRig rig;
        for (const std::string& children :
             {TLettersRig::Tiles("archimboldo", 5), TLettersRig::Tiles("archimboldo", -1, "")}) {
            CArcimboldoView* view = rig.Make(children, R"(is_init="true")");
            ASSERT_NE(view, nullptr);
            EXPECT_FALSE(view->IsPlayable());
            TLettersRig::Click(*view, 2);
            view->Update(0.5f);
            EXPECT_TRUE(LinesOf(rig.log, "sound").empty());
        }
    }
    // An arm of no speed turns at once; long frames carry the hand past its
    // goal and home without sending it on for ever.
    const struct {
        const char* speed;
        float dt;
    } cases[] = {{"0", 0.02f}, {"-2", 0.02f}, {"4", 0.5f}, {"4", 3.0f}};
    for (const auto& c : cases) {
        TLettersRig rig;
        CArcimboldoView* view =
            rig.Make(TLettersRig::Tiles("archimbolod", -1, std::string(R"(<ARROW id="arm" speed=")") + c.speed + "\"/>"),
                     R"(is_init="true")");
        ASSERT_NE(view, nullptr);
        const std::string before = view->Row();
        TLettersRig::Click(*view, 1);
        EXPECT_LT(TLettersRig::RunArm(*view, c.dt), 1000) << c.speed << " " << c.dt;
        EXPECT_EQ(view->Row(), before.substr(0, 1) + before.substr(3) + before.substr(1, 2)) << c.speed << " " << c.dt;
        TLettersRig::ExpectTilesHome(*view);
    }
}

// A finished game is built from its save in the same row however often its
// view is made again, and whenever: nothing of it is shuffled any more.
TEST(CArcimboldoView, AFinishedRowIsTheSameAtEveryBuild)
{
    // Each build a second later than the one before: another seed each time.
    struct TDemoLettersRig : TDemoPuzzleRig {
        TDemoLettersRig() : TDemoPuzzleRig("letters", "letters")
        {
            SetTimeSourceForTest([this] { return now; });
        }
        ~TDemoLettersRig() { SetTimeSourceForTest(nullptr); }
        int32_t now = 0;
    } rig;
    auto* view = rig.Make<CArcimboldoView>();
    ASSERT_NE(view, nullptr);
    view->Init();
    ASSERT_TRUE(view->OnSkip());
    view->Finish();
    rig.RunBurst(*view);
    ASSERT_TRUE(view->IsDone());
    std::string row;
    std::map<std::string, TVec2> places;
    for (int build = 1; build <= 3; ++build) {
        rig.now += 1000;
        view = rig.Rebuild<CArcimboldoView>(*view);
        ASSERT_NE(view, nullptr);
        TLettersRig::ExpectTilesHome(*view);
        if (build == 1) {
            row = view->Row();
            for (const auto& [id, tile] : view->GetTiles())
                places[id] = tile->GetPosition();
            continue;
        }
        EXPECT_EQ(view->Row(), row) << build;
        for (const auto& [id, at] : places)
            EXPECT_EQ(view->GetTiles().at(id)->GetPosition(), at) << id << " after build " << build;
    }
}

// The click whose pair spells the word wins, before the arm has carried it:
// a save at any frame of the arm's work or the burst builds the word and the
// puzzle done once.
TEST(CArcimboldoView, AWinByTheClickThatSpellsTheWordIsKeptAtEveryFrameOfWhatFollows)
{
    TLettersRig rig;
    TClosingRuns runs(
        rig, "room", [&rig]() -> CMiniGame* { return rig.MakeArranged("archimbodol"); },
        [](CMiniGame& game) { TLettersRig::Click(static_cast<CArcimboldoView&>(game), 8); });
    ExpectAWinKeptFromItsWinningMove(runs);
    // Won by play, it takes no more moves.
    ExpectAWonPuzzleTakesNoMove(WonRunsOf(runs));
}

// Once the word stands, the arm has nothing more to fetch: whether the last
// move spelt it or the hint button skipped, it swings back to rest and stays
// there, the pointer still over the row.
TEST(CArcimboldoView, OnceWonTheArmSwingsBackToRest)
{
    for (const bool skipped : {false, true}) {
        SCOPED_TRACE(skipped ? "skipped" : "spelt by the last move");
        TLettersRig rig;
        CArcimboldoView* view = rig.MakeArranged("archimbodol");
        ASSERT_NE(view, nullptr);
        view->OnOpen();
        // The pointer over the pair of slots 8 and 9 aims the arm at it.
        view->OnMouseMove(TLettersRig::Slot(8).x, TLettersRig::Slot(8).y);
        view->Update(0.05f);
        if (skipped)
            view->Skip();
        else
            TLettersRig::Click(*view, 8);
        for (int frame = 0; frame < 200; ++frame)
            view->Update(0.05f);
        ASSERT_TRUE(view->IsDone());
        EXPECT_EQ(view->GetArm()->curAngle, 0);
        EXPECT_TRUE(view->GetArm()->IsIdle());
    }
}
