#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/TProfileStore.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/TRandom.h"
#include "engine/util/Time.h"
#include "minigames/CMiniClockView.h"
#include "minigames/CMiniVaultView.h"
#include "scene/entities/CVisual.h"
#include "tests/minigames/ClosingRuns.h"
#include "tests/minigames/DemoPuzzleRig.h"
#include "tests/views/ViewLook.h"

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
    {"morse", {}},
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

constexpr float kFrame = TClosingRuns::kFrame;
constexpr int kRebuiltFrames = TClosingRuns::kRebuiltFrames;

// Opened and started as the gallery does, then played a second.
void Played(CMiniGame& game)
{
    game.Init();
    game.OnOpen();
    for (int frame = 0; frame < 10; ++frame)
        game.Update(0.1f);
}

// A still clock: every run and every build shuffles alike.
struct TStillClock {
    TStillClock()
    {
        SetTimeSourceForTest([] { return 0; });
    }
    ~TStillClock() { SetTimeSourceForTest(nullptr); }
};

// The runs of a puzzle on its demo data played a second and then skipped
// through the hint button.
TClosingRuns SkippedRuns(TDemoPuzzleRig& rig)
{
    return TClosingRuns(
        rig, rig.view, [&rig] { return rig.Make<CMiniGame>(); },
        [&rig](CMiniGame& game) {
            Played(game);
            rig.quest->ShowHint();
        });
}

// Every puzzle of the table on its demo data, each run of it played a
// second and then skipped through the hint button, the clock still.
void ForEachSkippedPuzzle(
    const std::function<void(const SClosingPuzzle&, TDemoPuzzleRig&, TClosingRuns&)>& check)
{
    const TStillClock still;
    for (const SClosingPuzzle& puzzle : kClosingPuzzles) {
        SCOPED_TRACE(puzzle.slot);
        TDemoPuzzleRig rig(puzzle.slot, puzzle.slot, std::initializer_list<const char*>{});
        for (const char* file : puzzle.files)
            rig.CopyAsset(file);
        TClosingRuns runs = SkippedRuns(rig);
        check(puzzle, rig, runs);
    }
}

} // namespace

// A puzzle skipped through the hint button is won from the frame of the
// skip: saved at any frame from there through the ending it plays, its
// completion burst and the closing movement after it, and built again, it
// completes once and looks as the save taken once it was done shows
// (ExpectAWinKeptFromItsWinningMove).
TEST(PuzzleClosingSave, ASaveTakenFromTheSkipOnIsRebuiltFinishedAsAfterIt)
{
    ForEachSkippedPuzzle([](const SClosingPuzzle&, TDemoPuzzleRig&, TClosingRuns& runs) {
        ExpectAWinKeptFromItsWinningMove(runs);
    });
}

// A kill right after a puzzle's finish was recorded leaves beside the record
// whatever block the scene saved when it was last left: none, one from before
// the puzzle was opened, from mid-play or from the winning move. Built from
// any of them and opened, the puzzle completes once and looks as the done
// build of the puzzle played to its end (ExpectARecordedFinishBuiltDone).
TEST(PuzzleClosingSave, APuzzleBuiltWithItsFinishRecordedLooksDoneWhateverBlockIsLeft)
{
    ForEachSkippedPuzzle([](const SClosingPuzzle& puzzle, TDemoPuzzleRig& rig, TClosingRuns& runs) {
        TXmlNode root("file");
        ParseXml(rig.definition, root);
        TXmlNode* description = nullptr;
        root.NextChild(&description);
        ASSERT_NE(description, nullptr);
        // The mushrooms are shuffled anew at every build of a puzzle not yet
        // won, and only a save keeps the ring the player won on: built from
        // its description, the won puzzle stands in the description's ring.
        const std::string slot = puzzle.slot;
        const auto allowed = [slot](EBlockLeft block, const std::string& line) {
            return slot == "mushrooms" && block == EBlockLeft::None && line.rfind("grib", 0) == 0;
        };
        SDoneRun done;
        ASSERT_TRUE(PlayedToDone(runs, done));
        ExpectARecordedFinishBuiltDone(runs, done, *description, Played, allowed);
    });
}

// A done puzzle's block beside a record of its finish that is not "true"
// ("won" is left only by a damaged or edited profile; none by a lost one)
// or beside "true": built and opened, it plays no burst, completes no
// more and looks as the done build does; so does the build of its save.
TEST(PuzzleClosingSave, ADoneBlockBesideAnyRecordPlaysNoBurstAndStaysAsDone)
{
    ForEachSkippedPuzzle([](const SClosingPuzzle&, TDemoPuzzleRig& rig, TClosingRuns& runs) {
        SDoneRun done;
        ASSERT_TRUE(PlayedToDone(runs, done));
        for (const char* value : {CMiniGame::kWinDecided, "", CMiniGame::kFinishRecorded}) {
            SCOPED_TRACE(std::string("eff_done = \"") + value + "\"");
            TXmlNode block;
            block.Assign(*done.save);
            TProfileStore* store = ProfileStore();
            store->SetString(CMiniGame::FinishKey(runs.view), value, store->GetCurrentUser());
            const int completions = runs.Completions();
            const std::string burst = "effect CMiniFinish starts over " + runs.view;
            const int bursts = rig.Count(burst);
            CMiniGame* rebuilt = runs.Rebuilt(block);
            ASSERT_NE(rebuilt, nullptr);
            EXPECT_TRUE(rebuilt->IsDone());
            EXPECT_EQ(LookDifference(runs.Look(*rebuilt), done.look), "");
            TXmlNode again(rebuilt->GetKind());
            rebuilt->Save(again);
            rebuilt = runs.Rebuilt(again);
            ASSERT_NE(rebuilt, nullptr);
            EXPECT_EQ(LookDifference(runs.Look(*rebuilt), done.look), "") << "its save, built";
            EXPECT_EQ(rig.Count(burst) - bursts, 0) << "the burst played again";
            EXPECT_EQ(runs.Completions() - completions, 0);
        }
    });
}

namespace {

// The food chain of the demo won by hand: two exchanges put every eater
// before what it eats; the second one's arrival is the winning move, which
// starts the burst (its closing show plays after it).
void WinFoodChainByHand(CMiniGame& game)
{
    Played(game);
    const auto exchange = [&game](const char* a, const char* b) {
        for (const char* id : {a, b})
            if (CBaseEntity* statue = game.FindEntity(id); statue && statue->GetVisual()) {
                const TVec2 at = statue->GetVisual()->GetVector("entity.pos");
                game.OnMouseDown(static_cast<int>(at.x), static_cast<int>(at.y));
            }
    };
    exchange("eagle", "snake");
    for (int frame = 0; frame < 25; ++frame)
        game.Update(kFrame);
    exchange("frog", "fly");
    for (int frame = 0; frame < 40 && !CurrentMiniFinish; ++frame)
        game.Update(kFrame);
}

} // namespace

// A puzzle won, its close-up closed by a script at any moment of the ending
// it plays before its burst, of the burst or of the closing movement after
// it, and opened again without a rebuild, ends as the same run left open
// does, and its save builds as that run's done save
// (ExpectAWinClosedAtAnyMomentEndsAsLeftOpen): one row per puzzle and moment,
// every puzzle skipped, and the food chain also won by hand (no ending before
// its burst, its closing show after it).
TEST(PuzzleClosingSave, AWinClosedByAScriptAtAnyMomentAndOpenedAgainEndsAsLeftOpen)
{
    ForEachSkippedPuzzle([](const SClosingPuzzle& puzzle, TDemoPuzzleRig&, TClosingRuns& runs) {
        // The microscope's bacteria swim on courses drawn from the generator
        // that the burst's sparks draw from too: a burst cut short before it
        // has thrown them leaves the bacteria on other courses.
        const std::string slot = puzzle.slot;
        const auto allowed = [slot](const std::string& line) {
            return slot == "microscope" && (line.rfind("coccus", 0) == 0 || line.rfind("mote", 0) == 0);
        };
        SDoneRun done;
        ASSERT_TRUE(PlayedToDone(runs, done));
        ExpectAWinClosedAtAnyMomentEndsAsLeftOpen(runs, done, allowed);
    });

    SCOPED_TRACE("foodchain won by hand");
    const TStillClock still;
    TDemoPuzzleRig rig("foodchain", "foodchain", {"sound/vitraj.ogg"});
    TClosingRuns runs(
        rig, rig.view, [&rig] { return rig.Make<CMiniGame>(); }, WinFoodChainByHand);
    SDoneRun done;
    ASSERT_TRUE(PlayedToDone(runs, done));
    ExpectAWinClosedAtAnyMomentEndsAsLeftOpen(runs, done);
}

namespace {

// What a done puzzle answers on purpose when the player touches it: the
// lines of the log that say so begin with the text. The flower clock's
// dragonfly and the gong board, things of the view's description that the
// puzzle lets take the click once done, make the guide say a line (their
// scripts); a solved piano plays freely, the note of every key pressed.
const struct {
    const char* slot;
    const char* answering;  // the thing that answers, "" for the pieces
    const char* answer;
} kDoneAnswers[] = {
    {"flowerclock", "dragonfly", "talk flowerclock_dragonfly"},
    {"gongs", "doska", "talk gongs_doska"},
    {"piano", "", "sound sound/piano/"},
};

// The game's effect files into the sandbox: the pieces look and move as in the game.
void CopyEffects(TDemoPuzzleRig& rig)
{
    const std::filesystem::path assets = SourceDir() / "data/assets";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(assets / "effects"))
        if (entry.is_regular_file())
            rig.CopyAsset(entry.path().lexically_relative(assets).string());
}

} // namespace

// Once a puzzle is won (here by the hint button's skip) no click, drag, right
// click or key on any of its pieces changes what a player sees of it or its
// save: at the skip, once done, and in the done view built from its save
// (ExpectAWonPuzzleTakesNoMove). The same for the demo's bricks and balance.
// What a done puzzle answers on purpose (kDoneAnswers) it still answers.
TEST(PuzzleClosingSave, AWonPuzzleTakesNoMoreMovesAndKeepsWhatItAnswersOnPurpose)
{
    ForEachSkippedPuzzle([](const SClosingPuzzle& puzzle, TDemoPuzzleRig& rig, TClosingRuns& runs) {
        CopyEffects(rig);
        std::function<int()> answers;
        std::string answering;
        for (const auto& done : kDoneAnswers)
            if (std::string(done.slot) == puzzle.slot) {
                answering = done.answering;
                answers = [&rig, line = std::string(done.answer)] {
                    return static_cast<int>(std::count_if(rig.log.begin(), rig.log.end(), [&line](const std::string& l) {
                        return l.rfind(line, 0) == 0;
                    }));
                };
            }
        ExpectAWonPuzzleTakesNoMove(WonRunsOf(runs, answers, answering));
    });
    const TStillClock still;
    for (const char* view : {"bricks", "weight"}) {
        SCOPED_TRACE(view);
        const std::string name = view;
        TDemoPuzzleRig rig("demo/puzzles/" + name + ".xml", name == "bricks" ? "BRICKGAMEVIEW" : "WEIGHTER", name,
                           "demo/puzzles/" + name + "/");
        CopyEffects(rig);
        TClosingRuns runs = SkippedRuns(rig);
        ExpectAWonPuzzleTakesNoMove(WonRunsOf(runs));
    }
}

namespace {

// A puzzle view of its own kind (the clock, the vault): no skip and no
// burst; its winning move is played by hand and it completes itself.
struct SOwnKindPuzzle {
    const char* slot;
    // Plays the puzzle of the view from its start up to its winning move, no frame after it.
    std::function<void(CView&)> win;
    // Its win is recorded in the profile before it is done (the clock is
    // done at its winning move itself and records nothing).
    bool recordsItsWin;
};

// A drag of a clock hand as the player makes it, from a point at one angle
// (0 up, clockwise) to one at another, at that distance from the centre.
void DragHand(CView& clock, float from, float to, float radius)
{
    const auto at = [radius](float angle) {
        return TPoint(static_cast<int>(std::lround(400 + radius * std::sin(angle))),
                      static_cast<int>(std::lround(300 - radius * std::cos(angle))));
    };
    const TPoint a = at(from), b = at(to);
    clock.OnMouseMove(a.x, a.y);
    clock.OnMouseDown(a.x, a.y);
    clock.OnMouseMove(b.x, b.y);
    clock.OnMouseUp(b.x, b.y);
}

// The gem of the vault clicked, then frames until the needle has come to it.
void EnterGem(CMiniVaultView& vault, const char* id, bool last)
{
    CMiniVaultGemEntity* gem = vault.GetGems().at(id).GetRaw();
    const TPoint at = gem->GetVisual()->GetPos();
    vault.OnMouseDown(at.x, at.y);
    for (int frame = 0; frame < 100 && vault.GetNeedle()->turning; ++frame)
        vault.Update(0.05f);
    // Between two gems the bolt it moved slides its half way.
    if (!last)
        for (int frame = 0; frame < 12; ++frame)
            vault.Update(0.05f);
}

const SOwnKindPuzzle kOwnKindPuzzles[] = {
    // The hands from 2, 7 and 1 to 10:10:30; the second hand's release is the winning move.
    {"clock",
     [](CView& clock) {
         constexpr float kStep = 0.52359879f;
         DragHand(clock, 2 * kStep, 10 * kStep, 70);
         clock.Update(0.05f);
         DragHand(clock, 7 * kStep, 2 * kStep, 110);
         clock.Update(0.05f);
         DragHand(clock, kStep, 6 * kStep, 150);
     },
     false},
    // The code: sapphire, ruby, topaz, emerald, diamond, amethyst; the needle
    // reaching the last gem is the winning move, the bolts then slide open.
    {"vault",
     [](CView& view) {
         auto& vault = static_cast<CMiniVaultView&>(view);
         const char* const code[] = {"sapphire", "ruby", "topaz", "emerald", "diamond", "amethyst"};
         for (const char* gem : code)
             EnterGem(vault, gem, gem == code[5]);
     },
     true},
};

int Count(const std::vector<std::string>& log, const std::string& line)
{
    return static_cast<int>(std::count(log.begin(), log.end(), line));
}

} // namespace

// The clock and the vault, played by hand (they have no skip): saved at any
// frame from the winning move on and built again, each completes once and a
// player sees what the save taken once it was done shows; closed by a script
// at those frames and opened again, each ends as the run left open; the done view
// built from its save shows what the player saw when it was saved (the
// vault's bolts open, the clock's hands on the time), the same at every build.
// The vault built with its win recorded beside any block a kill can leave
// opens done once, looking the same. Won, neither takes any more moves.
TEST(PuzzleClosingSave, AClockOrAVaultSavedFromItsWinningMoveOnIsRebuiltAsItWasLeft)
{
    for (const SOwnKindPuzzle& puzzle : kOwnKindPuzzles) {
        SCOPED_TRACE(puzzle.slot);
        TDemoPuzzleRig rig(puzzle.slot, puzzle.slot, std::initializer_list<const char*>{});
        // Every view made, taken out of the quest before the next and deleted before the rig.
        struct TMade {
            TDemoPuzzleRig& rig;
            std::vector<CView*> views;
            void Forget()
            {
                rig.quest->SetCurrentView(nullptr);
                for (CView* view : views)
                    rig.quest->ForgetView(view);
            }
            ~TMade()
            {
                Forget();
                for (CView* view : views) {
                    rig.quest->RemoveChild(view);
                    delete view;
                }
            }
        } made{rig, {}};
        const auto forget = [&] { made.Forget(); };
        const auto shown = [&](CView* view) {
            made.views.push_back(view);
            rig.quest->SetCurrentView(view);
            return view;
        };
        // The view as the quest starts it, played up to the winning move.
        const auto won = [&]() -> CView* {
            forget();
            TProfileStore* store = ProfileStore();
            store->SetString(CMiniGame::FinishKey(rig.view), "", store->GetCurrentUser());
            CView* view = shown(rig.Make<CView>());
            view->SetValue("is_init", "true");
            view->OnOpen();
            view->Update(0.05f);
            puzzle.win(*view);
            return view;
        };
        const auto done = [](CView& view) { return view.GetValue("is_done") == "true"; };
        // Built from the save and opened, then played for twelve seconds.
        const auto rebuilt = [&](TXmlNode& save) -> CView* {
            save.Flush();
            forget();
            CView* view = shown(rig.quest->CreateView(save));
            view->OnOpen();
            for (int frame = 0; frame < kRebuiltFrames; ++frame)
                view->Update(kFrame);
            return view;
        };
        const auto look = [&](CView& view) { return LookOf(view, *rig.render.device); };

        CView* view = won();
        ASSERT_NE(view, nullptr);
        int last = 0;
        for (; last < 200 && !done(*view); ++last)
            view->Update(kFrame);
        ASSERT_TRUE(done(*view)) << "the winning move does not finish the puzzle";
        for (int frame = 0; frame < kRebuiltFrames; ++frame)
            view->Update(kFrame);
        const SViewLook seen = look(*view);
        auto after = std::make_unique<TXmlNode>(view->GetKind());
        view->Save(*after);
        CView* reference = rebuilt(*after);
        const SViewLook finished = look(*reference);
        EXPECT_EQ(LookDifference(finished, seen), "") << "the done view built from its save, against the view saved";
        for (int build = 2; build <= 3; ++build) {
            SCOPED_TRACE("build " + std::to_string(build) + " of the done view");
            auto again = std::make_unique<TXmlNode>(reference->GetKind());
            reference->Save(*again);
            reference = rebuilt(*again);
            EXPECT_EQ(LookDifference(look(*reference), finished), "");
            after = std::move(again);
        }

        std::vector<int> frames = {0, last / 2, last - 1};
        frames.erase(std::remove_if(frames.begin(), frames.end(), [](int f) { return f < 0; }), frames.end());
        frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
        for (int frame : frames) {
            SCOPED_TRACE("saved at frame " + std::to_string(frame) + " of " + std::to_string(last) +
                         " after the winning move");
            view = won();
            for (int f = 0; f < frame; ++f)
                view->Update(kFrame);
            TXmlNode save(view->GetKind());
            view->Save(save);
            const int before = Count(rig.log, "value view " + rig.view + ".is_done = true");
            CView* again = rebuilt(save);
            EXPECT_TRUE(done(*again));
            // Done once: in the run that was saved, or in the view built from its save.
            EXPECT_EQ(Count(rig.log, "value view " + rig.view + ".is_done = true") - before + (done(*view) ? 1 : 0), 1);
            EXPECT_EQ(LookDifference(look(*again), finished), "");
        }

        // Closed by a script at those frames and opened again without a
        // rebuild, it ends as the run left open, and its save builds done.
        for (int frame : frames) {
            SCOPED_TRACE("closed at frame " + std::to_string(frame) + " of " + std::to_string(last) +
                         " after the winning move");
            view = won();
            int f = 0;
            for (; f < frame; ++f)
                view->Update(kFrame);
            view->OnClose();
            view->OnOpen();
            for (; f < last + kRebuiltFrames; ++f)
                view->Update(kFrame);
            EXPECT_TRUE(done(*view));
            EXPECT_EQ(LookDifference(look(*view), seen), "");
            TXmlNode save(view->GetKind());
            view->Save(save);
            EXPECT_EQ(LookDifference(look(*rebuilt(save)), finished), "") << "its save, built";
        }

        // Won by hand, it takes no more moves either.
        ExpectAWonPuzzleTakesNoMove({won, rebuilt, look, {}, ""});

        // Its win recorded ("won", or "true" as older records have it) beside
        // whatever block a kill right after it left, the view opens done once.
        if (!puzzle.recordsItsWin)
            continue;
        TXmlNode root("file");
        ParseXml(rig.definition, root);
        TXmlNode* description = nullptr;
        root.NextChild(&description);
        ASSERT_NE(description, nullptr);
        for (const SBlockLeft& source : kBlocksLeft)
            for (const char* value : {CMiniGame::kWinDecided, CMiniGame::kFinishRecorded}) {
                SCOPED_TRACE(std::string(source.name) + ", eff_done = " + value);
                auto block = std::make_unique<TXmlNode>();
                if (source.block == EBlockLeft::None) {
                    block->Assign(*description);
                } else {
                    if (source.block == EBlockLeft::AtTheWin) {
                        view = won();
                    } else {
                        forget();
                        TProfileStore* store = ProfileStore();
                        store->SetString(CMiniGame::FinishKey(rig.view), "", store->GetCurrentUser());
                        view = shown(rig.Make<CView>());
                    }
                    if (source.block == EBlockLeft::MidPlay) {
                        view->SetValue("is_init", "true");
                        view->OnOpen();
                        for (int frame = 0; frame < 20; ++frame)
                            view->Update(kFrame);
                    }
                    block = std::make_unique<TXmlNode>(view->GetKind());
                    view->Save(*block);
                }
                TProfileStore* store = ProfileStore();
                store->SetString(CMiniGame::FinishKey(rig.view), value, store->GetCurrentUser());
                const int before = Count(rig.log, "value view " + rig.view + ".is_done = true");
                CView* again = rebuilt(*block);
                EXPECT_TRUE(done(*again));
                EXPECT_EQ(Count(rig.log, "value view " + rig.view + ".is_done = true") - before, 1);
                EXPECT_EQ(LookDifference(look(*again), finished), "");
            }
    }
}
