#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/util/Time.h"
#include "scene/entities/CVisual.h"
#include "tests/minigames/DemoPuzzleRig.h"
#include "views/effects/CMiniFinish.h"

// Any piece of a puzzle can leave its view while the puzzle is open: a
// script's DeleteObj (also one meant for an inventory item of the same id),
// a PickObj, the hand. The puzzle passes the piece over from then on.

namespace {

// A puzzle of the gallery (slot and view share the name), the files its
// pieces load besides its pictures, and whether the player takes its pieces
// into the hand.
struct SLeavingRow {
    const char* slot;
    std::vector<const char*> files;
    bool hand;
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
    {"microscope", {}, false},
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
};

// A press at the point, a frame, the release at the point, a frame.
void PressAndRelease(CView& view, const TPoint& at)
{
    view.OnMouseMove(at.x, at.y);
    view.OnMouseDown(at.x, at.y);
    view.Update(0.05f);
    view.OnMouseUp(at.x, at.y);
    view.Update(0.05f);
}

// Frames of the view and of the scene around it (flights, the hand).
void RunFrames(TDemoPuzzleRig& rig, CView& view, int frames)
{
    for (int frame = 0; frame < frames; ++frame) {
        view.Update(0.1f);
        rig.quest->Update(0.1f);
    }
}

// The view of the rig's definition, started and opened as the current view.
CView* OpenPuzzle(TDemoPuzzleRig& rig)
{
    CView* view = rig.Make<CView>();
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

// The ids of the view's entities and where each stands.
std::vector<std::pair<std::string, TPoint>> Pieces(CView& view)
{
    std::vector<std::pair<std::string, TPoint>> pieces;
    std::set<std::string> seen;
    for (const auto& entity : view.GetEntities()) {
        CVisual* visual = entity->GetVisual();
        if (!entity->GetId().empty() && visual && seen.insert(entity->GetId()).second)
            pieces.emplace_back(entity->GetId(), visual->GetPos());
    }
    return pieces;
}

bool Solved(CView& view)
{
    auto* game = SafeCast<CMiniGame>(&view);
    return (game ? game->IsDone() : view.GetValue("is_done") == "true") || CurrentMiniFinish;
}

// The piece leaves the open puzzle (deleted by the script, or taken into the
// hand); frames run and clicks land where it stood and on every other piece;
// the puzzle neither finishes nor breaks, and its save makes it again.
void LeaveAndPlay(TDemoPuzzleRig& rig, const std::string& id, bool pick)
{
    CView* view = OpenPuzzle(rig);
    ASSERT_NE(view, nullptr);
    const auto pieces = Pieces(*view);
    const bool solvedBefore = Solved(*view);
    if (pick)
        rig.quest->PickObj(id, "", "");
    else
        rig.quest->DeleteObj(id);
    RunFrames(rig, *view, 10);
    for (const auto& [other, at] : pieces)
        if (other == id)
            for (int click = 0; click < 3; ++click)
                PressAndRelease(*view, at);
    RunFrames(rig, *view, 20);
    EXPECT_EQ(Solved(*view), solvedBefore) << "solved without " << id;
    for (const auto& [other, at] : pieces)
        PressAndRelease(*view, at);
    RunFrames(rig, *view, 20);
    TXmlNode saved(view->GetKind());
    view->Save(saved);
    saved.Flush();
    saved.RestartChildren();
    view->OnClose();
    rig.quest->SetCurrentView(nullptr);
    CView* again = rig.quest->CreateView(saved);
    EXPECT_NE(again, nullptr) << "no view from the save without " << id;
    if (again)
        again->Update(0.1f);
}

} // namespace

// The clock stands still at a second of the test's choosing: the puzzles that
// shuffle "with the time" shuffle the same way at every run.
class PuzzlePieceLeaves : public testing::TestWithParam<SLeavingRow> {
protected:
    void StopClockAt(int second) { SetTimeSourceForTest([second] { return second * 1000; }); }
    void TearDown() override { SetTimeSourceForTest(nullptr); }
};

// Every piece of the puzzle, one at a time, deleted by a script (and taken
// into the hand where the player takes pieces): the puzzle plays on without
// it, finishes only when solved and still saves.
TEST_P(PuzzlePieceLeaves, EachPieceLeavesWithoutHarm)
{
    const SLeavingRow& row = GetParam();
    TDemoPuzzleRig rig(row.slot, row.slot, std::initializer_list<const char*>{});
    for (const char* file : row.files)
        rig.CopyAsset(file);
    std::vector<std::string> ids;
    {
        CView* view = rig.Make<CView>();
        ASSERT_NE(view, nullptr);
        for (const auto& [id, at] : Pieces(*view))
            ids.push_back(id);
    }
    EXPECT_FALSE(ids.empty());
    for (size_t n = 0; n < ids.size(); ++n)
        for (bool pick : {false, true}) {
            if (pick && !row.hand)
                continue;
            SCOPED_TRACE((pick ? "picks " : "deletes ") + ids[n]);
            StopClockAt(static_cast<int>(n));
            LeaveAndPlay(rig, ids[n], pick);
            if (HasFatalFailure())
                return;
        }
}

INSTANTIATE_TEST_SUITE_P(DemoPuzzles, PuzzlePieceLeaves, testing::ValuesIn(kLeavingRows),
                         [](const testing::TestParamInfo<SLeavingRow>& info) { return std::string(info.param.slot); });
