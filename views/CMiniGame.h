#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/util/TMath.h"
#include "engine/util/TSafePointer.h"
#include "views/CView.h"

class TSoundInstance;
class TXmlNode;

// The base of every puzzle view: a view with the puzzle's life cycle. It keeps
// the puzzle's own state element ("MINI"), the started and solved flags
// (mirrored in the properties "is_init" and "is_done"), shows the rules text
// while the puzzle is open, answers the hint button's skip request and runs
// the finish protocol: the completion burst (CMiniFinish) plays once, is
// recorded in the player's profile ("eff_done_" + view name) and then hands
// the end back to the puzzle, so that a puzzle solved just before the program
// ended is completed when it is next opened. A win decided before the burst
// (DecideWin: the winning move of a game whose ending plays first, or a
// skip) is recorded too, and completed the same way.
//
// A game derived from it: its constructor sets its kind and tables and calls
// the Load slot; it overrides CreateEntity for its own tags; its win test
// calls FinishWhenWon (or Finish while CanFinish holds); a game that animates
// its solution overrides Solve, OnSkip (Solve, then false) and PlayEnding
// (with fastForward: SolveAtOnce, then true).
class CMiniGame : public CView {
    QM_CLASS(CMiniGame, CView)
public:
    CMiniGame(TXmlNode& element, IQuest* quest);
    ~CMiniGame() override;

    // ---- view ----
    // Games build their own entity kinds; the base makes none.
    void CreateEntity(TXmlNode&) override {}
    // Copies the "MINI" child as the state element and offers every child to
    // CreateEntity, in document order; then sorts the entities.
    void Load(TXmlNode& element) override;
    // The view, then a copy of the state element when it came from a "MINI" child.
    void Save(TXmlNode& element) override;
    // The view's opening, then the completion of a finish cut short (the
    // program's end, or its close-up closed during the burst), unless the
    // game's ending has been handed to it already.
    void OnOpen() override;
    // Once its win is decided (IsWon) no press moves a piece: the last right
    // move or the skip stands, live and in every build of the done view.
    bool TakesMoves() const override { return !IsWon(); }

    // ---- puzzle ----
    // The finish protocol. The first call starts the completion burst and
    // answers false; further calls while that burst plays answer false and
    // do nothing; once the burst has been recorded and has ended it marks the
    // puzzle done, hides the hint, runs the script's "OnReady" (once) and
    // answers true. After this view's burst was cut short it runs the
    // completion (CompleteFinish), the game's ending first. A done view
    // answers true and never starts a burst again.
    virtual bool Finish();
    // Starts the puzzle (script InitMiniGame): the hint shows when the view is
    // the open close-up's; "is_init" := "true". Repeats every step on every call.
    virtual void Init();
    // The game's own ending: true when it runs one (and finishes itself). The
    // burst asks with false when it ends; the completion of a cut-short burst
    // asks with true (fast forward). The base has none.
    virtual bool PlayEnding(bool fastForward);
    // Puts the puzzle into its solved arrangement; the base does nothing.
    virtual void Solve();
    // The hint button's skip: true lets the caller call Finish at once; false
    // means the game solves itself and its win test finishes it.
    virtual bool OnSkip();
    // The quest gives back a held item that belongs to this view
    // (CQuest::PushFromHand): true when the game has dealt with it itself,
    // which may mean keeping it in the hand; false lets the quest put it back
    // into the view as it does for any view. The base answers false.
    virtual bool TakeBackFromHand(CBaseEntity& item);

    // Shows the rules text "<view name>hint" on the one puzzle hint panel and
    // puts the HUD bar into puzzle mode.
    void ShowHint();
    void HideHint();

    // What the script function OnMiniFinish does for this game: PlayEnding
    // (true), unless the puzzle is done; when that answers false (or the
    // puzzle is done), Finish and then the script's "OnClose".
    void CompleteFinish();
    // The completion burst's end action. Burnt out: the game's ending
    // (PlayEnding(false)), else Finish. Cut short (the close-up closed):
    // the completion waits for the view's next opening, or for the next
    // Finish, whichever comes first.
    void OnBurstEnded(bool burntOut);

    // A new play instance of the sound of that name from the scene's assets
    // (else the shared ones); null for an empty name or without assets. A
    // name without a file gives a silent instance (the sound says so once).
    std::unique_ptr<TSoundInstance> NewSound(const std::string& name) const;
    // Stops the sound and plays it from the start, writing "sound <name>" into
    // the event log; nothing for an empty name (a null sound is only logged).
    static void RestartSound(TSoundInstance* sound, const std::string& name);

    // The win test's gate: not solved and no completion burst playing.
    bool CanFinish() const;
    // The one call a game's win test makes: Finish when won and CanFinish.
    // Answers what Finish answered, false when it was not called.
    bool FinishWhenWon(bool won);
    // The fast-forwarded ending of a game that animates its solution: Solve,
    // then PlayAtOnce.
    void SolveAtOnce(int steps = 10, float dt = 0.5f);
    // An ending played through at once: steps updates of dt seconds each.
    void PlayAtOnce(int steps = 10, float dt = 0.5f);

    // The completion burst of this view was recorded ("eff_done_" + name is
    // "true" in the current player's section; without a profile store, the
    // burst started during this run).
    bool IsFinishRecorded() const;
    // Records the completion burst for this view and writes the player's profile at once.
    void RecordFinish();
    // The win is decided: the game's last right move, or a skip. From here
    // on no frame may lose it, whatever ending the game plays before Finish:
    // "eff_done_" + name := "won" (unless the burst is already recorded) and
    // the player's profile is written at once, as the burst's record is. A
    // view built while it is "won" records it as a burst cut short at once,
    // before the game builds itself: it is built solved and completes when it
    // opens, once, as a view built during its burst does. The live view goes
    // on as it was: its ending, then the burst, then "OnReady".
    void DecideWin();
    // The win was decided, or the burst recorded (without a profile store,
    // during this run).
    bool IsWinDecided() const;
    // Solved: done, or the win decided (a view built from a save taken while
    // the puzzle played its ending or its burst completes when it opens, so
    // it is built in its solved arrangement, never shuffled anew).
    bool IsWon() const { return DoneFlag || IsWinDecided(); }
    // The skip road of the hint button: the win is decided, then OnSkip, and
    // Finish at once when OnSkip lets the caller finish.
    void Skip();

    bool IsInit() const { return InitFlag; }
    bool IsDone() const { return DoneFlag; }
    // The puzzle's own state; empty (no tag) unless Load met a "MINI" child.
    TXmlNode& GetMiniState() { return *MiniState; }

    // The profile key of the completion burst of a puzzle view, and its two
    // values: the burst started ("true", as older saves have it), the win
    // decided before its burst has started ("won").
    static std::string FinishKey(const std::string& viewName) { return "eff_done_" + viewName; }
    static constexpr const char* kFinishRecorded = "true";
    static constexpr const char* kWinDecided = "won";
    // The same record for a puzzle view of its own kind (the clock, the
    // vault), which completes itself without a burst: its win decided before
    // its ending has played, kept in the profile at once; and whether it was.
    static void DecideWinOf(const std::string& viewName);
    static bool IsWinDecidedOf(const std::string& viewName);

protected:
    // A piece of this view that the hand holds (and that is saved at all) is
    // written with the view: a game whose pieces travel through the hand
    // would otherwise lose the piece from a save made while it is held.
    void SaveHeldPiece(TXmlNode& element);
    // The ending moves this piece, whose place is saved with the view: until
    // the puzzle is done, the view is saved with the piece where it stands
    // now, where the ending starts it. A view built from a save taken while
    // the ending plays then plays it once, from its start (a second call for
    // the piece keeps the first place).
    void HoldForEnding(CBaseEntity& piece);

    std::unique_ptr<TXmlNode> MiniState;
    bool InitFlag = false;
    bool DoneFlag = false;

private:
    // The value of the key of a view in the current player's section ("" without a store).
    static std::string FinishValue(const std::string& viewName);
    std::string FinishValue() const { return FinishValue(GetName()); }
    // Writes the value of the key of a view and the player's profile at once.
    static void StoreFinishValue(const std::string& viewName, const char* value);

    // Where the completion that follows this view's burst stands: not yet
    // due, due since the burst was cut short, or handed to the game.
    enum class EAfterBurst { Waiting, CutShort, Handed };
    EAfterBurst afterBurst = EAfterBurst::Waiting;
    // Without a profile store the records live here, for this run only.
    bool finishRecordedHere = false;
    bool winDecidedHere = false;
    // The pieces the ending moves and where it started them (HoldForEnding).
    std::vector<std::pair<TSafePointer<CBaseEntity*>, TVec2>> endingStarts;
};

// The puzzle mode of the HUD bar (the small flask with the skip button) while
// a puzzle is open; also written into the event log.
void SetHudMiniGameMode(bool on);

// What the scene's script functions InitMiniGame(view) and OnMiniFinish(view)
// do: nothing in probe mode; for the loaded view of that name when it is a
// puzzle, CMiniGame::Init and CMiniGame::CompleteFinish.
void InitMiniGameView(IQuest& quest, const std::string& view);
void FinishMiniGameView(IQuest& quest, const std::string& view);

