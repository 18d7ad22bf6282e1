#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/data/TXmlNode.h"
#include "engine/util/Time.h"
#include "minigames/CMiniMachineView.h"
#include "minigames/CMiniMicroscopeView.h"
#include "minigames/CMiniMorzeView.h"
#include "minigames/CMiniPedestalView.h"
#include "quest/ViewFactoryTable.h"
#include "scene/entities/CBrickGameEntity.h"
#include "scene/entities/CVisual.h"
#include "tests/minigames/DemoPuzzleRig.h"
#include "tests/views/ViewLook.h"
#include "views/CBrickGameView.h"
#include "views/effects/CMiniFinish.h"

// Any piece of a puzzle can leave its view while the puzzle is open: a
// script's DeleteObj (also one meant for an inventory item of the same id),
// a PickObj, the hand. The puzzle passes the piece over from then on, and a
// view built again from a save taken after the piece left knows it as gone.

namespace {

// A press at the point, a frame, the release at the point, a frame.
void PressAndRelease(CView& view, const TPoint& at)
{
    view.OnMouseMove(at.x, at.y);
    view.OnMouseDown(at.x, at.y);
    view.Update(0.05f);
    view.OnMouseUp(at.x, at.y);
    view.Update(0.05f);
}

// The microscope's play: round after round every bacterium that a click can
// catch is clicked where it swims, until the collectors have had time to fill.
void CatchBacteria(CView& view)
{
    for (int round = 0; round < 6; ++round) {
        std::vector<TSafePointer<CMiniMicroscopeBacteriaEntity*>> spawners;
        for (const auto& entity : view.GetEntities())
            if (auto* spawner = SafeCast<CMiniMicroscopeBacteriaEntity>(entity.get()); spawner && spawner->collect)
                spawners.emplace_back(spawner);
        for (const auto& spawner : spawners)
            for (size_t i = 0; spawner.GetRaw() && i < spawner->bacteria.size(); ++i)
                if (const SMicroscopeBacterium& b = *spawner->bacteria[i]; b.state == 0)
                    PressAndRelease(view, TPoint(static_cast<int>(b.position.x), static_cast<int>(b.position.y)));
        for (int frame = 0; frame < 15; ++frame)
            view.Update(0.1f);
    }
}

// The demo game's brick puzzle put together by what the player sees: every
// brick that stands is swapped into its own slot.
void PutBricksTogether(CView& view)
{
    auto* game = SafeCast<CBrickGameView>(&view);
    for (int pass = 0; game && pass < 6; ++pass)
        for (const auto& [slot, first] : game->GetSlots()) {
            const auto standing = game->GetSlots();
            const auto there = standing.find(slot);
            if (there == standing.end() || there->second->GetId() == slot)
                continue;
            for (CBrickGameEntity* own : game->GetBricks())
                if (own->GetId() == slot) {
                    PressAndRelease(view, own->GetPos());
                    PressAndRelease(view, there->second->GetPos());
                }
        }
}

// The demo game's balance played: the tube onto the right pan, the weights of
// 1 and 2 onto the left one (a pan is pressed on its plate, 130 under the
// point it hangs from), each while both stand in the view.
void PutWeightsOnPans(CView& view)
{
    const std::pair<const char*, const char*> drops[] = {{"prob", "chasha2"}, {"w1", "chasha1"}, {"w2", "chasha1"}};
    for (const auto& [weight, pan] : drops) {
        CBaseEntity* piece = view.FindEntity(weight);
        CBaseEntity* plate = view.FindEntity(pan);
        if (!piece || !plate || !piece->GetVisual() || !plate->GetVisual())
            continue;
        PressAndRelease(view, piece->GetVisual()->GetPos());
        const TPoint hangs = plate->GetVisual()->GetPos();
        PressAndRelease(view, TPoint(hangs.x, hangs.y + 130));
    }
}

// A puzzle of the gallery (slot and view share the name), the files its
// pieces load besides its pictures, whether its pieces are also taken away
// by PickObj (the player takes them into the hand, or a script may take
// them), and the moves of its play besides a press on every piece (none: the
// presses are its play). A view of the demo game that is no gallery puzzle
// names its description file, its tag and its picture folder, and an edit of
// its definition.
struct SLeavingRow {
    const char* slot;
    std::vector<const char*> files;
    bool hand;
    void (*play)(CView& view) = nullptr;
    const char* file = nullptr;
    const char* tag = nullptr;
    const char* folder = nullptr;
    std::pair<const char*, const char*> edit = {};
};

const SLeavingRow kLeavingRows[] = {
    {"bath", {}, false},
    {"clock", {}, false},
    {"cogwheels", {}, false},
    {"doorbox", {}, false},
    {"elamps", {}, false},
    {"fish", {}, false},
    {"flowerclock", {}, false},
    {"flowervines", {}, false},
    {"foodchain", {}, false},
    {"gems", {}, false},
    {"gongs", {"effects/madgong1.xml", "effects/madgong2.xml"}, false},
    {"knights", {}, false},
    {"letters", {}, false},
    {"lock", {}, false},
    {"machine", {}, false},
    {"microscope", {}, false, CatchBacteria},
    {"morse", {}, false},
    {"mushrooms", {}, true},
    {"owlvines", {}, false},
    {"pedestal", {"effects/pedestal_stone.xml", "effects/pedestal_sky.xml"}, false},
    {"piano", {}, false},
    {"portrait", {}, false},
    {"radio", {}, false},
    {"rotator", {}, false},
    {"sprouts", {"effects/rostki_sprout.xml"}, false},
    {"spyglass", {}, false},
    {"towers", {}, true},
    {"vault", {}, false},
    // The puzzle views of views/ and the lift, on the demo game's data (the
    // lift's save button calls a global of the scene runner's only). The
    // frogs' scripts find a frog wherever it is, so a frog a script took
    // away would still count as home: only its deletion is played.
    {"bricks", {}, true, PutBricksTogether, "quests/quest_start/start.xml", "BRICKGAMEVIEW", "quests/quest_start/bricks/"},
    {"weight", {"effects/hog_fly.xml"}, true, PutWeightsOnPans, "quests/quest_start/start.xml", "WEIGHTER",
     "quests/quest_start/weight/"},
    {"frogs", {}, false, nullptr, "demo/puzzles/frogs.xml", "FROGS", "demo/puzzles/frogs/"},
    {"lift", {}, true, nullptr, "demo/animated/lift.xml", "LIFT", "demo/animated/lift/", {"ReloadView() ", ""}},
};

// Frames of the view and of the scene around it (flights, the hand).
void RunFrames(TDemoPuzzleRig& rig, CView& view, int frames)
{
    for (int frame = 0; frame < frames; ++frame) {
        view.Update(0.1f);
        rig.quest->Update(0.1f);
    }
}

// The view started and opened as the current view.
CView* OpenPuzzle(TDemoPuzzleRig& rig, CView* view)
{
    if (!view)
        return nullptr;
    rig.quest->SetCurrentView(view);
    if (auto* game = SafeCast<CMiniGame>(view))
        game->Init();
    else
        view->SetValue("is_init", "true");
    view->OnOpen();
    RunFrames(rig, *view, 5);
    return view;
}

// The piece of the view that the hand holds, null when none.
CBaseEntity* HeldPiece(TDemoPuzzleRig& rig, CView& view)
{
    CBaseEntity* held = rig.quest->GetHandItem();
    return held && held->GetOwner() == &view ? held : nullptr;
}

// The view closed, taken off the scene and deleted, as a switch of views
// does (a piece in the hand goes back first, or with its view): a view built
// after it is the only one of its name.
void Close(TDemoPuzzleRig& rig, CView* view)
{
    rig.quest->PushFromHand();
    if (HeldPiece(rig, *view))
        rig.quest->ClearHand().reset();
    view->OnClose();
    rig.quest->SetCurrentView(nullptr);
    rig.quest->RemoveChild(view);
    delete view;
}

using SPieces = std::vector<std::pair<std::string, TPoint>>;

// The ids of the view's entities and where each stands.
SPieces Pieces(CView& view)
{
    SPieces pieces;
    std::set<std::string> seen;
    for (const auto& entity : view.GetEntities()) {
        CVisual* visual = entity->GetVisual();
        if (!entity->GetId().empty() && visual && seen.insert(entity->GetId()).second)
            pieces.emplace_back(entity->GetId(), visual->GetPos());
    }
    return pieces;
}

// The ids of the pieces standing in the view.
std::set<std::string> Ids(CView& view)
{
    std::set<std::string> ids;
    for (const auto& [id, at] : Pieces(view))
        ids.insert(id);
    return ids;
}

// Done, finishing, or won with an ending still to play (the brick wall falls
// after its burst).
bool Solved(CView& view)
{
    auto* game = SafeCast<CMiniGame>(&view);
    return (game ? game->IsDone() || game->IsWinDecided() : view.GetValue("is_done") == "true") || CurrentMiniFinish;
}

// Three presses where the piece stood, then frames: whether the view finished.
bool PressWhereItStood(TDemoPuzzleRig& rig, CView& view, const SPieces& pieces, const std::string& id)
{
    for (const auto& [other, at] : pieces)
        if (other == id)
            for (int click = 0; click < 3; ++click)
                PressAndRelease(view, at);
    RunFrames(rig, view, 20);
    return Solved(view);
}

// The row's play: a press on every piece where it stood, the row's own
// moves, then frames: whether the view finished.
bool Play(const SLeavingRow& row, TDemoPuzzleRig& rig, CView& view, const SPieces& pieces)
{
    for (const auto& [other, at] : pieces)
        PressAndRelease(view, at);
    if (row.play)
        row.play(view);
    RunFrames(rig, view, 20);
    return Solved(view);
}

// The piece leaves the open puzzle (deleted by the script, or taken into the
// hand); frames run and clicks land where it stood and on every other piece:
// the puzzle neither finishes nor breaks. Its save makes it again, and the
// view built from that save knows the piece as gone: the same clicks finish
// it only when they finished the view the piece left.
void LeaveAndPlay(const SLeavingRow& row, TDemoPuzzleRig& rig, const std::string& id, bool pick)
{
    CView* view = OpenPuzzle(rig, rig.Make<CView>());
    ASSERT_NE(view, nullptr);
    const SPieces pieces = Pieces(*view);
    const bool solvedBefore = Solved(*view);
    if (pick)
        rig.quest->PickObj(id, "", "");
    else
        rig.quest->DeleteObj(id);
    RunFrames(rig, *view, 10);
    EXPECT_EQ(PressWhereItStood(rig, *view, pieces, id), solvedBefore) << "solved without " << id;
    const bool played = Play(row, rig, *view, pieces);
    // As the scene saves: a piece in the hand goes back first (or is saved with its view).
    rig.quest->PushFromHand();
    std::set<std::string> standing = Ids(*view);
    if (CBaseEntity* held = HeldPiece(rig, *view))
        standing.insert(held->GetId());
    TXmlNode saved(view->GetKind());
    view->Save(saved);
    saved.Flush();
    saved.RestartChildren();
    Close(rig, view);
    testing::internal::CaptureStderr();
    CView* again = OpenPuzzle(rig, rig.quest->CreateView(saved));
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_NE(again, nullptr) << "no view from the save without " << id;
    // The view's own save holds no record it cannot read.
    EXPECT_EQ(said.find("names no piece"), std::string::npos) << said;
    // Every piece that stood is made again, and the piece that left stays
    // gone (pieces the puzzle itself took away, a pair found, come back).
    const std::set<std::string> built = Ids(*again);
    EXPECT_TRUE(std::includes(built.begin(), built.end(), standing.begin(), standing.end()))
        << "the view built again lost a piece besides " << id;
    EXPECT_TRUE(standing.count(id) || !built.count(id)) << id << " is back in the view built again";
    PressWhereItStood(rig, *again, pieces, id);
    const bool againPlayed = Play(row, rig, *again, pieces);
    // A view saved finished is built finished; one saved unfinished is not
    // finished by the play that could not finish it.
    EXPECT_TRUE(played || !againPlayed) << "the view built again finished without " << id;
    Close(rig, again);
}

// The row's puzzle on its demo data, its definition edited as the row says.
std::unique_ptr<TDemoPuzzleRig> RowRig(const SLeavingRow& row)
{
    auto rig = row.file ? std::make_unique<TDemoPuzzleRig>(row.file, row.tag, row.slot, row.folder)
                        : std::make_unique<TDemoPuzzleRig>(row.slot, row.slot, std::initializer_list<const char*>{});
    if (row.edit.first)
        rig->definition = rig->Edited(row.edit.first, row.edit.second);
    for (const char* file : row.files)
        rig->CopyAsset(file);
    return rig;
}

// The ids of the pieces the view is built with (none without a view).
std::vector<std::string> PieceIds(TDemoPuzzleRig& rig)
{
    std::vector<std::string> ids;
    if (std::unique_ptr<CView> view{rig.Make<CView>()})
        for (const auto& [id, at] : Pieces(*view))
            ids.push_back(id);
    return ids;
}

// The view a puzzle's "OnReady" reports its completion to and the function
// it runs there (the gallery's rosettes, the hall's end check): the first
// RunGlobalView('<view>', '<function>') of its "OnReady"; empty when none.
std::pair<std::string, std::string> ReportedTo(const std::string& definition)
{
    const size_t ready = definition.find("function OnReady(");
    if (ready == std::string::npos)
        return {};
    const size_t call = definition.find("RunGlobalView('", ready);
    if (call == std::string::npos || call > definition.find("function ", ready + 1))
        return {};
    const size_t view = call + 15, comma = definition.find("', '", view);
    const size_t end = definition.find('\'', comma + 4);
    return {definition.substr(view, comma - view), definition.substr(comma + 4, end - comma - 4)};
}

// That view, whose function adds a mark to its value "marks" each time it
// runs while the puzzle is done: one mark is one completion reported.
CView* MakeReportView(TDemoPuzzleRig& rig, const std::pair<std::string, std::string>& report)
{
    const auto& [view, function] = report;
    return rig.Make<CView>("<VIEW name=\"" + view + "\"><SCRIPT><![CDATA[function " + function +
                           "()\n  if GetViewValue('" + rig.view + "', 'is_done') == 'true' then\n" +
                           "    SetViewValue('" + view + "', 'marks', GetViewValue('" + view + "', 'marks') .. '+')\n" +
                           "  end\n  return 'true'\nend]]></SCRIPT></VIEW>");
}

// How often the HUD flask has been emptied for a hint.
int FlaskEmptied(const TDemoPuzzleRig& rig)
{
    return static_cast<int>(std::count_if(rig.log.begin(), rig.log.end(), [](const std::string& line) {
        return line.rfind("hud flask empties", 0) == 0;
    }));
}

// When a piece leaves a puzzle that is skipped: a second before the skip, in
// the frame of the skip just before it, or in that frame just after it.
enum class ELeaves { Before, JustBefore, JustAfter };

// The piece leaves the open puzzle when the row says. The one press of the
// hint button skips it, leaves the flask as it was (a skip is no hint) and
// finishes the puzzle: done, "OnReady" once, its completion reported once.
// The same when the view is saved in the frame of the skip and built again
// from that save.
void LeaveAndSkip(TDemoPuzzleRig& rig, CView* report, const std::string& id, bool pick, ELeaves when, bool rebuild)
{
    auto* game = SafeCast<CMiniGame>(OpenPuzzle(rig, rig.Make<CView>()));
    ASSERT_NE(game, nullptr);
    if (report)
        report->SetValue("marks", "");
    const std::string name = game->GetName();
    const int skips = rig.Count("hint skip the puzzle " + name);
    const int readies = rig.Count("hook OnReady " + name + " -> true");
    const int emptied = FlaskEmptied(rig);
    const auto leave = [&] { pick ? rig.quest->PickObj(id, "", "") : rig.quest->DeleteObj(id); };
    if (when != ELeaves::JustAfter)
        leave();
    if (when == ELeaves::Before)
        RunFrames(rig, *game, 10);
    // What the hint button does with the flask full.
    rig.quest->ShowHint();
    EXPECT_EQ(rig.Count("hint skip the puzzle " + name) - skips, 1) << "the hint did not skip";
    if (when == ELeaves::JustAfter)
        leave();
    if (rebuild) {
        rig.quest->PushFromHand();
        TXmlNode saved(game->GetKind());
        game->Save(saved);
        saved.Flush();
        saved.RestartChildren();
        Close(rig, game);
        game = SafeCast<CMiniGame>(OpenPuzzle(rig, rig.quest->CreateView(saved)));
        ASSERT_NE(game, nullptr) << "no view from the save";
    }
    for (int frame = 0; frame < 200 && !game->IsDone(); ++frame)
        RunFrames(rig, *game, 1);
    EXPECT_TRUE(game->IsDone()) << "the skip did not finish";
    EXPECT_EQ(FlaskEmptied(rig), emptied) << "the skip emptied the flask";
    if (rig.definition.find("function OnReady(") != std::string::npos) {
        EXPECT_EQ(rig.Count("hook OnReady " + name + " -> true") - readies, 1);
    }
    if (report) {
        EXPECT_EQ(report->GetValue("marks"), "+") << "the completion was not reported once";
    }
    Close(rig, game);
}

} // namespace

// The clock stands still at a second of the test's choosing: the puzzles that
// shuffle "with the time" shuffle the same way at every run.
class PuzzlePieceLeaves : public testing::TestWithParam<SLeavingRow> {
protected:
    void StopClockAt(int second) { SetTimeSourceForTest([second] { return second * 1000; }); }
    void TearDown() override { SetTimeSourceForTest(nullptr); }
    // A view the play finished before does not start finished.
    static void ForgetFinish(const std::string& view)
    {
        TProfileStore* store = ProfileStore();
        store->SetString(CMiniGame::FinishKey(view), "", store->GetCurrentUser());
    }
};

// The same table, skipped: a suite of its own.
class PuzzlePieceSkips : public PuzzlePieceLeaves {};

// Every piece of the puzzle, one at a time, deleted by a script (and taken
// into the hand where the player takes pieces): the puzzle plays on without
// it, finishes only when solved, still saves, and the view built from that
// save does not finish where the view the piece left could not.
TEST_P(PuzzlePieceLeaves, EachPieceLeavesWithoutHarm)
{
    const SLeavingRow& row = GetParam();
    const std::unique_ptr<TDemoPuzzleRig> rig = RowRig(row);
    ASSERT_FALSE(rig->definition.empty());
    const std::vector<std::string> ids = PieceIds(*rig);
    EXPECT_FALSE(ids.empty());
    for (size_t n = 0; n < ids.size(); ++n)
        for (bool pick : {false, true}) {
            if (pick && !row.hand)
                continue;
            SCOPED_TRACE((pick ? "picks " : "deletes ") + ids[n]);
            StopClockAt(static_cast<int>(n));
            ForgetFinish(row.slot);
            LeaveAndPlay(row, *rig, ids[n], pick);
            if (HasFatalFailure())
                return;
        }
}

// Every piece of a puzzle that has a skip, one at a time, deleted by a script
// (and taken into the hand where the player takes pieces) a second before the
// skip or in its frame, before or after it: the skip finishes the puzzle,
// live and in the view built from a save taken in the frame of the skip
// (LeaveAndSkip).
TEST_P(PuzzlePieceSkips, ASkipFinishesWhateverPieceLeft)
{
    const SLeavingRow& row = GetParam();
    const std::unique_ptr<TDemoPuzzleRig> rig = RowRig(row);
    ASSERT_FALSE(rig->definition.empty());
    // The clock, the vault and the lift have no skip.
    if (std::unique_ptr<CView> view{rig->Make<CView>()}; !SafeCast<CMiniGame>(view.get()))
        return;
    const std::vector<std::string> ids = PieceIds(*rig);
    EXPECT_FALSE(ids.empty());
    const auto report = ReportedTo(rig->definition);
    const std::unique_ptr<CView> reportView(report.first.empty() ? nullptr : MakeReportView(*rig, report));
    for (size_t n = 0; n < ids.size(); ++n)
        for (bool pick : {false, true})
            for (ELeaves when : {ELeaves::Before, ELeaves::JustBefore, ELeaves::JustAfter})
                for (bool rebuild : {false, true}) {
                    if (pick && !row.hand)
                        continue;
                    const char* const whens[] = {" a second before the skip", " just before the skip",
                                                 " just after the skip"};
                    SCOPED_TRACE(std::string(pick ? "picks " : "deletes ") + ids[n] + whens[static_cast<int>(when)] +
                                 (rebuild ? ", saved in its frame and built again" : ""));
                    StopClockAt(static_cast<int>(n));
                    ForgetFinish(row.slot);
                    LeaveAndSkip(*rig, reportView.get(), ids[n], pick, when, rebuild);
                    if (HasFatalFailure())
                        return;
                }
}

INSTANTIATE_TEST_SUITE_P(DemoPuzzles, PuzzlePieceLeaves, testing::ValuesIn(kLeavingRows),
                         [](const testing::TestParamInfo<SLeavingRow>& info) { return std::string(info.param.slot); });
INSTANTIATE_TEST_SUITE_P(DemoPuzzles, PuzzlePieceSkips, testing::ValuesIn(kLeavingRows),
                         [](const testing::TestParamInfo<SLeavingRow>& info) { return std::string(info.param.slot); });

// An ending never waits for ever on a piece that a script took away.

namespace {

// Frames of 0.05 s for that long.
void RunFor(CView& view, float seconds)
{
    for (float t = 0; t < seconds - 1e-4f; t += 0.05f)
        view.Update(0.05f);
}

// The puzzle started its burst, and once the burst has played it is done.
void ExpectFinishes(TDemoPuzzleRig& rig, CMiniGame& game)
{
    ASSERT_NE(CurrentMiniFinish, nullptr) << game.GetName() << " does not finish";
    rig.RunBurst(game);
    EXPECT_TRUE(game.IsDone()) << game.GetName();
}

// Signs keyed on the Morse key: "*" a dot, "-" a dash.
void Key(CMiniMorzeView& view, const std::string& signs)
{
    for (char sign : signs)
        sign == '*' ? view.OnDot() : view.OnDash();
}

} // namespace

// The typewriter's carriage carries its ending (return, feed, sweep). Taken
// away while the ending plays, after the win was decided, the ending goes on
// without it: the whole text shows and the puzzle finishes. Taken away while
// typing, nothing more can be typed, and a skip finishes at once.
TEST(PuzzlePieceEndings, TheMachinesEndingGoesOnWithoutItsCarriage)
{
    {
        TDemoPuzzleRig rig("machine", "machine");
        auto* view = rig.Make<CMiniMachineView>();
        ASSERT_NE(view, nullptr);
        view->Init();
        RunFor(*view, 0.6f);
        EXPECT_FALSE(view->OnSkip());
        RunFor(*view, 1.0f);
        ASSERT_GE(view->GetEndingStep(), 2);
        rig.quest->DeleteObj("carriage");
        RunFor(*view, 0.1f);
        EXPECT_EQ(view->GetPrinter(), nullptr);
        ExpectFinishes(rig, *view);
        if (CMiniMachineExtTextEntity* text = view->GetTextEntity()) {
            EXPECT_FLOAT_EQ(text->progress, 1);
        }
    }
    {
        TDemoPuzzleRig rig("machine", "machine");
        auto* view = rig.Make<CMiniMachineView>();
        ASSERT_NE(view, nullptr);
        view->Init();
        RunFor(*view, 0.6f);
        rig.quest->DeleteObj("carriage");
        RunFor(*view, 0.1f);
        EXPECT_FALSE(view->CheckLetter("S"));
        ASSERT_TRUE(view->OnSkip());
        view->Finish();
        ExpectFinishes(rig, *view);
    }
}

// The pedestal's data reports its completion from the stone "kamen_on" when
// it has played "done". Without the stone in the view nothing can: a win by
// play or a skip finishes the ring itself, whether the stone left before the
// win or while it played.
TEST(PuzzlePieceEndings, ThePedestalFinishesItselfWithoutItsStone)
{
    for (bool beforeTheWin : {true, false}) {
        SCOPED_TRACE(beforeTheWin ? "the stone left before the win" : "the stone left while it played");
        TDemoPuzzleRig rig("pedestal", "pedestal", {"effects/pedestal_stone.xml", "effects/pedestal_sky.xml"});
        auto* view = rig.Make<CMiniPedestalView>(rig.Edited("randomize=\"3\"", "randomize=\"0\""));
        ASSERT_NE(view, nullptr);
        view->Init();
        RunFor(*view, 0.1f);
        if (beforeTheWin) {
            rig.quest->DeleteObj("kamen_on");
            RunFor(*view, 0.1f);
            // gem1 swaps its neighbours and back: the ring is solved by play.
            for (int move = 0; move < 2; ++move) {
                CPedestalGemEntity* gem = view->FindGem("gem1");
                ASSERT_NE(gem, nullptr);
                view->StartMove(*gem);
                RunFor(*view, 1.1f);
            }
        } else {
            EXPECT_FALSE(view->OnSkip());
            RunFor(*view, 0.05f);
            ASSERT_EQ(CurrentMiniFinish, nullptr) << "finished with its stone in the view";
            rig.quest->DeleteObj("kamen_on");
            RunFor(*view, 0.1f);
        }
        ExpectFinishes(rig, *view);
    }
}

// A Morse letter keyed and then taken away keeps its keying: a wrong press
// starts its line again at the next letter that stands, and the message can
// be finished. A letter taken away before it was keyed stops the keying
// there: a press starts the line again, and the message never finishes
// without it (a skip does).
TEST(PuzzlePieceEndings, MorseKeyingGoesOnPastALetterThatLeftOnceKeyed)
{
    {
        TDemoPuzzleRig rig("morse", "morse");
        auto* view = rig.Make<CMiniMorzeView>();
        ASSERT_NE(view, nullptr);
        view->Init();
        Key(*view, "-");
        rig.quest->DeleteObj("l1_t");
        view->Update(0.05f);
        Key(*view, "-");
        EXPECT_EQ(view->GetCurrent(), view->FindLetter("l1_e"));
        Key(*view, "*");
        Key(*view, "*-");
        Key(*view, "-*");
        Key(*view, "---");
        Key(*view, "*--");
        ExpectFinishes(rig, *view);
    }
    {
        TDemoPuzzleRig rig("morse", "morse");
        auto* view = rig.Make<CMiniMorzeView>();
        ASSERT_NE(view, nullptr);
        view->Init();
        rig.quest->DeleteObj("l2_o");
        view->Update(0.05f);
        Key(*view, "-");
        Key(*view, "*");
        Key(*view, "*-");
        Key(*view, "-*");
        EXPECT_EQ(view->GetCurrent(), nullptr);
        Key(*view, "*");
        EXPECT_EQ(view->GetCurrent(), view->FindLetter("l2_n"));
        Key(*view, "-*---*--");
        EXPECT_EQ(CurrentMiniFinish, nullptr);
        EXPECT_FALSE(view->IsDone());
    }
}

// Records of pieces that left, as a hand may edit a save or as a save older
// than its content holds them: a record naming no piece of the view, or an
// entity the view's own loader makes, is said once on standard error at the
// first build and dropped (the view's next save holds it no more); a piece is
// made and leaves once, however often it is named; a record holding a copy of
// a standing piece under a new id makes nothing. Each edited definition is
// built, and built again from its save, looking as the definition it stands
// for does.

namespace {

struct SLeftRecordRow {
    const char* name;
    // What replaces the first vine's element in the edited and in the expected
    // definition: "@" stands for that element, "*" for a record of it.
    std::string edited, expected;
    // The end of the line said on standard error at the first build, none when empty.
    std::string said;
};

// What every line about a record says.
const char* const kRecordLine = "a record of a piece that left ";

std::string Repeated(const std::string& text, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

// The view built from a text and the view built from its save: how each
// looks, what each build said on standard error, and the records of pieces
// that left the second one's save holds.
struct SBuilds {
    std::vector<SViewLook> looks;
    std::vector<std::string> said;
    std::set<std::string> left;
};

SBuilds BuildTwice(TDemoPuzzleRig& rig, const std::string& text)
{
    SBuilds builds;
    testing::internal::CaptureStderr();
    CView* view = rig.Make<CView>(text);
    builds.said.push_back(testing::internal::GetCapturedStderr());
    if (!view)
        return builds;
    builds.looks.push_back(LookOf(*view, *rig.render.device));
    TXmlNode saved(view->GetKind());
    view->Save(saved);
    saved.Flush();
    delete view;
    saved.RestartChildren();
    testing::internal::CaptureStderr();
    CView* again = rig.quest->CreateView(saved);
    builds.said.push_back(testing::internal::GetCapturedStderr());
    if (!again)
        return builds;
    builds.looks.push_back(LookOf(*again, *rig.render.device));
    TXmlNode resaved(again->GetKind());
    again->Save(resaved);
    resaved.Flush();
    delete again;
    resaved.RestartChildren();
    TXmlNode* child = nullptr;
    while (resaved.NextChild(&child))
        if (child->IsName("LEFT"))
            builds.left.insert(child->GetAttribute("id"));
    return builds;
}

// Each line is said once at the first build, and nothing about a record
// at the second.
void ExpectSaidOnce(const SBuilds& builds, const std::vector<std::string>& lines)
{
    ASSERT_EQ(builds.said.size(), 2u);
    for (const std::string& line : lines)
        EXPECT_NE(builds.said[0].find(line), std::string::npos) << "not said: " << line << "\n" << builds.said[0];
    // Once each, and nothing else about a record.
    size_t lineCount = 0;
    for (size_t at = builds.said[0].find(kRecordLine); at != std::string::npos;
         at = builds.said[0].find(kRecordLine, at + 1))
        ++lineCount;
    EXPECT_EQ(lineCount, lines.size()) << builds.said[0];
    EXPECT_EQ(builds.said[1].find(kRecordLine), std::string::npos) << "said again at the second build:\n"
                                                                   << builds.said[1];
}

} // namespace

TEST(PuzzleLeftRecords, ARecordNamesAPieceOnceOrIsDropped)
{
    TDemoPuzzleRig rig("flowervines", "flowervines");
    const size_t from = rig.definition.find("<LIANCOMPLEX id=\"vine_a\">");
    const size_t to = rig.definition.find("</LIANCOMPLEX>", from) + std::string("</LIANCOMPLEX>").size();
    ASSERT_NE(from, std::string::npos);
    const std::string vine = rig.definition.substr(from, to - from);
    const std::string record = "<LEFT id=\"vine_a\">" + vine + "</LEFT>";
    // A copy of the standing vine under a new id: on no layer, on the vine's,
    // and on a layer of its own but with the vine's buds.
    const auto renamed = [&](const std::string& attributes) {
        std::string copy = vine;
        copy.replace(copy.find("id=\"vine_a\""), 11, "id=\"vine_q\"" + attributes);
        return "<LEFT id=\"vine_q\">" + copy + "</LEFT>";
    };
    const std::string loaders = "<ENTITY id=\"leaf\" defModel=\"bloom_c3\" pick=\"false\"/>";
    const std::string noPiece = "names no piece of the view: \"vine_q\"";
    const SLeftRecordRow rows[] = {
        {"no such piece", "@" + Repeated("<LEFT id=\"vine_q\"/>", 3), "@", noPiece},
        {"copies", Repeated("*", 40), "*", ""},
        {"a copy beside its piece", "@*", "*", ""},
        {"a copy of a piece beside it", "*@", "*", ""},
        {"nested", "<LEFT id=\"vine_a\">*</LEFT>", "", "names no piece of the view: \"vine_a\""},
        {"mismatched", "<LEFT id=\"vine_q\">" + vine + "</LEFT>", "", noPiece},
        {"a renamed copy", "@" + renamed(""), "@", noPiece},
        {"a renamed copy on its piece's layer", "@" + renamed(" defModel=\"vine_a\""), "@", noPiece},
        {"a renamed copy with its piece's buds, before its piece", renamed(" defModel=\"bloom_c3\"") + "@", "@",
         noPiece},
        {"an entity of the loader", loaders + "@<LEFT id=\"leaf\"/>", loaders + "@",
         "names an entity the view's loader makes, no piece: \"leaf\""},
    };
    const auto definition = [&](const std::string& replacement) {
        std::string part;
        for (char c : replacement)
            part += c == '@' ? vine : c == '*' ? record : std::string(1, c);
        return rig.definition.substr(0, from) + part + rig.definition.substr(to);
    };
    for (const SLeftRecordRow& row : rows) {
        SCOPED_TRACE(row.name);
        const SBuilds seen = BuildTwice(rig, definition(row.edited));
        const SBuilds expected = BuildTwice(rig, definition(row.expected));
        ASSERT_EQ(seen.looks.size(), 2u);
        ASSERT_EQ(expected.looks.size(), 2u);
        for (size_t build = 0; build < seen.looks.size(); ++build) {
            EXPECT_EQ(seen.looks[build].entities.size(), expected.looks[build].entities.size()) << "build " << build;
            EXPECT_EQ(LookDifference(seen.looks[build], expected.looks[build]), "") << "build " << build;
        }
        EXPECT_EQ(seen.left, expected.left);
        ExpectSaidOnce(seen, row.said.empty() ? std::vector<std::string>() : std::vector<std::string>{row.said});
    }
}

// Both shapes in every puzzle whose view keeps records: a record holding a
// copy of the puzzle's first piece under a new id, and one naming the first
// entity of its view's own loader (an "ENTITY" child). Each is said once at
// the first build and dropped: both builds hold the entities the definition
// alone gives, and no save carries the records on.
class PuzzleLeftRecordShapes : public PuzzlePieceLeaves {};

TEST_P(PuzzleLeftRecordShapes, ARenamedCopyAndALoadersEntityAreSaidOnceAndDropped)
{
    const SLeavingRow& row = GetParam();
    const std::unique_ptr<TDemoPuzzleRig> rig = RowRig(row);
    ASSERT_FALSE(rig->definition.empty());
    TXmlNode root("file");
    ParseXml(rig->definition, root);
    TXmlNode* element = nullptr;
    ASSERT_TRUE(root.NextChild(&element));
    // The views whose pieces are not settled read no records.
    if (const SViewMaker* maker = FindViewMaker(element->GetName()); !maker || !maker->pieces)
        return;
    const std::vector<std::string> pieces = PieceIds(*rig);
    std::string tag, piece, loaders;
    TXmlNode* child = nullptr;
    while (element->NextChild(&child)) {
        const std::string id = child->GetAttribute("id");
        if (child->IsName("ENTITY") && loaders.empty())
            loaders = id;
        else if (!child->IsName("ENTITY") && piece.empty() &&
                 std::find(pieces.begin(), pieces.end(), id) != pieces.end())
            tag = child->GetName(), piece = id;
    }
    std::string records;
    std::vector<std::string> lines;
    if (!piece.empty()) {
        const std::string& text = rig->definition;
        const std::string open = "<" + tag + " id=\"" + piece + "\"";
        const size_t from = text.find(open);
        ASSERT_NE(from, std::string::npos) << open;
        const size_t head = text.find('>', from);
        const size_t to = text[head - 1] == '/' ? head + 1 : text.find("</" + tag + ">", head) + tag.size() + 3;
        const std::string renamed = piece + "_renamed";
        records += "<LEFT id=\"" + renamed + "\"><" + tag + " id=\"" + renamed + "\"" +
                   text.substr(from + open.size(), to - from - open.size()) + "</LEFT>";
        lines.push_back("names no piece of the view: \"" + renamed + "\"");
    }
    if (!loaders.empty()) {
        records += "<LEFT id=\"" + loaders + "\"/>";
        lines.push_back("names an entity the view's loader makes, no piece: \"" + loaders + "\"");
    }
    // The fish makes every entity in code: neither shape is there.
    if (records.empty())
        return;
    const size_t close = rig->definition.rfind("</");
    const SBuilds seen = BuildTwice(*rig, rig->definition.substr(0, close) + records + rig->definition.substr(close));
    const SBuilds plain = BuildTwice(*rig, rig->definition);
    ASSERT_EQ(seen.looks.size(), 2u);
    ASSERT_EQ(plain.looks.size(), 2u);
    for (size_t build = 0; build < seen.looks.size(); ++build) {
        std::vector<std::string> held, given;
        for (const SViewLook::SPart& part : seen.looks[build].entities)
            held.push_back(part.id);
        for (const SViewLook::SPart& part : plain.looks[build].entities)
            given.push_back(part.id);
        std::sort(held.begin(), held.end());
        std::sort(given.begin(), given.end());
        EXPECT_EQ(held, given) << "build " << build;
    }
    EXPECT_EQ(seen.left, plain.left);
    ExpectSaidOnce(seen, lines);
}

INSTANTIATE_TEST_SUITE_P(DemoPuzzles, PuzzleLeftRecordShapes, testing::ValuesIn(kLeavingRows),
                         [](const testing::TestParamInfo<SLeavingRow>& info) { return std::string(info.param.slot); });
