#include <gtest/gtest.h>

#include "engine/data/TProfileStore.h"
#include "tests/engine/data/XmlDump.h"
#include "tests/views/PuzzleTestSupport.h"
#include "views/CMiniSimple.h"

namespace {

int Bursts(IView& view)
{
    int n = 0;
    for (int i = 0; i < view.GetLocalEffects().Count(); ++i)
        n += SafeCast<CMiniFinish>(view.GetLocalEffects().At(i)) != nullptr;
    return n;
}

// A game with its own entity factory, as every puzzle has, that loads through the base.
class TTilesGame : public CMiniGame {
public:
    TTilesGame(TXmlNode& element, CQuest* quest) : CMiniGame(element, quest) { Load(element); }
    void CreateEntity(TXmlNode& element) override { made += element.GetName() + " "; }
    std::string made;
};

} // namespace

TEST(CMiniGame, IsAViewAndAPuzzleOfKindMini)
{
    TPuzzleRig rig;
    CMiniGame* game = rig.MakePuzzle("");
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(game->IsKindOf(CMiniSimple::ClassId()));
    EXPECT_TRUE(game->IsKindOf(CMiniGame::ClassId()));
    EXPECT_TRUE(game->IsKindOf(CView::ClassId()));
    EXPECT_TRUE(game->IsKindOf(IView::ClassId()));
    EXPECT_EQ(game->GetKind(), "MINI");
    EXPECT_FALSE(game->IsInit());
    EXPECT_FALSE(game->IsDone());
}

TEST(CMiniGame, FinishStartsOneBurstThenCompletesWithOnReadyOnce)
{
    TPuzzleRig rig;
    CMiniGame* game = rig.MakePuzzle(kPuzzleScript);
    EXPECT_FALSE(game->Finish());
    EXPECT_EQ(Bursts(*game), 1);
    ASSERT_NE(CurrentMiniFinish, nullptr);
    EXPECT_EQ(CurrentMiniFinish->GetGame(), game);
    EXPECT_EQ(TPuzzleRig::Recorded("room"), "true");
    EXPECT_FALSE(game->IsDone());

    const float lasted = rig.RunBurst(*game);
    EXPECT_GE(lasted, CMiniFinish::kMinSeconds);
    EXPECT_LT(lasted, 10.0f);
    EXPECT_TRUE(game->IsDone());
    EXPECT_EQ(game->GetValue("is_done"), "true");
    EXPECT_EQ(rig.Count("hook OnReady room -> true"), 1);
    // The record is already kept: a further finish answers true and runs nothing again.
    EXPECT_TRUE(game->Finish());
    EXPECT_EQ(rig.Count("hook OnReady room -> true"), 1);
    EXPECT_EQ(Bursts(*game), 0);
}

TEST(CMiniGame, FinishCalledAgainDuringItsBurstWaitsForTheBurstToEnd)
{
    TPuzzleRig rig;
    CMiniGame* game = rig.MakePuzzle(kPuzzleScript);
    game->Finish();
    // A win test that holds on every update calls again while the burst plays.
    for (int i = 0; i < 3; ++i) {
        game->Update(0.1f);
        EXPECT_FALSE(game->Finish());
    }
    EXPECT_FALSE(game->IsDone());
    EXPECT_EQ(Bursts(*game), 1);
    EXPECT_EQ(rig.Count("hook OnReady room -> true"), 0);
    rig.RunBurst(*game);
    EXPECT_TRUE(game->IsDone());
    EXPECT_EQ(rig.Count("hook OnReady room -> true"), 1);
    EXPECT_EQ(rig.Count("effect start CMiniFinish (room)"), 1);
}

TEST(CMiniGame, BurstOfThisViewIsNotStartedTwiceWhenItsRecordIsLost)
{
    TPuzzleRig rig;
    CMiniGame* game = rig.MakePuzzle(kPuzzleScript);
    game->Finish();
    TProfileStore* store = ProfileStore();
    store->SetString(CMiniGame::FinishKey("room"), "", store->GetCurrentUser());
    EXPECT_FALSE(game->Finish());
    EXPECT_EQ(Bursts(*game), 1);
}

TEST(CMiniGame, WithoutAProfileStoreTheBurstStillCompletesThePuzzle)
{
    TPuzzleRig rig;
    DestroyProfileStore();
    CMiniGame* game = rig.MakePuzzle(kPuzzleScript);
    EXPECT_FALSE(game->Finish());
    rig.RunBurst(*game);
    EXPECT_TRUE(game->IsDone());
    EXPECT_EQ(rig.Count("hook OnReady room -> true"), 1);
    CreateProfileStore();
}

TEST(CMiniGame, ReopeningARecordedButUnsolvedPuzzleCompletesIt)
{
    TPuzzleRig rig;
    TProfileStore* store = ProfileStore();
    store->SetString(CMiniGame::FinishKey("room"), "true", store->GetCurrentUser());
    CMiniGame* game = rig.MakePuzzle(kPuzzleScript);
    EXPECT_FALSE(game->IsDone());
    game->OnOpen();
    EXPECT_TRUE(game->IsDone());
    EXPECT_EQ(rig.Count("hook OnReady room -> true"), 1);
    EXPECT_EQ(rig.Count("hook OnClose room -> true"), 1);
    EXPECT_EQ(Bursts(*game), 0);
    // Solved and recorded: opening again changes nothing.
    game->OnOpen();
    EXPECT_EQ(rig.Count("hook OnReady room -> true"), 1);
}

TEST(CMiniGame, ProgramEndingMidBurstLeavesThePuzzleCompletedOnItsNextOpening)
{
    TPuzzleRig rig;
    CMiniGame* game = rig.MakePuzzle(kPuzzleScript);
    game->Finish();
    game->Update(0.2f);
    ASSERT_FALSE(game->IsDone());
    // The program dies: the view goes without closing and the store without
    // saving. Only what the burst wrote to disk survives.
    delete game;
    DestroyProfileStore();
    CreateProfileStore();
    ASSERT_EQ(TPuzzleRig::Recorded("room"), "true");

    CMiniGame* reopened = rig.MakePuzzle(kPuzzleScript);
    ASSERT_FALSE(reopened->IsDone());
    reopened->OnOpen();
    EXPECT_TRUE(reopened->IsDone());
    EXPECT_EQ(rig.Count("hook OnReady room -> true"), 1);
    EXPECT_EQ(Bursts(*reopened), 0);
}

// A returning player whose section file exists, before anything loaded it:
// the record written at once lands in that file beside the progress it held.
TEST(CMiniGame, FinishRecordOfAReturningPlayerReachesTheirFile)
{
    TPuzzleRig rig;
    TProfileStore* store = ProfileStore();
    store->AddUser("ann");
    store->SetCurrentUser("ann");
    store->SetString("curView", "hall", "ann");
    ASSERT_TRUE(store->SaveAll(false));
    DestroyProfileStore();
    store = CreateProfileStore();
    ASSERT_EQ(store->GetCurrentUser(), "ann");

    CMiniGame* game = rig.MakePuzzle(kPuzzleScript);
    game->Finish();
    delete game;  // the program dies mid-burst
    DestroyProfileStore();
    store = CreateProfileStore();
    store->Reload();
    EXPECT_EQ(TPuzzleRig::Recorded("room"), "true");
    EXPECT_EQ(store->GetString("curView", "", "ann"), "hall");
}

TEST(CMiniGame, ClosingMidBurstQueuesOneCompletionThatRunsWhenTheViewIsMadeAgain)
{
    TPuzzleRig rig;
    CMiniGame* game = rig.MakePuzzle(kPuzzleScript);
    game->Finish();
    game->Update(0.1f);
    game->OnClose();
    EXPECT_EQ(rig.Count("effect CMiniFinish over room cut short"), 1);
    EXPECT_EQ(Bursts(*game), 0);
    EXPECT_EQ(CurrentMiniFinish, nullptr);
    EXPECT_FALSE(game->IsDone());
    delete game;

    // The queued OnMiniFinish('room') runs as the view is made again.
    CMiniGame* again = rig.MakePuzzle(kPuzzleScript);
    EXPECT_TRUE(again->IsDone());
    EXPECT_EQ(rig.Count("hook OnReady room -> true"), 1);
    // Made once more: nothing is left queued.
    delete again;
    CMiniGame* third = rig.MakePuzzle(kPuzzleScript);
    EXPECT_FALSE(third->IsDone());
    EXPECT_EQ(rig.Count("hook OnReady room -> true"), 1);
}

TEST(CMiniGame, InitOutsideTheOpenCloseUpStartsThePuzzleWithoutAHint)
{
    TPuzzleRig rig;
    CMiniGame* game = rig.MakePuzzle(kPuzzleScript);
    game->Init();
    EXPECT_TRUE(game->IsInit());
    EXPECT_EQ(game->GetValue("is_init"), "true");
    EXPECT_EQ(CurrentMiniHint, nullptr);
    EXPECT_EQ(rig.Count("hook OnInit room -> true"), 1);
    // Init is not guarded: it runs again.
    game->Init();
    EXPECT_EQ(rig.Count("hook OnInit room -> true"), 2);
}

TEST(CMiniGame, ShowHintReusesThePanelAndFinishHidesIt)
{
    TPuzzleRig rig;
    TTestStrings strings({{"roomhint", "Turn the tiles."}});
    CMiniGame* game = rig.MakePuzzle(kPuzzleScript);
    game->ShowHint();
    CMiniHint* panel = CurrentMiniHint;
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetShownText(), "roomhint");
    EXPECT_EQ(rig.quest->GetEffects().Count(), 1);
    EXPECT_TRUE(rig.Logged("view hud puzzle mode on"));

    CMiniGame* other = rig.MakePuzzle(kPuzzleScript, "", "MINI");
    other->SetName("den");
    other->ShowHint();
    EXPECT_EQ(CurrentMiniHint, panel);
    EXPECT_EQ(panel->GetShownText(), "denhint");
    EXPECT_EQ(rig.quest->GetEffects().Count(), 1);

    game->Finish();
    rig.RunBurst(*game);
    EXPECT_TRUE(rig.Logged("effect CMiniHint hides denhint"));
    EXPECT_TRUE(rig.Logged("view hud puzzle mode off"));
    // The panel fades out and its list reaps it.
    for (int i = 0; i < 20; ++i)
        rig.quest->Update(0.05f);
    EXPECT_EQ(CurrentMiniHint, nullptr);
}

TEST(CMiniGame, StateElementIsCopiedOfferedToTheFactoryAndSavedBack)
{
    TPuzzleRig rig;
    TElement element(R"(<TILES name="room" type="child"><ENTITY id="a"/><MINI turn="3"><ROW n="1"/></MINI></TILES>)");
    TTilesGame game(*element, rig.quest.get());
    EXPECT_EQ(game.made, "ENTITY MINI ");
    EXPECT_EQ(game.GetMiniState().GetAttribute("turn"), "3");
    TXmlNode saved("TILES");
    game.Save(saved);
    saved.Flush();
    saved.RestartChildren();
    EXPECT_NE(DumpXmlTree(saved).find("MINI(turn=3,)[ROW(n=1,)[]]"), std::string::npos) << DumpXmlTree(saved);

    TElement plain(R"(<TILES name="room" type="child"><ENTITY id="a"/></TILES>)");
    TTilesGame none(*plain, rig.quest.get());
    TXmlNode savedNone("TILES");
    none.Save(savedNone);
    savedNone.Flush();
    savedNone.RestartChildren();
    EXPECT_EQ(DumpXmlTree(savedNone).find("MINI("), std::string::npos);
}

TEST(CMiniGame, SkipAndEndingDefaultsLetTheCallerFinish)
{
    TPuzzleRig rig;
    CMiniGame* game = rig.MakePuzzle(kPuzzleScript);
    EXPECT_TRUE(game->OnSkip());
    EXPECT_EQ(rig.Count("hook OnSkip room -> true"), 1);
    EXPECT_FALSE(game->PlayEnding(true));
    EXPECT_TRUE(game->CanFinish());
    EXPECT_FALSE(game->FinishWhenWon(false));
    EXPECT_EQ(Bursts(*game), 0);
    EXPECT_FALSE(game->FinishWhenWon(true));
    EXPECT_EQ(Bursts(*game), 1);
    // While the burst plays the win test does not finish again.
    EXPECT_FALSE(game->CanFinish());
    EXPECT_FALSE(game->FinishWhenWon(true));
}

TEST(CMiniSimple, StartedPuzzleAdvancesFiveSecondsAndSolvedOneFinishesInItsConstructor)
{
    TPuzzleRig rig;
    // The view's animator counts its time in "f".
    const std::string clock = R"(<ANIMATOR><MODEL type="float" id="f"/><ANIMATION name="start" active_func="run">)"
                              R"(<FUNC type="1d" name="run" handle="f" linear="true"><POINT t="0" val="0"/>)"
                              R"(<POINT t="100" val="100"/></FUNC></ANIMATION></ANIMATOR>)";
    CMiniGame* fresh = rig.MakePuzzle(clock);
    EXPECT_NEAR(fresh->animator.GetFloat("f"), 0.0f, 0.1f);
    delete fresh;
    CMiniGame* started = rig.MakePuzzle(clock, "is_init=\"true\"");
    EXPECT_TRUE(started->IsInit());
    EXPECT_NEAR(started->animator.GetFloat("f"), 5.0f, 0.1f);
    delete started;

    // Solved without a record of its burst: the burst plays again.
    CMiniGame* solved = rig.MakePuzzle(kPuzzleScript, "is_done=\"true\"");
    EXPECT_EQ(Bursts(*solved), 1);
    rig.RunBurst(*solved);
    EXPECT_EQ(rig.Count("hook OnReady room -> true"), 0);
    delete solved;
    // Solved and recorded: nothing plays.
    CMiniGame* again = rig.MakePuzzle(kPuzzleScript, "is_done=\"true\"");
    EXPECT_EQ(Bursts(*again), 0);
    EXPECT_TRUE(again->IsDone());
}
