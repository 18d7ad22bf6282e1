#include <gtest/gtest.h>

#include "engine/util/TRandom.h"
#include "minigames/CMiniFishView.h"
#include "scene/entities/CVisual.h"
#include "tests/minigames/ClosingRuns.h"
#include "tests/views/PuzzleTestSupport.h"

namespace {

// A fish picture: button k centred on (150 k, 400), twice its pivot in size
// as the game's pictures are; the four variants of its piece stacked on one
// 40 x 40 tile centred on (150 k, 100).
std::vector<TTestPicture> FishPictures(const std::string& without = "")
{
    const int pivots[] = {57, 48, 58, 56, 48, 57};
    std::vector<TTestPicture> pictures{{"back", 0, 0, 64, 48}};
    for (int k = 1; k <= 6; ++k) {
        const std::string prefix = (k <= 3 ? "riba_" : "voda_") + std::to_string((k - 1) % 3 + 1) + "_";
        for (int n = 1; n <= 4; ++n)
            pictures.push_back({prefix + std::to_string(n), 150 * k - 20, 80, 40, 40});
        const int c = pivots[k - 1];
        pictures.push_back({"button_" + std::to_string(k), 150 * k - c, 400 - c, 2 * c, 2 * c});
    }
    std::erase_if(pictures, [&](const TTestPicture& p) { return p.name == without; });
    return pictures;
}

struct TFishRig : TPuzzleRig {
    explicit TFishRig(const std::string& without = "")
    {
        for (const char* file : {"effects/rotater_fish.xml", "effects/show.xml", "effects/fish_effect.xml",
                                 "effects/spark.png", "sound/pick_hog.ogg"})
            CopyAsset(file);
        quest->AddAsset("room", WritePictureFolder("fishroom", FishPictures(without)));
        FishEffectCount = 0;
        EngineSrand(7);
    }

    CMiniFishView* Make(const std::string& attributes = "")
    {
        return SafeCast<CMiniFishView>(MakePuzzle(kPuzzleScript, attributes, "MINIFISHVIEW"));
    }

    // The ids of a button's variants, the shown one last.
    static std::vector<std::string> Order(CFishButton& button)
    {
        std::vector<std::string> ids;
        for (const auto& piece : button.GetPieces())
            ids.push_back(piece->GetId());
        return ids;
    }

    static void Run(CMiniGame& game, float seconds, float dt = 0.05f)
    {
        for (float t = 0; t < seconds - 1e-4f; t += dt)
            game.Update(dt);
    }
};

// The middle of button k.
TPoint Centre(int k) { return TPoint(150 * k, 400); }

// How many turns bring the button's right variant on top (each turn puts the
// first variant last, on top).
int TurnsToRight(CFishButton& button)
{
    const auto& pieces = button.GetPieces();
    for (size_t i = 0; i < pieces.size(); ++i)
        if (pieces[i]->GetId().ends_with("_1"))
            return i + 1 == pieces.size() ? 0 : static_cast<int>(i) + 1;
    return 0;
}

// A player's click on the button's shell, in a frame of its own (a view
// takes one press a frame).
void ClickShell(CMiniFishView& view, CFishButton& button)
{
    const TPoint at = Centre(button.GetNumber());
    view.Update(0);
    view.OnMouseDown(at.x, at.y);
}

} // namespace

TEST(CMiniFish, TargetIndexRunsOverOnePastTheLastAndBackToTheFirst)
{
    const struct {
        int count, pieces, index;
    } cases[] = {
        {0, 4, 0}, {1, 4, 1}, {3, 4, 3}, {4, 4, 0}, {5, 4, 0},  {6, 4, 1},
        {9, 4, 0}, {10, 4, 0}, {13, 4, 3}, {-1, 4, 0}, {2, 1, 0}, {3, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FishTargetIndex(c.count, c.pieces), c.index) << c.count << " of " << c.pieces;
}

TEST(CMiniFish, SparkColourComesFromTheVariantAndTheRightFishDiffersFromTheRightWater)
{
    const struct {
        const char* id;
        float r, g, b;
    } cases[] = {
        {"riba_2_1", 160, 50, 0}, {"voda_2_1", 60, 150, 150}, {"riba_1_2", 80, 180, 0},
        {"voda_3_3", 250, 70, 70}, {"riba_3_4", 170, 70, 240}, {"", 255, 255, 255},
    };
    for (const auto& c : cases) {
        const SFishColour colour = FishSparkColour(c.id);
        EXPECT_EQ(colour.red, c.r) << c.id;
        EXPECT_EQ(colour.green, c.g) << c.id;
        EXPECT_EQ(colour.blue, c.b) << c.id;
    }
}

TEST(CMiniFish, StartsShuffledNeverSolvedWithTheHeadRightButHiddenUntilTheStart)
{
    TFishRig rig;
    CMiniFishView* view = rig.Make();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetKind(), "MINIFISHVIEW");
    ASSERT_EQ(view->GetButtons().size(), 6u);
    for (CFishButton* button : view->GetButtons()) {
        EXPECT_FALSE(button->persistent) << button->GetId();
        const std::string shown = button->GetPieces().back()->GetId();
        EXPECT_EQ(shown.back(), button->GetId() == "button_3" ? '1' : '4') << button->GetId();
    }
    CFishPart* head = view->FindButton("button_3")->FindPiece("riba_3_1");
    EXPECT_EQ(head->GetValue("draw"), "false");

    // Before the start a click turns nothing and makes the remark.
    view->OnMouseDown(Centre(1).x, Centre(1).y);
    EXPECT_EQ(FishEffectCount, 0);
    EXPECT_EQ(LinesOf(rig.log, "talk "), std::vector<std::string>{"talk no_fish_kusok"});
    TFishRig::Run(*view, 2);
    EXPECT_EQ(CurrentMiniFinish, nullptr);

    view->Init();
    EXPECT_EQ(head->GetValue("draw"), "true");
    // Built again while started: shuffled anew, the head shown at once.
    CMiniFishView* again = rig.Make("is_init=\"true\"");
    EXPECT_EQ(again->FindButton("button_3")->FindPiece("riba_3_1")->GetValue("draw"), "true");
}

TEST(CMiniFish, EachSparkTurnsItsButtonByOneWhenItArrivesAndTheCountIsShared)
{
    TFishRig rig;
    CMiniFishView* view = rig.Make();
    view->Init();
    CFishButton& first = *view->FindButton("button_1");
    CFishButton& second = *view->FindButton("button_2");
    const auto before = TFishRig::Order(first);
    const std::string secondsFirst = TFishRig::Order(second)[0];

    // Two quick clicks on one button, then one on another while both fly.
    EXPECT_TRUE(first.OnClick(Centre(1).x, Centre(1).y));
    EXPECT_TRUE(first.OnClick(Centre(1).x, Centre(1).y));
    EXPECT_TRUE(second.OnClick(Centre(2).x, Centre(2).y));
    EXPECT_EQ(FishEffectCount, 3);
    EXPECT_EQ(rig.Count("sound pick_hog"), 3);
    // The third sparkle aims at the second button's variant 2 (count 2), yet turns it by one.
    const auto& effects = view->GetLocalEffects();
    ASSERT_EQ(effects.Count(), 3);
    auto* third = SafeCast<CFishEffect>(effects.At(2));
    ASSERT_NE(third, nullptr);
    const TPoint aimed = second.GetPieces()[2]->GetVisual()->GetPos();
    EXPECT_EQ(third->GetCurve()[3], TVec2(static_cast<float>(aimed.x), static_cast<float>(aimed.y)));
    EXPECT_EQ(TFishRig::Order(first), before);

    TFishRig::Run(*view, 1.2f);
    EXPECT_EQ(FishEffectCount, 0);
    EXPECT_EQ(TFishRig::Order(first), (std::vector<std::string>{before[2], before[3], before[0], before[1]}));
    EXPECT_EQ(second.GetPieces().back()->GetId(), secondsFirst);
}

TEST(CMiniFish, SkipPutsEveryRightVariantOnTopAndTheWinWaitsForItsFade)
{
    TFishRig rig;
    CMiniFishView* view = rig.Make();
    view->Init();
    EXPECT_FALSE(view->OnSkip());
    for (CFishButton* button : view->GetButtons())
        EXPECT_EQ(button->GetPieces().back()->GetId().substr(6), "_1") << button->GetId();
    view->Update(0.05f);
    EXPECT_EQ(CurrentMiniFinish, nullptr) << "the right variants still fade in";
    TFishRig::Run(*view, 0.5f);
    ASSERT_NE(CurrentMiniFinish, nullptr);

    // A sparkle arriving while the burst plays turns nothing, and counts no more.
    CFishButton& first = *view->FindButton("button_1");
    first.OnClick(Centre(1).x, Centre(1).y);
    auto* spark = SafeCast<CFishEffect>(view->GetLocalEffects().At(view->GetLocalEffects().Count() - 1));
    ASSERT_NE(spark, nullptr);
    spark->OnFinish();
    EXPECT_EQ(FishEffectCount, 0);
    EXPECT_EQ(first.GetPieces().back()->GetId(), "riba_1_1");
    rig.RunBurst(*view);
    EXPECT_TRUE(view->IsDone());
    EXPECT_EQ(rig.Count("hook OnReady room -> true"), 1);

    // A solved view is built solved.
    CMiniFishView* again = rig.Make("is_init=\"true\" is_done=\"true\"");
    for (CFishButton* button : again->GetButtons())
        EXPECT_TRUE(button->IsRight()) << button->GetId();
}

TEST(CMiniFish, SparkDeletedBeforeItArrivesNoLongerCounts)
{
    TFishRig rig;
    CMiniFishView* view = rig.Make("is_init=\"true\"");
    view->FindButton("button_4")->OnClick(Centre(4).x, Centre(4).y);
    EXPECT_EQ(FishEffectCount, 1);
    view->GetLocalEffects().Clear();
    EXPECT_EQ(FishEffectCount, 0);
}

// A button deleted by a script while the others show their right variants:
// the fish is never right without it, and the puzzle says which went.
TEST(CMiniFish, AButtonThatHasLeftTheViewKeepsTheFishFromBeingRight)
{
    TFishRig rig;
    CMiniFishView* view = rig.Make("is_init=\"true\"");
    ASSERT_NE(view, nullptr);
    rig.quest->SetCurrentView(view);
    for (CFishButton* button : view->GetButtons())
        if (button->GetId() != "button_2") {
            button->Solve();
            button->ShowAtOnce();
        }
    testing::internal::CaptureStderr();
    rig.quest->DeleteObj("button_2");
    TFishRig::Run(*view, 1);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(CurrentMiniFinish, nullptr);
    EXPECT_FALSE(view->IsDone());
    EXPECT_NE(said.find("puzzle room: piece button_2 has left the view"), std::string::npos) << said;
    rig.quest->SetCurrentView(nullptr);
}

TEST(CMiniFish, AButtonWithoutItsPicturesIsLeftOutWithOneLine)
{
    for (const char* missing : {"button_2", "voda_3_4"}) {
        TFishRig rig(missing);
        testing::internal::CaptureStderr();
        CMiniFishView* view = rig.Make("is_init=\"true\"");
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(missing), std::string::npos) << err;
        ASSERT_EQ(view->GetButtons().size(), 5u) << missing;
        view->OnMouseDown(Centre(1).x, Centre(1).y);
        TFishRig::Run(*view, 1.5f);
        EXPECT_FALSE(view->OnSkip());
        TFishRig::Run(*view, 0.5f);
        EXPECT_NE(CurrentMiniFinish, nullptr) << missing;
    }
}

// The fish won by hand: every button but the first turned right and shown,
// then the click whose sparkle turns the first right is the winning move. It
// decides the win before its sparkle has flown: a save at any frame of the
// flight, the fade or the burst builds the fish done once, and no click on a
// shell while the sparkle flies or once done turns a piece.
TEST(CMiniFish, AWinByTheClickWhoseSparkTurnsTheLastButtonRightIsKeptAndTakesNoMoreMoves)
{
    const TStillClock still;
    TFishRig rig;
    TClosingRuns runs(
        rig, "room", [&rig]() -> CMiniGame* { return rig.Make(R"(is_init="true")"); },
        [](CMiniGame& game) {
            auto& view = static_cast<CMiniFishView&>(game);
            CFishButton* last = view.FindButton("button_1");
            ASSERT_GT(TurnsToRight(*last), 0);
            for (CFishButton* button : view.GetButtons())
                for (int turn = TurnsToRight(*button) - (button == last ? 1 : 0); turn > 0; --turn)
                    ClickShell(view, *button);
            TFishRig::Run(view, 2);
            ASSERT_EQ(CurrentMiniFinish, nullptr);
            ClickShell(view, *last);
        });
    ExpectAWinKeptFromItsWinningMove(runs);
    ExpectAWonPuzzleTakesNoMove(WonRunsOf(runs));
}
