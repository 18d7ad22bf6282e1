#include <gtest/gtest.h>

#include "minigames/CMiniVaultView.h"
#include "scene/entities/CVisual.h"
#include "tests/views/PuzzleTestSupport.h"

namespace {

// A door with four gems in a row (g0 at x 100, g1 at 200 ...), each with its
// glow, a needle and two bolts 100 wide that slide 60 units to the left. The
// code is g2 g0 (bolt b1), g3 g1 (bolt b2).
struct TVaultRig : TPuzzleRig {
    TVaultRig()
    {
        std::vector<TTestPicture> layers = {{"back", 0, 0, 64, 48}, {"needle", 395, 250, 10, 100}};
        for (int i = 0; i < 4; ++i) {
            layers.push_back({"g" + std::to_string(i), 80 + 100 * i, 400, 40, 40});
            layers.push_back({"g" + std::to_string(i) + "_glow", 70 + 100 * i, 390, 60, 60});
        }
        layers.push_back({"b1", 650, 100, 100, 40});
        layers.push_back({"b2", 650, 200, 100, 40});
        quest->AddAsset("room", WritePictureFolder("vault", layers));
    }

    static constexpr const char* kGems =
        R"(<GEM id="g0" angle="1" num="1" lock="b1"/><GEM id="g1" angle="2" num="3" lock="b2"/>)"
        R"(<GEM id="g2" angle="3" num="0" lock="b1"/><GEM id="g3" angle="4" num="2" lock="b2"/>)";
    static constexpr const char* kNeedle = R"(<ARROW id="needle" cent_x="5" cent_y="50"/>)";
    static constexpr const char* kBolts =
        R"(<LOCK id="b1" dest_x="640" dest_y="120"/><LOCK id="b2" dest_x="640" dest_y="220"/>)";

    CMiniVaultView* Make(const std::string& attributes = R"(is_init="true")",
                         const std::string& parts = std::string(kGems) + kNeedle + kBolts)
    {
        TXmlNode root("file");
        ParseXml(R"(<MINIVAULTVIEW name="room" type="child" )" + attributes + ">" + kPuzzleScript +
                     R"(<MINI code="kept"/>)" + parts + "</MINIVAULTVIEW>",
                 root);
        TXmlNode* element = nullptr;
        root.NextChild(&element);
        return SafeCast<CMiniVaultView>(quest->CreateView(*element));
    }

    // A click on a gem, then frames until the needle has stopped (at most 2 s).
    static void Enter(CMiniVaultView& view, int gem, float dt = 0.02f)
    {
        view.OnMouseDown(100 + 100 * gem, 420);
        for (float t = 0; t < 2 && view.GetNeedle() && view.GetNeedle()->turning; t += dt)
            view.Update(dt);
    }

    // Frames until the bolts have stopped (at most 3 s).
    static void Settle(CMiniVaultView& view)
    {
        for (int i = 0; i < 150; ++i)
            view.Update(0.02f);
    }
};

} // namespace

TEST(CMiniVaultView, IsAViewOfItsOwnKindAndALockedDoorOnlyGetsTheRemark)
{
    TVaultRig rig;
    CMiniVaultView* view = rig.Make("");
    ASSERT_NE(view, nullptr);
    for (const void* id : {CMiniVaultView::ClassId(), CView::ClassId(), IView::ClassId()})
        EXPECT_TRUE(view->IsKindOf(id));
    EXPECT_FALSE(view->IsKindOf(CMiniGame::ClassId()));
    EXPECT_EQ(view->GetKind(), "MINIVAULTVIEW");
    ASSERT_EQ(view->GetGems().size(), 4u);
    ASSERT_EQ(view->GetLocks().size(), 2u);
    ASSERT_NE(view->GetNeedle(), nullptr);
    EXPECT_TRUE(view->GetGems().at("g0").GetRaw()->IsKindOf(CMiniVaultGemEntity::ClassId()));
    EXPECT_TRUE(view->GetNeedle()->IsKindOf(CMiniVaultArrowEntity::ClassId()));
    EXPECT_TRUE(view->GetLocks().at("b1").GetRaw()->IsKindOf(CMiniVaultLockEntity::ClassId()));
    EXPECT_EQ(view->GetLocks().at("b1").GetRaw()->start.x, 700);

    rig.Enter(*view, 2);
    EXPECT_EQ(LinesOf(rig.log, "talk"), std::vector<std::string>{"talk dont_know_vaultcode"});
    EXPECT_EQ(view->GetNeedle()->turning, 0);
    EXPECT_EQ(view->GetPending(), nullptr);
}

TEST(CMiniVaultView, TheCodeOpensTheBoltsTwoEntriesEachAndTheSafeOnce)
{
    TVaultRig rig;
    CMiniVaultView* view = rig.Make();
    ASSERT_NE(view, nullptr);
    rig.Enter(*view, 2);
    EXPECT_FLOAT_EQ(view->GetNeedle()->angle, 3);
    EXPECT_TRUE(view->GetGems().at("g2").GetRaw()->lit);
    rig.Settle(*view);
    CMiniVaultLockEntity* b1 = view->GetLocks().at("b1").GetRaw();
    EXPECT_FLOAT_EQ(b1->progress, 0.5f);
    EXPECT_EQ(b1->GetVisual()->GetPos(), TPoint(670, 120));  // half way from 700 to 640
    for (int gem : {0, 3, 1})
        rig.Enter(*view, gem);
    EXPECT_EQ(view->GetRightCount(), 4);
    EXPECT_FALSE(view->IsDone());
    rig.Settle(*view);
    EXPECT_EQ(b1->GetVisual()->GetPos(), TPoint(640, 120));
    EXPECT_TRUE(view->IsDone());
    EXPECT_EQ(view->GetValue("is_done"), "true");
    EXPECT_EQ(rig.Count("hook OnReady room -> true"), 1);
    EXPECT_EQ(rig.Count("sound safe_open"), 1);
    for (const auto& [id, gem] : view->GetGems()) {
        EXPECT_TRUE(gem.GetRaw()->disabled) << id;
        EXPECT_FALSE(gem.GetRaw()->lit) << id;
    }
    // An open safe takes no more entries.
    rig.Enter(*view, 2);
    EXPECT_EQ(view->GetRightCount(), 4);
}

TEST(CMiniVaultView, AWrongOrRepeatedGemSendsEveryBoltBackAndInputWaitsForThem)
{
    TVaultRig rig;
    CMiniVaultView* view = rig.Make();
    ASSERT_NE(view, nullptr);
    rig.Enter(*view, 2);
    rig.Settle(*view);
    // The lit gem again: its number is used already.
    rig.Enter(*view, 2);
    EXPECT_EQ(view->GetRightCount(), 0);
    EXPECT_TRUE(view->IsResetting());
    EXPECT_FALSE(view->GetGems().at("g2").GetRaw()->lit);
    EXPECT_EQ(view->GetLocks().at("b1").GetRaw()->motion, CMiniVaultLockEntity::kReturning);
    // While the bolt returns a click is ignored.
    view->Update(0.02f);
    view->OnMouseDown(100 + 200, 420);
    EXPECT_EQ(view->GetNeedle()->turning, 0);
    rig.Settle(*view);
    EXPECT_FALSE(view->IsResetting());
    EXPECT_EQ(view->GetLocks().at("b1").GetRaw()->GetVisual()->GetPos(), TPoint(700, 120));
    EXPECT_EQ(view->GetLocks().at("b1").GetRaw()->hits, 0);
}

TEST(CMiniVaultView, ASecondClickRedirectsTheNeedleAndOnlyThatGemIsJudged)
{
    TVaultRig rig;
    CMiniVaultView* view = rig.Make();
    ASSERT_NE(view, nullptr);
    view->OnMouseDown(100 + 100, 420);  // g1: wrong as a first entry
    view->Update(0.02f);
    view->OnMouseDown(100 + 200, 420);  // g2: right
    EXPECT_EQ(view->GetPending(), view->GetGems().at("g2").GetRaw());
    for (int i = 0; i < 100 && view->GetNeedle()->turning; ++i)
        view->Update(0.02f);
    EXPECT_EQ(view->GetRightCount(), 1);
    EXPECT_FALSE(view->IsResetting());
    EXPECT_EQ(LinesOf(rig.log, "view room gem"), std::vector<std::string>{"view room gem g2 entered"});
}

TEST(CMiniVaultView, TheNeedleReachesAnglesWithinOneTurnOnly)
{
    const struct {
        float target;
        bool reached;
    } cases[] = {
        {0.5f, true}, {3, true}, {6.2f, true}, {-0.05f, true},  // -0.05: once the turn has wrapped
        {0, true},                                                // likewise: the start does not count
        {6.28f, false}, {7, false}, {-0.2f, false},
    };
    for (const auto& c : cases) {
        TVaultRig rig;
        CMiniVaultView* view = rig.Make(R"(is_init="true")", TVaultRig::kNeedle);
        ASSERT_NE(view, nullptr);
        CMiniVaultArrowEntity* needle = view->GetNeedle();
        needle->targetAngle = c.target;
        needle->turning = 1;
        for (int i = 0; i < 150 && needle->turning; ++i)  // three seconds: almost five turns
            view->Update(0.02f);
        EXPECT_EQ(needle->turning == 0, c.reached) << c.target;
        if (c.reached)
            EXPECT_FLOAT_EQ(needle->angle, c.target);
        else
            EXPECT_LT(needle->angle, 6.28f) << c.target;
    }
}

TEST(CMiniVaultView, AnOpenSafeComesBackWithoutGemsOrAnotherOnReady)
{
    TVaultRig rig;
    CMiniVaultView* view = rig.Make(R"(is_init="true" is_done="true")");
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsDone());
    for (const auto& [id, gem] : view->GetGems())
        EXPECT_TRUE(gem.GetRaw()->disabled) << id;
    EXPECT_EQ(rig.Count("hook OnReady room -> true"), 0);
    EXPECT_EQ(rig.Count("sound safe_open"), 0);

    // The save keeps the MINI element and the gems' values, nothing of an entry.
    TXmlNode saved("MINIVAULTVIEW");
    view->Save(saved);
    saved.Flush();
    std::string mini;
    int gems = 0;
    for (TXmlNode* child = nullptr; saved.NextChild(&child);) {
        if (child->IsName("MINI"))
            mini = child->GetAttribute("code");
        gems += child->IsName("GEM");
    }
    EXPECT_EQ(mini, "kept");
    EXPECT_EQ(gems, 4);
}

TEST(CMiniVaultView, BrokenDoorsNeitherCrashNorStall)
{
    // Without a needle a clicked gem counts at once; without bolts a wrong
    // entry has nothing to wait for and the door never opens.
    TVaultRig rig;
    CMiniVaultView* view = rig.Make(R"(is_init="true")", TVaultRig::kGems);
    ASSERT_NE(view, nullptr);
    view->OnMouseDown(100 + 200, 420);
    EXPECT_EQ(view->GetRightCount(), 1);
    view->Update(0.02f);
    view->OnMouseDown(100 + 100, 420);
    EXPECT_EQ(view->GetRightCount(), 0);
    EXPECT_FALSE(view->IsResetting());
    for (int gem : {2, 0, 3, 1}) {
        view->Update(0.02f);
        view->OnMouseDown(100 + 100 * gem, 420);
    }
    rig.Settle(*view);
    EXPECT_EQ(view->GetRightCount(), 4);
    EXPECT_FALSE(view->IsDone());
}

// The last entry of the code wins the safe: the profile keeps it at once
// ("won", written to the player's file) and no click while the bolts slide
// open can send them back. A safe built while its win is kept (the program
// ended during the slide) is built open, the needle on the code's last gem,
// and opens once when its view opens.
TEST(CMiniVaultView, TheLastEntryOfTheCodeWinsAndAVaultBuiltWhileItSlidesComesBackOpen)
{
    TVaultRig rig;
    CMiniVaultView* view = rig.Make();
    ASSERT_NE(view, nullptr);
    for (int gem : {2, 0, 3})
        rig.Enter(*view, gem);
    EXPECT_EQ(TPuzzleRig::Recorded("room"), "");
    rig.Enter(*view, 1);
    EXPECT_EQ(TPuzzleRig::Recorded("room"), CMiniGame::kWinDecided);
    EXPECT_FALSE(view->IsDone());
    // A wrong gem during the slide is not taken.
    view->Update(0.02f);
    view->OnMouseDown(100 + 200, 420);
    EXPECT_EQ(view->GetNeedle()->turning, 0);
    EXPECT_FALSE(view->IsResetting());
    rig.Settle(*view);
    EXPECT_TRUE(view->IsDone());
    EXPECT_EQ(rig.Count("hook OnReady room -> true"), 1);

    // Killed during the slide: the next start reads the files and builds the
    // view from its definition.
    ProfileStore()->SetString(CMiniGame::FinishKey("room"), "", ProfileStore()->GetCurrentUser());
    CMiniVaultView* killed = rig.Make();
    for (int gem : {2, 0, 3, 1})
        rig.Enter(*killed, gem);
    rig.quest->ForgetView(killed);
    delete killed;
    DestroyProfileStore();
    CreateProfileStore();
    CMiniVaultView* again = rig.Make();
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->IsDone());
    for (const auto& [id, bolt] : again->GetLocks())
        EXPECT_EQ(bolt.GetRaw()->GetVisual()->GetPos(), TPoint(640, id == "b1" ? 120 : 220)) << id;
    for (const auto& [id, gem] : again->GetGems())
        EXPECT_TRUE(gem.GetRaw()->disabled) << id;
    // g1 (angle 2) is the code's last gem.
    EXPECT_FLOAT_EQ(again->GetNeedle()->angle, 2);
    again->OnOpen();
    EXPECT_TRUE(again->IsDone());
    again->OnOpen();
    EXPECT_EQ(rig.Count("hook OnReady room -> true"), 2);
    EXPECT_EQ(rig.Count("sound safe_open"), 2);
}
