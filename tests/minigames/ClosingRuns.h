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
        Forget();
        TProfileStore* store = ProfileStore();
        store->SetString(CMiniGame::FinishKey(view), "", store->GetCurrentUser());
        // Every run draws alike: a puzzle shuffles and finishes alike each time.
        EngineSrand(1);
        CMiniGame* game = Shown(make());
        if (game)
            win(*game);
        return game;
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
