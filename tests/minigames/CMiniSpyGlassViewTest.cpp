#include <gtest/gtest.h>

#include "engine/window/IPointerHold.h"
#include "engine/window/TCursorManager.h"
#include "engine/window/TWindowManager.h"
#include "minigames/CMiniSpyGlassView.h"
#include "scene/entities/CVisual.h"
#include "tests/minigames/ClosingRuns.h"
#include "tests/views/PuzzleTestSupport.h"

namespace {

// A pointer hold that only records what it was asked.
class TFakeHold : public IPointerHold {
public:
    void HoldPointer(bool hold) override
    {
        held = hold;
        ++calls;
    }
    bool IsPointerHeld() const override { return held; }
    bool held = false;
    int calls = 0;
};

// Three planes (the far one in four parts), the slider's knob at (210, 515)
// running to x 510, and its track.
struct TSpyRig : TPuzzleRig {
    TSpyRig()
    {
        std::vector<TTestPicture> layers = {{"back", 0, 0, 64, 48}};
        for (const char* plane : {"plan_1_1", "plan_2_1", "plan_3_1"})
            layers.push_back({plane, 0, 0, 2, 2});
        for (const char* part : {"p1_1", "p1_2", "p1_3", "p1_4", "p2_1", "p2_2", "p2_3", "p3_1", "p3_2"}) {
            layers.push_back({part, 100, 100, 40, 40});
            layers.push_back({std::string(part) + "_blur", 100, 100, 40, 40});
        }
        layers.push_back({"click_area", 200, 500, 320, 30});
        layers.push_back({"slider", 200, 495, 20, 40});
        quest->AddAsset("room", WritePictureFolder("spy", layers));
        CreateWindowManager();
        WriteAsset("cursors/plain.xml", R"(<ANIMATOR><ANIMATION name="default"/></ANIMATOR>)");
        CursorManager->RegisterCursor("cursors/plain.xml", "default");
        CursorManager->SetCursorMode("default");
    }
    ~TSpyRig()
    {
        PointerHold = nullptr;
        DestroyWindowManager();
    }

    CMiniSpyGlassView* Make(const std::string& attributes = "")
    {
        return SafeCast<CMiniSpyGlassView>(MakePuzzle(std::string(kPuzzleScript) + R"(
            <LAYER id="plan_1_1" idd="p1" piece="4"/><LAYER id="plan_2_1" idd="p2"/>
            <LAYER id="plan_3_1" idd="p3" piece="2"/><SLIDER id="slider" x_max="510" y_max="515"/>)",
                                                      attributes, "MINISPYGLASSVIEW"));
    }

    // A pan drag by (dx, dy) from a press beside the slider, then the release
    // and the frame that ends the drag (taking no time from a glide it starts).
    static void Drag(CMiniSpyGlassView& view, int dx, int dy)
    {
        WindowManager->leftDown = true;
        view.OnMouseDown(50, 50);
        view.OnMouseMove(50 + dx, 50 + dy);
        WindowManager->leftDown = false;
        view.OnMouseUp(50 + dx, 50 + dy);
        view.Update(0);
    }
};

float Trans(CVisual& visual) { return visual.GetFloat("entity.trans"); }

} // namespace

TEST(CMiniSpyGlassView, BuildsItsPlanesFromTheirPartsAndStartsUnpannedAndUnfocused)
{
    TSpyRig rig;
    CMiniSpyGlassView* view = rig.Make();
    ASSERT_NE(view, nullptr);
    for (const void* id : {CMiniSpyGlassView::ClassId(), CMiniGame::ClassId(), CView::ClassId(), IView::ClassId()})
        EXPECT_TRUE(view->IsKindOf(id));
    EXPECT_EQ(view->GetKind(), "MINISPYGLASSVIEW");
    const struct {
        const char* plane;
        size_t parts;
        float trans;  // of the sharp pieces at focus 0
    } planes[] = {{"plan_1_1", 4, 0}, {"plan_2_1", 2, 0}, {"plan_3_1", 2, 1}};
    for (const auto& p : planes) {
        CMiniSpyGlassLayerEntity* plane = view->FindLayer(p.plane);
        ASSERT_NE(plane, nullptr) << p.plane;
        EXPECT_TRUE(plane->IsKindOf(CEntity::ClassId()));
        EXPECT_EQ(plane->GetPieces().size(), p.parts) << p.plane;
        EXPECT_EQ(plane->GetBlurs().size(), p.parts) << p.plane;
        EXPECT_EQ(plane->GetValue("pick"), "false");
        for (const auto& piece : plane->GetPieces())
            EXPECT_FLOAT_EQ(Trans(*piece), p.trans) << p.plane;
    }
    EXPECT_EQ(view->GetPan(), TVec2());
    ASSERT_NE(view->GetSlider(), nullptr);
    EXPECT_EQ(view->GetSlider()->GetSliderValue(), 0);
}

TEST(CMiniSpyGlassView, FocusSharpensOnePlaneAtATime)
{
    const struct {
        float focus, alpha;
    } keys[] = {{0, 0}, {0.25f, 0.06f}, {0.5f, 0.12f}, {0.75f, 0.56f}, {1, 1}};
    for (const auto& k : keys)
        EXPECT_NEAR(CMiniSpyGlassLayerEntity::SharpAlpha(k.focus), k.alpha, 1e-6f) << k.focus;

    TSpyRig rig;
    CMiniSpyGlassView* view = rig.Make();
    // far f, middle 2f up to the half and 2(1 - f) after it, near 1 - f.
    const struct {
        float focus, far, middle, near;
    } cases[] = {{0.25f, 0.06f, 0.12f, 0.56f}, {0.5f, 0.12f, 1, 0.12f}, {1, 1, 0, 0}};
    for (const auto& c : cases) {
        view->SetFocus(c.focus);
        EXPECT_NEAR(Trans(*view->FindLayer("plan_1_1")->GetPieces()[0]), c.far, 1e-6f) << c.focus;
        EXPECT_NEAR(Trans(*view->FindLayer("plan_2_1")->GetPieces()[1]), c.middle, 1e-6f) << c.focus;
        EXPECT_NEAR(Trans(*view->FindLayer("plan_3_1")->GetPieces()[0]), c.near, 1e-6f) << c.focus;
        // The blurred pictures stay opaque.
        EXPECT_FALSE(view->FindLayer("plan_1_1")->GetBlurs()[0]->HasAttribute("entity.trans"));
    }
}

TEST(CMiniSpyGlassView, OnlyAReleaseInsideTheTargetWindowSolvesAndThePanStopsAt400)
{
    const struct {
        int dx, dy;
        bool solves;
    } cases[] = {
        {342, -347, true},  {352, -337, true},  {353, -337, false}, {332, -357, true},
        {331, -357, false}, {342, -358, false}, {342, -336, false}, {0, 0, false},
    };
    for (const auto& c : cases) {
        TSpyRig rig;
        CMiniSpyGlassView* view = rig.Make();
        view->Init();
        TSpyRig::Drag(*view, c.dx, c.dy);
        EXPECT_EQ(view->GetPan(), TVec2(static_cast<float>(c.dx), static_cast<float>(c.dy)));
        EXPECT_EQ(view->IsSolving(), c.solves) << c.dx << ", " << c.dy;
        EXPECT_EQ(view->GetDragMode(), 0);
    }
    TSpyRig rig;
    CMiniSpyGlassView* view = rig.Make();
    TSpyRig::Drag(*view, 900, -900);
    EXPECT_EQ(view->GetPan(), TVec2(400, -400));
    TSpyRig::Drag(*view, -2000, 30);
    EXPECT_EQ(view->GetPan(), TVec2(-400, -370));
    // Every part of every plane moved with the pan.
    EXPECT_EQ(view->FindLayer("plan_3_1")->GetPieces()[1]->GetVector("entity.pos"), TVec2(120 - 400, 120 - 370));
}

TEST(CMiniSpyGlassView, APanHoldsThePointerAndMovesByItsHeldMotionUntilTheButtonIsUp)
{
    TSpyRig rig;
    TFakeHold hold;
    PointerHold = &hold;
    CMiniSpyGlassView* view = rig.Make();
    WindowManager->leftDown = true;
    WindowManager->AddHeldMotion(7, 7);  // before the press: not the picture's
    view->OnMouseDown(50, 50);
    EXPECT_TRUE(hold.held);
    EXPECT_EQ(CursorMode, "none");
    EXPECT_EQ(view->GetDragMode(), 2);
    // The held pointer reports distances; the mouse position stays where it was.
    WindowManager->AddHeldMotion(300, -200);
    view->OnMouseMove(50, 50);
    WindowManager->AddHeldMotion(42, -147);
    view->OnMouseMove(50, 50);
    // Less than a pixel is no motion: nothing changes.
    view->OnMouseMove(50, 50);
    EXPECT_EQ(view->GetPan(), TVec2(342, -347));
    view->Update(0.01f);
    EXPECT_TRUE(hold.held);
    WindowManager->leftDown = false;
    view->OnMouseUp(50, 50);
    view->Update(0.01f);
    EXPECT_FALSE(hold.held);
    EXPECT_EQ(CursorMode, "default");
    EXPECT_TRUE(view->IsSolving());
    // A view that closes during a pan lets the pointer go.
    WindowManager->leftDown = true;
    view->OnMouseDown(50, 50);
    EXPECT_TRUE(hold.held);
    view->OnClose();
    EXPECT_FALSE(hold.held);
}

TEST(CMiniSpyGlassView, TheTrackMakesTheKnobJumpTheKnobDoesNot)
{
    TSpyRig rig;
    CMiniSpyGlassView* view = rig.Make();
    CMiniSpyGlassSliderEntity* slider = view->GetSlider();
    WindowManager->leftDown = true;
    view->OnMouseDown(210, 515);
    EXPECT_EQ(view->GetDragMode(), 1);
    EXPECT_EQ(slider->GetSliderValue(), 0);
    view->OnMouseMove(285, 600);
    EXPECT_FLOAT_EQ(slider->GetSliderValue(), 0.25f);
    EXPECT_FLOAT_EQ(view->GetFocus(), 0.25f);
    view->OnMouseMove(900, 515);
    EXPECT_EQ(slider->GetSliderValue(), 1);
    EXPECT_EQ(slider->GetVisual()->GetVector("entity.pos"), TVec2(510, 515));
    WindowManager->leftDown = false;
    view->Update(0.01f);
    EXPECT_EQ(view->GetDragMode(), 0);
    // A press on the track away from the knob: the knob jumps there and is dragged on.
    WindowManager->leftDown = true;
    view->OnMouseDown(360, 520);
    EXPECT_EQ(view->GetDragMode(), 1);
    EXPECT_FLOAT_EQ(slider->GetSliderValue(), 0.5f);
    view->OnMouseMove(100, 520);
    EXPECT_EQ(slider->GetSliderValue(), 0);
    EXPECT_EQ(view->GetPan(), TVec2());
}

TEST(CMiniSpyGlassView, TheGlideTakesHalfASecondFromWhereThingsStandAndFinishesOnce)
{
    TSpyRig rig;
    CMiniSpyGlassView* view = rig.Make();
    view->Init();
    TSpyRig::Drag(*view, 332, -337);
    // A further release during the glide starts it again from the slider's value now.
    view->GetSlider()->SetValue(0.5f);
    view->CheckPan();
    view->Update(0.25f);
    EXPECT_EQ(view->GetPan(), TVec2(337, -342));
    EXPECT_FLOAT_EQ(view->GetSlider()->GetSliderValue(), 0.75f);
    EXPECT_EQ(CurrentMiniFinish, nullptr);
    view->Update(0.25f);
    EXPECT_EQ(view->GetPan(), TVec2(342, -347));
    EXPECT_EQ(view->GetSlider()->GetSliderValue(), 1);
    EXPECT_FALSE(view->IsSolving());
    ASSERT_NE(CurrentMiniFinish, nullptr);
    rig.RunBurst(*view);
    EXPECT_TRUE(view->IsDone());
    EXPECT_EQ(rig.Count("hook OnReady room -> true"), 1);
    // Solved: presses pan nothing and releases start nothing.
    TSpyRig::Drag(*view, -50, 0);
    EXPECT_EQ(view->GetPan(), TVec2(342, -347));
    EXPECT_FALSE(view->IsSolving());
}

TEST(CMiniSpyGlassView, SkipAndFastForwardSolveItAndASolvedPuzzleOpensSolved)
{
    {
        TSpyRig rig;
        CMiniSpyGlassView* view = rig.Make();
        view->Init();
        EXPECT_FALSE(view->OnSkip());
        EXPECT_TRUE(view->IsSolving());
        EXPECT_FALSE(view->PlayEnding(false));
        EXPECT_TRUE(view->PlayEnding(true));
        EXPECT_EQ(view->GetPan(), TVec2(342, -347));
    }
    TSpyRig rig;
    // A solved puzzle's burst was recorded when it was solved.
    TProfileStore* store = ProfileStore();
    store->SetString(CMiniGame::FinishKey("room"), "true", store->GetCurrentUser());
    CMiniSpyGlassView* solved = rig.Make(R"(is_init="true" is_done="true")");
    EXPECT_EQ(solved->GetPan(), TVec2(342, -347));
    EXPECT_EQ(solved->GetSlider()->GetSliderValue(), 1);
    EXPECT_EQ(CurrentMiniFinish, nullptr);
}

TEST(CMiniSpyGlassView, SavesNoPanAndARebuiltPuzzleStartsAfresh)
{
    TSpyRig rig;
    CMiniSpyGlassView* view = rig.Make();
    TSpyRig::Drag(*view, 120, 80);
    TXmlNode saved(view->GetKind());
    view->Save(saved);
    saved.Flush();
    saved.RestartChildren();
    auto* again = SafeCast<CMiniSpyGlassView>(rig.quest->CreateView(saved));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetPan(), TVec2());
    ASSERT_NE(again->FindLayer("plan_1_1"), nullptr);
    EXPECT_EQ(again->FindLayer("plan_1_1")->GetPieces().size(), 4u);
}

TEST(CMiniSpyGlassView, MissingPartsAndAnEmptyRunAreLeftOutWithAMessage)
{
    TSpyRig rig;
    testing::internal::CaptureStderr();
    auto* view = SafeCast<CMiniSpyGlassView>(rig.MakePuzzle(
        R"(<LAYER id="plan_1_1" idd="nothing"/><SLIDER id="slider" x_max="210" y_max="515"/>)", "", "MINISPYGLASSVIEW"));
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->FindLayer("plan_1_1")->GetPieces().empty());
    EXPECT_NE(errors.find("no layer nothing_1"), std::string::npos) << errors;
    EXPECT_NE(errors.find("run from x 210"), std::string::npos) << errors;
    // The empty run jumps to its end; no plane but the far one is driven.
    view->GetSlider()->DragTo(TPoint(210, 515));
    EXPECT_EQ(view->GetSlider()->GetSliderValue(), 1);
    view->SetFocus(0.3f);
    view->Update(0.1f);
}

// The pan that finds the picture wins: a save at any frame of the glide and
// the burst builds the picture found and done once.
TEST(CMiniSpyGlassView, AWinByTheFindingPanIsKeptAtEveryFrameOfWhatFollows)
{
    TSpyRig rig;
    TClosingRuns runs(
        rig, "room",
        [&rig]() -> CMiniGame* { return rig.Make(); },
        [](CMiniGame& game) {
            game.Init();
            TSpyRig::Drag(static_cast<CMiniSpyGlassView&>(game), 332, -337);
        });
    ExpectAWinKeptFromItsWinningMove(runs);
    // Won by play, it takes no more moves.
    ExpectAWonPuzzleTakesNoMove(WonRunsOf(runs));
}
