#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/TProfileStore.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/TRandom.h"
#include "engine/util/Time.h"
#include "scene/entities/CVisual.h"
#include "tests/minigames/DemoPuzzleRig.h"

namespace {

// A puzzle of the gallery (slot and view share the name) and the files its
// pieces load besides its pictures.
struct SClosingPuzzle {
    const char* slot;
    std::vector<const char*> files;
};

const SClosingPuzzle kClosingPuzzles[] = {
    {"bath", {}},
    {"cogwheels", {}},
    {"doorbox", {}},
    {"elamps", {}},
    {"fish", {}},
    {"flowerclock", {}},
    {"flowervines", {}},
    {"foodchain", {"sound/vitraj.ogg"}},
    {"gems", {}},
    {"gongs", {"effects/madgong1.xml", "effects/madgong2.xml"}},
    {"knights", {}},
    {"letters", {}},
    {"lock", {}},
    {"machine", {}},
    {"microscope", {}},
    {"mushrooms", {}},
    {"owlvines", {}},
    {"pedestal", {"effects/pedestal_stone.xml", "effects/pedestal_sky.xml"}},
    {"piano", {}},
    {"portrait", {}},
    {"radio", {}},
    {"rotator", {}},
    {"sprouts", {"effects/rostki_sprout.xml"}},
    {"spyglass", {}},
    {"towers", {}},
};

constexpr float kFrame = 0.05f;

// The element as indented text: its name and attributes, then its children.
void Print(TXmlNode& node, std::string& out, int depth = 0)
{
    out += std::string(static_cast<size_t>(depth) * 2, ' ') + node.GetName();
    node.ResetAttributes();
    std::string key, value;
    while (node.NextAttribute(key, value))
        out += " " + key + "=\"" + value + "\"";
    out += "\n";
    node.RestartChildren();
    TXmlNode* child = nullptr;
    while (node.NextChild(&child))
        Print(*child, out, depth + 1);
}

// What a finished puzzle is: its save as text and where its pieces stand.
struct SFinished {
    std::string saved;
    std::map<std::string, TVec2> at;
};

SFinished FinishedState(CMiniGame& game)
{
    SFinished state;
    TXmlNode saved(game.GetKind());
    game.Save(saved);
    saved.Flush();
    Print(saved, state.saved);
    for (const auto& entity : game.GetEntities())
        if (CVisual* visual = entity->GetVisual())
            state.at[entity->GetId()] = visual->GetVector("entity.pos");
    return state;
}

// The puzzle's runs: every view made is taken out of the quest before the
// next (so that the quest finds the newest by its name) and deleted before the rig.
struct TClosingRuns {
    explicit TClosingRuns(TDemoPuzzleRig& r) : rig(r) {}
    ~TClosingRuns()
    {
        Forget();
        for (CView* view : made) {
            rig.quest->RemoveChild(view);
            delete view;
        }
    }

    // The puzzle of the demo definition opened, started, skipped and played
    // until its completion burst starts.
    CMiniGame* Skipped()
    {
        Forget();
        TProfileStore* store = ProfileStore();
        store->SetString(CMiniGame::FinishKey(rig.view), "", store->GetCurrentUser());
        // Every run draws alike: a skip that finishes the puzzle as it stands
        // finishes the same arrangement each time.
        EngineSrand(1);
        auto* game = Shown(rig.Make<CMiniGame>());
        if (!game)
            return nullptr;
        game->Init();
        game->OnOpen();
        for (int frame = 0; frame < 10; ++frame)
            game->Update(0.1f);
        if (game->OnSkip())
            game->Finish();
        for (float t = 0; t < 30 && !CurrentMiniFinish && !game->IsDone(); t += kFrame)
            game->Update(kFrame);
        return CurrentMiniFinish ? game : nullptr;
    }

    // The view built from the save, opened as the close-up on screen (which
    // completes a recorded finish) and played until done, then six seconds on.
    CMiniGame* Rebuilt(TXmlNode& save)
    {
        save.Flush();
        auto* game = Shown(nullptr, &save);
        if (!game)
            return nullptr;
        game->OnOpen();
        for (float t = 0; t < 30 && !game->IsDone(); t += kFrame)
            game->Update(kFrame);
        for (float t = 0; t < 6; t += kFrame)
            game->Update(kFrame);
        return game;
    }

    void Forget()
    {
        rig.quest->SetCurrentView(nullptr);
        for (CView* view : made)
            rig.quest->ForgetView(view);
    }

    TDemoPuzzleRig& rig;
    std::vector<CView*> made;

private:
    // The view made from the definition or from a save, the only one of its name, on screen.
    CMiniGame* Shown(CMiniGame* made_, TXmlNode* save = nullptr)
    {
        if (!made_ && save) {
            Forget();
            made_ = SafeCast<CMiniGame>(rig.quest->CreateView(*save));
        }
        if (!made_)
            return nullptr;
        made.push_back(made_);
        rig.quest->SetCurrentView(made_);
        return made_;
    }
};

} // namespace

// A puzzle solved through the skip, saved at frames from the start of its
// completion burst to the end of its closing movement (the finish recorded,
// the puzzle not yet done) and built again from each save, ends in the state
// of the save taken once it was done: its pieces neither move twice nor stop
// midway.
TEST(PuzzleClosingSave, ASaveTakenDuringTheClosingIsRebuiltFinishedAsAfterIt)
{
    // A still clock: every run and every build shuffles alike.
    SetTimeSourceForTest([] { return 0; });
    struct TClockBack {
        ~TClockBack() { SetTimeSourceForTest(nullptr); }
    } clockBack;
    for (const SClosingPuzzle& puzzle : kClosingPuzzles) {
        SCOPED_TRACE(puzzle.slot);
        TDemoPuzzleRig rig(puzzle.slot, puzzle.slot, std::initializer_list<const char*>{});
        for (const char* file : puzzle.files)
            rig.CopyAsset(file);
        TClosingRuns runs(rig);

        // Played through once: how many frames the burst and the closing
        // movement after it take, and the save once the puzzle is done.
        CMiniGame* game = runs.Skipped();
        ASSERT_NE(game, nullptr) << "the skip starts no burst";
        int burstEnd = 0, last = 0;
        for (; last < 600 && !game->IsDone(); ++last) {
            game->Update(kFrame);
            if (!CurrentMiniFinish && burstEnd == 0)
                burstEnd = last + 1;
        }
        ASSERT_TRUE(game->IsDone());
        // The finished state of the save taken after it, built twice: a piece
        // that stands elsewhere at every build (shuffled, not saved) is not compared.
        TXmlNode after(game->GetKind()), afterAgain(game->GetKind());
        game->Save(after);
        game->Save(afterAgain);
        CMiniGame* reference = runs.Rebuilt(after);
        ASSERT_NE(reference, nullptr);
        SFinished finished = FinishedState(*reference);
        reference = runs.Rebuilt(afterAgain);
        ASSERT_NE(reference, nullptr);
        const SFinished again = FinishedState(*reference);
        ASSERT_EQ(again.saved, finished.saved);
        for (const auto& [id, at] : again.at)
            if (finished.at.count(id) && std::hypot(finished.at[id].x - at.x, finished.at[id].y - at.y) >= 1.0f)
                finished.at.erase(id);

        // Saves (each in a run of its own: a save cuts the burst short) at
        // the burst's first frame and its middle, and at the closing
        // movement's start, middle and last frame.
        std::vector<int> frames = {0, burstEnd / 2};
        if (burstEnd < last)
            frames.insert(frames.end(), {burstEnd, (burstEnd + last) / 2, last - 1});
        for (int frame : frames) {
            SCOPED_TRACE("saved at frame " + std::to_string(frame) + " of " + std::to_string(last) +
                         ", the burst ends at " + std::to_string(burstEnd));
            game = runs.Skipped();
            ASSERT_NE(game, nullptr);
            for (int f = 0; f < frame; ++f)
                game->Update(kFrame);
            ASSERT_FALSE(game->IsDone());
            TXmlNode save(game->GetKind());
            game->Save(save);
            CMiniGame* rebuilt = runs.Rebuilt(save);
            ASSERT_NE(rebuilt, nullptr);
            EXPECT_TRUE(rebuilt->IsDone());
            const SFinished state = FinishedState(*rebuilt);
            EXPECT_EQ(state.saved, finished.saved);
            for (const auto& [id, at] : finished.at) {
                const auto found = state.at.find(id);
                ASSERT_NE(found, state.at.end()) << id;
                EXPECT_LT(std::hypot(found->second.x - at.x, found->second.y - at.y), 1.0f)
                    << id << " stands at " << found->second.x << "," << found->second.y << " instead of " << at.x
                    << "," << at.y;
            }
        }
    }
}
