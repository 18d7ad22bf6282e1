#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/TProfileStore.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/TRandom.h"
#include "engine/window/TInputEvent.h"
#include "scene/entities/CVisual.h"
#include "tests/engine/data/XmlDump.h"
#include "tests/views/PuzzleTestSupport.h"
#include "tests/views/ViewLook.h"

// Runs of one puzzle from its winning move on, each in a view of its own:
// every view made is taken out of the quest before the next (so that the
// quest finds the newest by its name) and deleted before the rig.
struct TClosingRuns {
    static constexpr float kFrame = 0.05f;
    // A rebuilt view is looked at after this many frames (twelve seconds).
    static constexpr int kRebuiltFrames = 240;

    // make: the puzzle as the player finds it, built; win: what the player
    // does in it, the close-up on screen, up to the winning move (the last
    // right move, or the hint button's skip), no frame after it.
    TClosingRuns(TPuzzleRig& r, std::string viewName, std::function<CMiniGame*()> make_,
                 std::function<void(CMiniGame&)> win_)
        : rig(r), view(std::move(viewName)), make(std::move(make_)), win(std::move(win_))
    {
    }
    ~TClosingRuns()
    {
        Forget();
        for (CView* made : views) {
            rig.quest->RemoveChild(made);
            delete made;
        }
    }

    // A new game (an earlier one's record forgotten) played up to its winning move.
    CMiniGame* Won()
    {
        CMiniGame* game = Fresh();
        if (game)
            win(*game);
        return game;
    }

    // A new game as the player finds it, on screen, an earlier one's record forgotten.
    CMiniGame* Fresh()
    {
        Forget();
        TProfileStore* store = ProfileStore();
        store->SetString(CMiniGame::FinishKey(view), "", store->GetCurrentUser());
        // Every run draws alike: a puzzle shuffles and finishes alike each time.
        EngineSrand(1);
        return Shown(make());
    }

    // The view built from the save, opened as the close-up on screen (which
    // completes a finish recorded or a win decided) and played until done
    // and at least twelve seconds in all: what a player finds at the next
    // start. Every build draws alike and is looked at as long after it was
    // made: what moves by itself in a done view (a drifting slide) stands
    // alike in every build.
    CMiniGame* Rebuilt(TXmlNode& save)
    {
        save.Flush();
        Forget();
        EngineSrand(1);
        CMiniGame* game = Shown(SafeCast<CMiniGame>(rig.quest->CreateView(save)));
        if (!game)
            return nullptr;
        game->OnOpen();
        int frame = 0;
        for (; frame < kRebuiltFrames * 3 && !game->IsDone(); ++frame)
            game->Update(kFrame);
        for (; frame < kRebuiltFrames; ++frame)
            game->Update(kFrame);
        return game;
    }

    void Forget()
    {
        rig.quest->SetCurrentView(nullptr);
        for (CView* made : views)
            rig.quest->ForgetView(made);
    }

    SViewLook Look(CMiniGame& game) const { return LookOf(game, *rig.render.device); }

    // How often the log says the puzzle became done.
    int Completions() const { return rig.Count("value view " + view + ".is_done = true"); }

    TPuzzleRig& rig;
    std::string view;
    std::function<CMiniGame*()> make;
    std::function<void(CMiniGame&)> win;
    std::vector<CView*> views;

private:
    // The view made, the only one of its name, on screen.
    CMiniGame* Shown(CMiniGame* made)
    {
        if (made) {
            views.push_back(made);
            rig.quest->SetCurrentView(made);
        }
        return made;
    }
};

// Frames of a run that begins at the winning move and is done at frame last:
// the move's own frame, the ending the puzzle plays before its burst, the
// burst, the closing movement after it, each at its start, middle and last
// frame, in order and each once.
inline std::vector<int> ClosingSaveFrames(int burstStart, int burstEnd, int last)
{
    std::vector<int> frames = {0,          burstStart / 2, burstStart - 1,        burstStart,
                               (burstStart + burstEnd) / 2, burstEnd, (burstEnd + last) / 2, last - 1};
    frames.erase(std::remove_if(frames.begin(), frames.end(), [last](int f) { return f < 0 || f >= last; }),
                 frames.end());
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    return frames;
}

// A puzzle is won from the frame of its winning move. Saved at any frame
// from there through the ending it plays, its completion burst and the
// closing movement after it (the puzzle not yet done), and built again from
// that save, it completes once and a player sees what the save taken once it
// was done shows: every entity present or not, shown or hidden, with the same
// alpha, position and frame. The save taken once it was done looks the same
// at every build from its own saves (three builds).
inline void ExpectAWinKeptFromItsWinningMove(TClosingRuns& runs)
{
    // Played through once: from the winning move, the frames its own ending,
    // the burst and the closing movement after it take.
    CMiniGame* game = runs.Won();
    ASSERT_NE(game, nullptr);
    int burstStart = CurrentMiniFinish ? 0 : -1, burstEnd = -1, last = 0;
    for (; last < 900 && !game->IsDone(); ++last) {
        game->Update(TClosingRuns::kFrame);
        if (CurrentMiniFinish && burstStart < 0)
            burstStart = last + 1;
        if (!CurrentMiniFinish && burstStart >= 0 && burstEnd < 0)
            burstEnd = last + 1;
    }
    ASSERT_TRUE(game->IsDone()) << "the winning move does not finish the puzzle";
    ASSERT_GE(burstStart, 0) << "no completion burst";
    if (burstEnd < 0)
        burstEnd = last;

    // The save taken then, built again three times, each from the save of the one before.
    auto after = std::make_unique<TXmlNode>(game->GetKind());
    game->Save(*after);
    CMiniGame* reference = runs.Rebuilt(*after);
    ASSERT_NE(reference, nullptr);
    const SViewLook finished = runs.Look(*reference);
    for (int build = 2; build <= 3; ++build) {
        SCOPED_TRACE("build " + std::to_string(build) + " of the done view");
        auto again = std::make_unique<TXmlNode>(reference->GetKind());
        reference->Save(*again);
        reference = runs.Rebuilt(*again);
        ASSERT_NE(reference, nullptr);
        EXPECT_EQ(LookDifference(runs.Look(*reference), finished), "");
        after = std::move(again);
    }

    // Saves at the frames from the winning move to the end, each in a run of
    // its own (a save cuts the burst short).
    for (int frame : ClosingSaveFrames(burstStart, burstEnd, last)) {
        SCOPED_TRACE("saved at frame " + std::to_string(frame) + " of " + std::to_string(last) +
                     " after the winning move; the burst runs from " + std::to_string(burstStart) + " to " +
                     std::to_string(burstEnd));
        game = runs.Won();
        ASSERT_NE(game, nullptr);
        for (int f = 0; f < frame; ++f)
            game->Update(TClosingRuns::kFrame);
        ASSERT_FALSE(game->IsDone());
        EXPECT_TRUE(game->IsWon());
        TXmlNode save(game->GetKind());
        game->Save(save);
        const int before = runs.Completions();
        CMiniGame* rebuilt = runs.Rebuilt(save);
        ASSERT_NE(rebuilt, nullptr);
        EXPECT_TRUE(rebuilt->IsDone());
        EXPECT_EQ(runs.Completions() - before, 1) << "completed more than once, or never";
        EXPECT_EQ(LookDifference(runs.Look(*rebuilt), finished), "");
    }
}

// The saved block of a puzzle's view that a kill just after its finish was
// recorded can leave beside the record: the scene writes the progress when it
// is left, the record is written at once, so the block may be older than the
// win, or missing.
enum class EBlockLeft {
    None,         // never saved: the view's description
    BeforeOpened, // saved as it was built, never opened
    MidPlay,      // saved while the player played it
    AtTheWin,     // saved at the winning move, its ending to come
};

struct SBlockLeft {
    EBlockLeft block;
    const char* name;
};
inline const SBlockLeft kBlocksLeft[] = {
    {EBlockLeft::None, "no saved block"},
    {EBlockLeft::BeforeOpened, "a block saved before it was opened"},
    {EBlockLeft::MidPlay, "a block saved mid-play"},
    {EBlockLeft::AtTheWin, "a block saved at the winning move"},
};

// Whether a line of the difference between the look of a view built with
// its finish recorded beside that block and the done build's is allowed.
using TAllowedDifference = std::function<bool(EBlockLeft block, const std::string& line)>;

// The lines of a look difference that are not allowed (none is without a rule).
inline std::string NotAllowed(const std::string& difference, const std::function<bool(const std::string&)>& allowed)
{
    std::string out;
    size_t from = 0;
    for (size_t end = difference.find('\n'); end != std::string::npos; end = difference.find('\n', from)) {
        const std::string line = difference.substr(from, end - from);
        if (!allowed || !allowed(line))
            out += line + "\n";
        from = end + 1;
    }
    return out;
}

// The puzzle won and played until it is done: the frames after its winning
// move at which its burst started (-1: none) and ended and at which it was
// done, and what the done build from the save then taken looks like. False
// (with a failure) when it never ends.
struct SDoneRun {
    int burstStart = -1;
    int burstEnd = -1;
    int last = 0;
    // The save taken once it was done, and what its build looks like.
    std::unique_ptr<TXmlNode> save;
    SViewLook look;
};
inline bool PlayedToDone(TClosingRuns& runs, SDoneRun& out)
{
    CMiniGame* game = runs.Won();
    EXPECT_NE(game, nullptr);
    if (!game)
        return false;
    out.burstStart = CurrentMiniFinish ? 0 : -1;
    for (out.last = 0; out.last < 900 && !game->IsDone(); ++out.last) {
        game->Update(TClosingRuns::kFrame);
        if (CurrentMiniFinish && out.burstStart < 0)
            out.burstStart = out.last + 1;
        if (!CurrentMiniFinish && out.burstStart >= 0 && out.burstEnd < 0)
            out.burstEnd = out.last + 1;
    }
    if (out.burstEnd < 0)
        out.burstEnd = out.last;
    EXPECT_TRUE(game->IsDone()) << "the winning move does not finish the puzzle";
    if (!game->IsDone())
        return false;
    out.save = std::make_unique<TXmlNode>(game->GetKind());
    game->Save(*out.save);
    out.save->Flush();
    TXmlNode after;
    after.Assign(*out.save);
    CMiniGame* reference = runs.Rebuilt(after);
    EXPECT_NE(reference, nullptr);
    if (!reference)
        return false;
    out.look = runs.Look(*reference);
    return true;
}

// A puzzle whose finish was recorded ("won": the win decided; "true": the
// burst started) is built from each block a kill can leave beside the record
// and opened: it completes once and a player sees what the done build of the
// puzzle played to its end shows. description: the view's own element; play:
// what the player does in it, opened, before the winning move; done: the
// puzzle played to its end.
inline void ExpectARecordedFinishBuiltDone(TClosingRuns& runs, const SDoneRun& done, const TXmlNode& description,
                                           const std::function<void(CMiniGame&)>& play,
                                           const TAllowedDifference& allowed = {})
{
    for (const SBlockLeft& source : kBlocksLeft)
        for (const char* value : {CMiniGame::kWinDecided, CMiniGame::kFinishRecorded}) {
            SCOPED_TRACE(std::string(source.name) + ", eff_done = " + value);
            auto block = std::make_unique<TXmlNode>();
            if (source.block == EBlockLeft::None) {
                block->Assign(description);
            } else {
                CMiniGame* game = source.block == EBlockLeft::AtTheWin ? runs.Won() : runs.Fresh();
                ASSERT_NE(game, nullptr);
                if (source.block == EBlockLeft::MidPlay)
                    play(*game);
                block = std::make_unique<TXmlNode>(game->GetKind());
                game->Save(*block);
            }
            TProfileStore* store = ProfileStore();
            store->SetString(CMiniGame::FinishKey(runs.view), value, store->GetCurrentUser());
            const int before = runs.Completions();
            CMiniGame* rebuilt = runs.Rebuilt(*block);
            ASSERT_NE(rebuilt, nullptr);
            EXPECT_TRUE(rebuilt->IsDone());
            EXPECT_EQ(runs.Completions() - before, 1) << "completed more than once, or never";
            const auto allowedHere = [&](const std::string& line) { return allowed && allowed(source.block, line); };
            EXPECT_EQ(NotAllowed(LookDifference(runs.Look(*rebuilt), done.look), allowedHere), "");
        }
}

// A puzzle won, its close-up closed by a script (the player's way out may
// be barred: a switch, ClosePopups, the steps after a film) at a moment of
// the ending it plays before its burst, of the burst or of the closing
// movement after it, and opened again without a rebuild (its script starting
// it again, as it does while the puzzle is not done), plays on to its end: it
// completes once and looks as the same run left open does, as long after its
// winning move; its save then builds as the done save of that run does.
// allowed: the lines of the difference from the run left open that the
// puzzle's randomness explains.
inline void ExpectAWinClosedAtAnyMomentEndsAsLeftOpen(TClosingRuns& runs, const SDoneRun& done,
                                                     const std::function<bool(const std::string&)>& allowed = {})
{
    const int seen = done.last + TClosingRuns::kRebuiltFrames;
    CMiniGame* game = runs.Won();
    ASSERT_NE(game, nullptr);
    for (int frame = 0; frame < seen; ++frame)
        game->Update(TClosingRuns::kFrame);
    const SViewLook open = runs.Look(*game);
    for (int moment : ClosingSaveFrames(done.burstStart, done.burstEnd, done.last)) {
        SCOPED_TRACE("closed at frame " + std::to_string(moment) + " of " + std::to_string(done.last) +
                     " after the winning move; the burst runs from " + std::to_string(done.burstStart) + " to " +
                     std::to_string(done.burstEnd));
        game = runs.Won();
        ASSERT_NE(game, nullptr);
        int frame = 0;
        for (; frame < moment; ++frame)
            game->Update(TClosingRuns::kFrame);
        ASSERT_FALSE(game->IsDone());
        const int before = runs.Completions();
        game->OnClose();
        game->OnOpen();
        for (; frame < moment + 900 && !game->IsDone(); ++frame)
            game->Update(TClosingRuns::kFrame);
        EXPECT_TRUE(game->IsDone()) << "it never completes";
        for (; frame < seen; ++frame)
            game->Update(TClosingRuns::kFrame);
        EXPECT_EQ(runs.Completions() - before, 1) << "completed more than once, or never";
        EXPECT_EQ(NotAllowed(LookDifference(runs.Look(*game), open), allowed), "");
        TXmlNode save(game->GetKind());
        game->Save(save);
        CMiniGame* rebuilt = runs.Rebuilt(save);
        ASSERT_NE(rebuilt, nullptr);
        EXPECT_EQ(LookDifference(runs.Look(*rebuilt), done.look), "") << "its save, built";
    }
}

// ---- a won puzzle takes no more moves ----

// What the player can do to a puzzle's pieces, given through the window tree
// as the game gives its input: on every piece standing in the view (at the
// point its picture stands on) and on the entity named also, a click, one on
// the next, a drag onto the next and a right click; then a key. Each event is followed by
// a frame of no time (a view takes one press a frame). The mouse then leaves
// for the view's corner, so that what glows under it fades. Left alone, the
// view gets the same frames and the last move only: a run touched and a run
// left alone differ by the touches alone.
inline void TouchEveryPiece(CView& view, bool touch, const std::string& also = "")
{
    const TRect& at = view.GetAbsRect();
    std::vector<TPoint> points;
    for (const auto& entity : view.GetEntities())
        if (CVisual* visual = entity->GetVisual(); visual && (view.IsPiece(*entity) || entity->GetId() == also)) {
            TPoint p = visual->GetPos();
            view.ViewToScreen(p);
            points.emplace_back(p.x + at.left, p.y + at.top);
        }
    const auto send = [&view](bool given, int type, TPoint point, int key = 0) {
        if (given) {
            TInputEvent event;
            event.type = type;
            event.x = point.x;
            event.y = point.y;
            event.key = key;
            view.Dispatch(event);
        }
        view.Update(0);
    };
    const auto click = [&send, touch](TPoint p) {
        send(touch, kInputMouseMove, p);
        send(touch, kInputLeftDown, p);
        send(touch, kInputLeftUp, p);
    };
    for (size_t i = 0; i < points.size(); ++i) {
        const TPoint p = points[i], next = points[(i + 1) % points.size()];
        // A click, and one on the next piece: what picks up and puts down or swaps.
        click(p);
        click(next);
        send(touch, kInputLeftDown, p);
        send(touch, kInputMouseMove, TPoint((p.x + next.x) / 2, (p.y + next.y) / 2));
        send(touch, kInputMouseMove, next);
        send(touch, kInputLeftUp, next);
        send(touch, kInputRightDown, p);
        send(touch, kInputRightUp, p);
    }
    send(touch, kInputKeyDown, TPoint(), 'A');
    send(touch, kInputChar, TPoint(), 'a');
    send(true, kInputMouseMove, TPoint(at.left + 1, at.top + 1));
}

// A puzzle's runs from its winning move on, for the check below.
struct SWonRuns {
    // A new game played up to its winning move (the last right move, or the
    // skip), no frame after it.
    std::function<CView*()> won;
    // The view built from a save and opened, played until done.
    std::function<CView*(TXmlNode&)> rebuilt;
    std::function<SViewLook(CView&)> look;
    // How many answers the puzzle has given on purpose to a touch of its
    // done view (a remark, a note) so far; null when it gives none. The
    // entity that answers when it is no piece (a thing of the view's own
    // description, which the puzzle lets take the click once done).
    std::function<int()> answers;
    std::string answering;
};

// The runs of TClosingRuns, for the check below.
inline SWonRuns WonRunsOf(TClosingRuns& runs, std::function<int()> answers = {}, const std::string& answering = "")
{
    return {[&runs]() -> CView* { return runs.Won(); },
            [&runs](TXmlNode& save) -> CView* { return runs.Rebuilt(save); },
            [&runs](CView& view) { return LookOf(view, *runs.rig.render.device); }, std::move(answers), answering};
}

// A won puzzle takes no more moves: whatever the player does to its pieces
// (TouchEveryPiece) at its winning move, once it is done and in the done view
// built from its save, it looks as the same run left alone does, three
// seconds later, and its save is the same. A done view that answers a touch
// on purpose (a remark, a note) gives that answer and stays as it was, the
// entity that answers included.
inline void ExpectAWonPuzzleTakesNoMove(const SWonRuns& runs)
{
    constexpr float kFrame = TClosingRuns::kFrame;
    const auto settle = [](CView& view) {
        for (int frame = 0; frame < 60; ++frame)
            view.Update(kFrame);
    };
    const auto saved = [](CView& view) {
        TXmlNode save(view.GetKind());
        view.Save(save);
        save.Flush();
        save.RestartChildren();
        return DumpXmlTree(save);
    };
    const auto done = [](CView& view) { return view.GetValue("is_done") == "true"; };
    SViewLook look[2];
    std::string save[2];
    std::unique_ptr<TXmlNode> left;
    for (const bool touched : {false, true}) {
        SCOPED_TRACE(touched ? "touched at the winning move and once done" : "left alone");
        CView* view = runs.won();
        ASSERT_NE(view, nullptr);
        TouchEveryPiece(*view, touched);
        for (int frame = 0; frame < 900 && !done(*view); ++frame)
            view->Update(kFrame);
        ASSERT_TRUE(done(*view)) << "the winning move does not finish the puzzle";
        TouchEveryPiece(*view, touched);
        settle(*view);
        look[touched] = runs.look(*view);
        save[touched] = saved(*view);
        if (!touched) {
            left = std::make_unique<TXmlNode>(view->GetKind());
            view->Save(*left);
            left->Flush();
        }
    }
    EXPECT_EQ(LookDifference(look[1], look[0]), "") << "the live view touched once won";
    EXPECT_EQ(save[1], save[0]) << "the save of the live view touched once won";

    for (const bool touched : {false, true}) {
        SCOPED_TRACE(touched ? "the done view built from its save, touched" : "the done view built, left alone");
        TXmlNode copy;
        copy.Assign(*left);
        CView* view = runs.rebuilt(copy);
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(done(*view));
        const int before = runs.answers ? runs.answers() : 0;
        TouchEveryPiece(*view, touched, runs.answering);
        settle(*view);
        if (runs.answers) {
            EXPECT_EQ(runs.answers() > before, touched) << "the answer a done view gives on purpose";
        }
        look[touched] = runs.look(*view);
        save[touched] = saved(*view);
    }
    EXPECT_EQ(LookDifference(look[1], look[0]), "") << "the done view built from its save, touched";
    EXPECT_EQ(save[1], save[0]) << "the save of the done view built from its save, touched";
}
