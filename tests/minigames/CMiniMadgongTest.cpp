#include <gtest/gtest.h>

#include <set>

#include "engine/util/TRandom.h"
#include "minigames/CMiniMadgong.h"
#include "scene/entities/CVisual.h"
#include "tests/minigames/DemoPuzzleRig.h"

namespace {

// The gallery's stones: four pairs, count 4; the stones fall for 0.9 s.
struct TGongRig : TDemoPuzzleRig {
    TGongRig() : TDemoPuzzleRig("gongs", "gongs", {"effects/madgong1.xml", "effects/madgong2.xml"}) {}

    // A new game: the finish of an earlier one (its record in the profile) is forgotten.
    CMiniMadgong* Start(const std::string& text)
    {
        TProfileStore* store = ProfileStore();
        store->SetString(CMiniGame::FinishKey(view), "", store->GetCurrentUser());
        auto* view = Make<CMiniMadgong>(text);
        if (view)
            view->Init();
        return view;
    }
    CMiniMadgong* Start() { return Start(definition); }

    static CMadgongStone* Stone(CMiniMadgong& view, int pair, int side)
    {
        return SafeCast<CMadgongStone>(view.FindEntity("buk_" + std::to_string(pair) + "_" + std::to_string(side)));
    }
    // A press in the middle of the stone (the view takes one press a frame).
    static void Click(CMiniMadgong& view, int pair, int side)
    {
        CMadgongStone* stone = Stone(view, pair, side);
        ASSERT_NE(stone, nullptr);
        const TPoint at = stone->GetVisual()->GetPos();
        view.Update(0.01f);
        view.OnMouseDown(at.x, at.y);
    }
    static std::string Playing(CMadgongStone* stone)
    {
        return stone->GetVisual()->GetAnimator()->GetCurrentAnimationName();
    }
    // Long enough for every fall and the deletion of the stones.
    static void Fall(CMiniMadgong& view)
    {
        for (int i = 0; i < 30; ++i)
            view.Update(0.05f);
    }
};

} // namespace

TEST(CMiniMadgong, DemoStonesArePairedOnlyOnceStartedAndAWrongSecondStoneBecomesTheSelection)
{
    TGongRig rig;
    CMiniMadgong* view = rig.Make<CMiniMadgong>(rig.definition);
    ExpectPuzzleView(view, "MINI_MADGONG");
    EXPECT_EQ(view->GetPairs(), 4);
    EXPECT_EQ(view->GetCount(), 4);
    CMadgongStone* first = TGongRig::Stone(*view, 1, 1);
    for (const void* id : {CMadgongStone::ClassId(), CEntity::ClassId(), CBaseEntity::ClassId()})
        EXPECT_TRUE(first->IsKindOf(id));
    EXPECT_EQ(first->GetValue("pair"), "1");
    EXPECT_EQ(first->GetValue("pick"), "false");
    // Before the start a press goes through.
    TGongRig::Click(*view, 1, 1);
    EXPECT_EQ(view->GetSelected(), nullptr);

    view->Init();
    TGongRig::Click(*view, 1, 1);
    EXPECT_EQ(view->GetSelected(), first);
    EXPECT_EQ(TGongRig::Playing(first), "pick");
    // The selection again: nothing changes.
    TGongRig::Click(*view, 1, 1);
    EXPECT_EQ(view->GetSelected(), first);
    // Another sign: the first drops back, the second is selected and pairs with its partner.
    CMadgongStone* moon = TGongRig::Stone(*view, 2, 2);
    TGongRig::Click(*view, 2, 2);
    EXPECT_EQ(TGongRig::Playing(first), "drop");
    EXPECT_EQ(TGongRig::Playing(moon), "pick");
    EXPECT_EQ(view->GetSelected(), moon);
    TGongRig::Click(*view, 2, 1);
    EXPECT_EQ(view->GetSelected(), nullptr);
    EXPECT_EQ(view->GetFound(), 1);
    EXPECT_EQ(TGongRig::Playing(moon), "fall");
    // A falling stone takes no press.
    TGongRig::Click(*view, 2, 1);
    EXPECT_EQ(view->GetSelected(), nullptr);
    TGongRig::Fall(*view);
    EXPECT_EQ(TGongRig::Stone(*view, 2, 1), nullptr);
    EXPECT_EQ(TGongRig::Stone(*view, 2, 2), nullptr);
    EXPECT_EQ(rig.Count("effect start CMiniFinish (gongs)"), 0);
}

TEST(CMiniMadgong, CountPairsFinishTheGameAndOnlyThenIsThePlatePickable)
{
    // The demo's four pairs, and a count of two: the game ends after two; the
    // other stones stay, and a won game takes no more moves: none is selected.
    for (int count : {4, 2}) {
        TGongRig rig;
        CMiniMadgong* view = rig.Start(rig.Edited("count=\"4\"", "count=\"" + std::to_string(count) + "\""));
        ASSERT_NE(view, nullptr);
        for (int pair = 1; pair <= count; ++pair) {
            TGongRig::Click(*view, pair, 1);
            TGongRig::Click(*view, pair, 2);
        }
        EXPECT_EQ(rig.Count("effect start CMiniFinish (gongs)"), 1) << count;
        EXPECT_NE(view->FindEntity("doska")->GetValue("pick"), "true");
        rig.RunBurst(*view);
        TGongRig::Fall(*view);
        EXPECT_TRUE(view->IsDone());
        EXPECT_EQ(rig.Count("hook OnReady gongs -> true"), 1);
        EXPECT_EQ(view->FindEntity("doska")->GetValue("pick"), "true");
        if (count < 4) {
            ASSERT_NE(TGongRig::Stone(*view, 4, 1), nullptr);
            TGongRig::Click(*view, 4, 1);
            EXPECT_EQ(view->GetSelected(), nullptr);
        }
    }
}

TEST(CMiniMadgong, ASkipDropsThePairsUpToCountStillThereAndAClickAfterItFindsNoDeletedSelection)
{
    TGongRig rig;
    CMiniMadgong* view = rig.Start(rig.Edited("count=\"4\"", "count=\"3\""));
    // Pair 3 has fallen already; a stone of pair 1 is selected when the skip comes.
    TGongRig::Click(*view, 3, 1);
    TGongRig::Click(*view, 3, 2);
    TGongRig::Fall(*view);
    TGongRig::Click(*view, 1, 2);
    ASSERT_NE(view->GetSelected(), nullptr);
    EXPECT_FALSE(view->OnSkip());
    EXPECT_EQ(view->GetFound(), 1);
    for (int pair : {1, 2})
        EXPECT_EQ(TGongRig::Playing(TGongRig::Stone(*view, pair, 1)), "fall") << pair;
    EXPECT_NE(TGongRig::Playing(TGongRig::Stone(*view, 4, 1)), "fall");
    EXPECT_EQ(rig.Count("effect start CMiniFinish (gongs)"), 1);
    TGongRig::Fall(*view);
    // The selected stone is gone, and the selection with it (the sanitizers
    // see no use after free); the skipped game takes no more moves: a stone
    // clicked now is not selected.
    EXPECT_EQ(view->GetSelected(), nullptr);
    TGongRig::Click(*view, 4, 1);
    EXPECT_EQ(view->GetSelected(), nullptr);
    rig.RunBurst(*view);
    EXPECT_TRUE(view->IsDone());
    EXPECT_EQ(view->FindEntity("doska")->GetValue("pick"), "true");
}

TEST(CMiniMadgong, ARebuiltGameHasEveryPairAgainAndADoneOneNone)
{
    TGongRig rig;
    CMiniMadgong* view = rig.Start();
    TGongRig::Click(*view, 1, 1);
    TGongRig::Click(*view, 1, 2);
    TGongRig::Fall(*view);
    auto* again = rig.Rebuild<CMiniMadgong>(*view);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetPairs(), 4);
    EXPECT_EQ(again->GetFound(), 0);
    EXPECT_NE(TGongRig::Stone(*again, 1, 1), nullptr);

    again->Init();
    EXPECT_FALSE(again->OnSkip());
    rig.RunBurst(*again);
    ASSERT_TRUE(again->IsDone());
    auto* done = rig.Rebuild<CMiniMadgong>(*again);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->GetPairs(), 0);
    EXPECT_EQ(TGongRig::Stone(*done, 1, 1), nullptr);
}

TEST(CMiniMadgong, APairWithoutALayerIsLeftOutAndEachPairsStonesGetTheTwoDifferentAnimators)
{
    // Pair 2 lacks its second stone, pair 3 the glow of its second; pair 1's
    // glows are named both ways ("_s", "_S").
    const std::vector<TTestPicture> layers = {
        {"back", 0, 0, 64, 48},         {"buk_1_1", 100, 100, 40, 40}, {"buk_1_1_s", 100, 100, 40, 40},
        {"buk_1_2", 200, 100, 40, 40},  {"buk_1_2_S", 200, 100, 40, 40}, {"buk_2_1", 300, 100, 40, 40},
        {"buk_2_1_s", 300, 100, 40, 40}, {"buk_3_1", 400, 100, 40, 40}, {"buk_3_1_s", 400, 100, 40, 40},
        {"buk_3_2", 500, 100, 40, 40},  {"buk_4_1", 600, 100, 40, 40}, {"buk_4_1_s", 600, 100, 40, 40},
        {"buk_4_2", 700, 100, 40, 40},  {"buk_4_2_s", 700, 100, 40, 40}};
    std::set<std::string> firstStoneFiles;
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
        TPuzzleRig rig;
        rig.CopyAsset("effects/madgong1.xml");
        rig.CopyAsset("effects/madgong2.xml");
        rig.quest->AddAsset("room", rig.WritePictureFolder("gongs", layers));
        EngineSrand(seed);
        testing::internal::CaptureStderr();
        auto* view = SafeCast<CMiniMadgong>(rig.MakePuzzle(kPuzzleScript, R"(count="2")", "MINI_MADGONG"));
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GetPairs(), 2);
        EXPECT_NE(said.find("pair 2 has no layer buk_2_2"), std::string::npos) << said;
        EXPECT_NE(said.find("buk_3_2 has no glow layer"), std::string::npos) << said;
        for (const char* gone : {"buk_2_1", "buk_3_1", "buk_3_2"}) {
            view->Update(0);
            EXPECT_EQ(view->FindEntity(gone), nullptr) << gone;
        }
        for (int pair : {1, 4}) {
            const std::string first = TGongRig::Stone(*view, pair, 1)->GetVisual()->GetAnimator()->GetFileName();
            const std::string second = TGongRig::Stone(*view, pair, 2)->GetVisual()->GetAnimator()->GetFileName();
            EXPECT_EQ(std::set<std::string>({first, second}),
                      std::set<std::string>({"effects/madgong1.xml", "effects/madgong2.xml"}))
                << seed << " " << pair;
            firstStoneFiles.insert(first);
        }
    }
    EXPECT_EQ(firstStoneFiles.size(), 2u) << "the coin fell the same way every time";

    // Without any picture there are no stones, and nothing breaks.
    TPuzzleRig bare;
    auto* none = SafeCast<CMiniMadgong>(bare.MakePuzzle(kPuzzleScript, R"(count="2")", "MINI_MADGONG"));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->GetPairs(), 0);
    none->Init();
    none->Update(0.1f);
    none->OnMouseDown(120, 120);
}

TEST(CMiniMadgong, ACountThatPlayCannotReachIsSaidAndOnlyTheSkipEndsTheGame)
{
    TGongRig rig;
    rig.ExpectSaid<CMiniMadgong>(
        {{"count=\"4\"", "", "count 0: no play finishes the game"},
         {"count=\"4\"", "count=\"-2\"", "count -2 lies outside 0 .. 1000"},
         {"count=\"4\"", "count=\"9\"", "count 9 but 4 pairs"}},
        [&](const std::string& text) { return rig.Start(text); },
        [](CMiniMadgong& view) {
            for (int pair = 1; pair <= 4; ++pair) {
                TGongRig::Click(view, pair, 1);
                TGongRig::Click(view, pair, 2);
            }
            TGongRig::Fall(view);
            EXPECT_EQ(view.GetFound(), 4);
            EXPECT_FALSE(view.IsDone());
            view.OnSkip();
            EXPECT_TRUE(CurrentMiniFinish || view.IsDone());
        });
}
