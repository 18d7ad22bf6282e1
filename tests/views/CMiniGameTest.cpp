#include <gtest/gtest.h>

#include <memory>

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

// A game whose ending plays before Finish, as the typing machine's print-out
// does: its winning move (or a skip) decides the win and starts two seconds
// of ending, after which it calls Finish.
class TEndingGame : public CMiniGame {
public:
    TEndingGame(TXmlNode& element, CQuest* quest) : CMiniGame(element, quest) { Load(element); }
    void WinningMove()
    {
        DecideWin();
        ending = 0;
    }
    bool OnSkip() override
    {
        ending = 0;
        return false;
    }
    void Update(float dt) override
    {
        CMiniGame::Update(dt);
        if (ending < 0)
            return;
        ending += dt;
        if (ending >= 2) {
            ending = -1;
            Finish();
        }
    }
    float ending = -1;
};

// A game whose start judges its board and finishes when it is right, as the
// food chain's does, and whose ending plays after the burst: handed over,
// it runs two seconds and then calls Finish.
class TJudgedGame : public TEndingGame {
public:
    using TEndingGame::TEndingGame;
    void Init() override
    {
        CMiniGame::Init();
        FinishWhenWon(true);
    }
    bool PlayEnding(bool) override
    {
        ++endings;
        ending = 0;
        return true;
    }
    int endings = 0;
};

// The definition of the room as the ending game's, with the hooks.
const std::string kEndingRoom = std::string(R"(<ENDING name="room" type="child">)") + kPuzzleScript + "</ENDING>";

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

// A script closes the close-up during the burst; opened again, its script
// starts the puzzle (InitMiniGame) before the view completes what the burst
// left, and the board, right, finishes at once: the completion runs then,
// the game's ending first and once, and the puzzle is done when that ending
// has played, with "OnReady" once.
TEST(CMiniGame, AFinishAfterTheBurstWasCutShortPlaysTheEndingOnceBeforeTheCompletion)
{
    TPuzzleRig rig;
    TElement element(kEndingRoom);
    TJudgedGame game(*element, rig.quest.get());
    game.Init();
    ASSERT_EQ(Bursts(game), 1);
    game.Update(0.1f);
    game.OnClose();
    ASSERT_FALSE(game.IsDone());
    game.Init();
    game.OnOpen();
    EXPECT_EQ(game.endings, 1);
    EXPECT_FALSE(game.IsDone()) << "done before its ending";
    for (int i = 0; i < 50; ++i)
        game.Update(0.05f);
    EXPECT_TRUE(game.IsDone());
    EXPECT_EQ(game.endings, 1);
    EXPECT_EQ(Bursts(game), 0);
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

    // Solved without a record of its burst: a done view plays no burst again.
    CMiniGame* solved = rig.MakePuzzle(kPuzzleScript, "is_done=\"true\"");
    EXPECT_EQ(Bursts(*solved), 0);
    EXPECT_TRUE(solved->IsDone());
    EXPECT_EQ(rig.Count("hook OnReady room -> true"), 0);
    delete solved;
    // Solved and recorded: nothing plays.
    CMiniGame* again = rig.MakePuzzle(kPuzzleScript, "is_done=\"true\"");
    EXPECT_EQ(Bursts(*again), 0);
    EXPECT_TRUE(again->IsDone());
}

// The winning move keeps the win in the profile at once ("won"), before the
// ending the game plays first. The player who stays sees the ending, then
// the burst once, then "OnReady" once.
TEST(CMiniGame, TheWinningMoveIsKeptAtOnceAndTheEndingThenTheBurstPlayAsBefore)
{
    TPuzzleRig rig;
    TElement element(kEndingRoom);
    TEndingGame game(*element, rig.quest.get());
    game.WinningMove();
    EXPECT_EQ(TPuzzleRig::Recorded("room"), CMiniGame::kWinDecided);
    EXPECT_TRUE(rig.Logged("value profile eff_done_room = won"));
    EXPECT_TRUE(game.IsWon());
    EXPECT_FALSE(game.IsFinishRecorded());
    EXPECT_FALSE(game.IsDone());
    // Written to the player's file at once: a new start reads it back.
    DestroyProfileStore();
    CreateProfileStore();
    EXPECT_EQ(TPuzzleRig::Recorded("room"), CMiniGame::kWinDecided);

    // A second decision changes nothing; the ending plays, then the burst.
    game.WinningMove();
    EXPECT_EQ(rig.Count("value profile eff_done_room = won"), 1);
    for (int i = 0; i < 39; ++i)
        game.Update(0.05f);
    EXPECT_EQ(Bursts(game), 0);
    game.Update(0.05f);
    game.Update(0.05f);
    EXPECT_EQ(Bursts(game), 1);
    EXPECT_EQ(TPuzzleRig::Recorded("room"), "true");
    EXPECT_FALSE(game.IsDone());
    rig.RunBurst(game);
    EXPECT_TRUE(game.IsDone());
    EXPECT_EQ(rig.Count("effect start CMiniFinish (room)"), 1);
    EXPECT_EQ(rig.Count("hook OnReady room -> true"), 1);
    EXPECT_EQ(rig.Count("hook OnClose room -> true"), 0);
}

// A view built while its win is decided and its burst still to come (the
// program ended, a save was taken or the player left during the ending) is
// built won: the decision counts as a burst cut short, so the view completes
// once when it opens, without a burst, as one built during its burst does.
TEST(CMiniGame, AViewBuiltWhileItsWinIsDecidedIsBuiltWonAndCompletesOnceWhenItOpens)
{
    TPuzzleRig rig;
    TProfileStore* store = ProfileStore();
    store->SetString(CMiniGame::FinishKey("room"), CMiniGame::kWinDecided, store->GetCurrentUser());
    CMiniGame* game = rig.MakePuzzle(kPuzzleScript);
    EXPECT_TRUE(game->IsWon());
    EXPECT_TRUE(game->IsFinishRecorded());
    EXPECT_EQ(TPuzzleRig::Recorded("room"), "true");
    EXPECT_FALSE(game->IsDone());
    EXPECT_EQ(Bursts(*game), 0);
    game->OnOpen();
    EXPECT_TRUE(game->IsDone());
    EXPECT_EQ(Bursts(*game), 0);
    EXPECT_EQ(rig.Count("hook OnReady room -> true"), 1);
    EXPECT_EQ(rig.Count("hook OnClose room -> true"), 1);
    game->OnOpen();
    EXPECT_EQ(rig.Count("hook OnReady room -> true"), 1);
}

// The program killed at any frame after the winning move: the view goes
// without closing, nothing is saved but what was written at once. The next
// start builds it from the save taken before the move, won, and completes it
// once when it opens.
TEST(CMiniGame, AKillAfterTheWinningMoveLeavesThePuzzleWonAtTheNextStart)
{
    for (const int frames : {0, 10, 39}) {
        SCOPED_TRACE(std::to_string(frames) + " frames after the move");
        TPuzzleRig rig;
        TElement element(kEndingRoom);
        auto game = std::make_unique<TEndingGame>(*element, rig.quest.get());
        game->WinningMove();
        for (int i = 0; i < frames; ++i)
            game->Update(0.05f);
        ASSERT_FALSE(game->IsDone());
        game.reset();
        DestroyProfileStore();
        CreateProfileStore();

        TEndingGame again(*element, rig.quest.get());
        EXPECT_TRUE(again.IsWon());
        EXPECT_FALSE(again.IsDone());
        again.OnOpen();
        EXPECT_TRUE(again.IsDone());
        for (int i = 0; i < 100; ++i)
            again.Update(0.05f);
        EXPECT_EQ(Bursts(again), 0);
        EXPECT_EQ(rig.Count("hook OnReady room -> true"), 1);
    }
}

// The hint button's skip decides the win before the game's own skip: a game
// that plays its ending first keeps it from that frame, one that lets the
// caller finish starts its burst at once.
TEST(CMiniGame, TheSkipDecidesTheWinThenAsksTheGame)
{
    TPuzzleRig rig;
    TElement element(kEndingRoom);
    TEndingGame ending(*element, rig.quest.get());
    ending.Skip();
    EXPECT_EQ(TPuzzleRig::Recorded("room"), CMiniGame::kWinDecided);
    EXPECT_EQ(ending.ending, 0);
    EXPECT_EQ(Bursts(ending), 0);

    TProfileStore* store = ProfileStore();
    store->SetString(CMiniGame::FinishKey("room"), "", store->GetCurrentUser());
    CMiniGame* simple = rig.MakePuzzle(kPuzzleScript);
    simple->Skip();
    EXPECT_EQ(rig.Count("hook OnSkip room -> true"), 1);
    EXPECT_EQ(Bursts(*simple), 1);
    EXPECT_EQ(TPuzzleRig::Recorded("room"), "true");
}

TEST(CMiniGame, WithoutAProfileStoreADecidedWinHoldsForThisRunAndADoneOneIsNotDecidedAgain)
{
    TPuzzleRig rig;
    DestroyProfileStore();
    TElement element(kEndingRoom);
    TEndingGame game(*element, rig.quest.get());
    game.WinningMove();
    EXPECT_TRUE(game.IsWon());
    for (int i = 0; i < 41; ++i)
        game.Update(0.05f);
    EXPECT_EQ(Bursts(game), 1);
    rig.RunBurst(game);
    EXPECT_TRUE(game.IsDone());
    EXPECT_EQ(rig.Count("hook OnReady room -> true"), 1);
    CreateProfileStore();

    // Done: a later decision changes nothing.
    game.WinningMove();
    EXPECT_EQ(TPuzzleRig::Recorded("room"), "");
    EXPECT_EQ(rig.Count("event room is won"), 1);
}
