/*
 * Runs the penalty window from start to finish and checks that it hides the cursor, keeps clicks
 * from the scene and leaves by itself. The fixture writes the animator and cursor files, then
 * shows a scene that counts clicks; the penalty is built on that scene when a test first needs it.
 * Start comes before Show, and the tests then advance frames and read the outcome from the window
 * list, the cursor state and the logged sounds.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/window/TCursorManager.h"
#include "quest/CQuest.h"
#include "scene/dynamic/CDynMeshObject.h"
#include "scene/dynamic/CDynamicObject.h"
#include "screens/menus/CPunishment.h"
#include "tests/scene/DynTestSupport.h"
#include "tests/screens/SettingsTestEnv.h"

namespace {

// The game scene under the penalty, counting the mouse events reaching it.
class TCountingScene : public CQuest {
public:
    bool OnMouseDown(int, int) override { return ++presses, true; }
    bool OnMouseUp(int, int) override { return ++releases, true; }
    int presses = 0, releases = 0;
};

bool IsShown(const TWindow* w) { return std::find(ShownWindows.begin(), ShownWindows.end(), w) != ShownWindows.end(); }

// "dialogs/punishment/animator.xml": the mesh object "anim" with a ten-frame
// "default" at 50 ms a frame and four mesh objects, three of which the
// penalty hides as it starts.
class CPunishmentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallSceneModels();
        env.WritePng("dyn/red.png", 4, 4, 0xFFFF0000u);
        std::string description = "frames 0 9\nanimation default 0 9 0\nmaterial 0 dyn/red.png\n";
        // The names matter: the penalty hides "fill_purple", "hallo" and "fill_pink", while "back"
        // has to stay visible.
        for (const char* object : {"back", "fill_purple", "hallo", "fill_pink"})
            description += DynQuad(object, 0, 640, 384, 0, 100, 100, 10, 5);
        env.sandbox.Dir().Write("assets/dialogs/punishment/anim.dyn", DynFileBytes(description));
        // Written before the scene is made: its HUD bar loads the penalty's animator too.
        env.WriteAsset("dialogs/punishment/animator.xml",
                       meshless ? std::string("<ANIMATOR/>")
                                : std::string("<ANIMATOR><MODEL type=\"dynamic_object\" id=\"anim\" "
                                              "script=\"assets/dialogs/punishment/anim.dyn\" anim_speed=\"50\"/>"
                                              "</ANIMATOR>"));
        env.WriteAsset("cursors/default.xml", "<ANIMATOR><MODEL type=\"sprite\" id=\"cursor\"/></ANIMATOR>");
        CursorManager->RegisterCursor("cursors/default.xml", "default");
        CursorManager->RegisterCursor("cursors/default.xml", "lupa");
        scene = new TCountingScene();
        WindowManager->Show(scene);
    }
    void Make() { penalty = std::make_unique<CPunishment>(scene); }
    void TearDown() override
    {
        // A penalty still on screen leaves the window list before it is destroyed, or the list
        // would keep a pointer to a deleted window.
        if (IsShown(penalty.get()))
            WindowManager->Hide(penalty.get());
        penalty.reset();
        // The flag is global and outlives the fixture, so a test that ends in mid-penalty must not
        // pass it on.
        CursorHidden = false;
    }
    // An existing penalty is reused, so a second call replays the same object, and a test may call
    // Make first to look at it before it starts.
    void StartAndShow()
    {
        if (!penalty)
            Make();
        penalty->Start();
        WindowManager->Show(penalty.get());
    }
    // The object must exist in the loaded mesh, since the result of the lookup is used without a
    // check.
    bool Visible(const char* object) { return penalty->GetAnimation()->FindObject(object)->visible; }

    bool meshless = false;
    TSettingsTestEnv env;
    TCountingScene* scene = nullptr;
    std::unique_ptr<CPunishment> penalty;
};

} // namespace

TEST_F(CPunishmentTest, WhilePlayingTheCursorIsHiddenAndNoClickReachesTheScene)
{
    Make();
    ASSERT_TRUE(penalty->GetAnimation());
    StartAndShow();
    EXPECT_TRUE(env.Logged("sound punish"));
    EXPECT_TRUE(CursorHidden);
    for (const char* object : {"fill_purple", "hallo", "fill_pink"})
        EXPECT_FALSE(Visible(object)) << object;
    EXPECT_TRUE(Visible("back"));
    TSettingsTestEnv::Frames(2);
    TSettingsTestEnv::Click(640, 384);
    TSettingsTestEnv::Click(10, 10);
    // Even input that gets past the cursor's guard stops at the penalty.
    CursorHidden = false;
    TSettingsTestEnv::Click(640, 384);
    CursorHidden = true;
    // Neither counter ever goes down, so a sum of 0 proves that both are 0.
    EXPECT_EQ(scene->presses + scene->releases, 0);
    EXPECT_TRUE(IsShown(penalty.get()));
}

TEST_F(CPunishmentTest, AtTheEndTheWindowHidesItselfWithTheDefaultCursorBack)
{
    // Starting from a cursor other than "default" makes the later check prove a real change back.
    CursorManager->SetCursorMode("lupa");
    StartAndShow();
    // The animation lasts 10 x 50 = 500 ms, which thirty updates are meant to outlast.
    TSettingsTestEnv::Frames(30);
    EXPECT_FALSE(IsShown(penalty.get()));
    EXPECT_EQ(penalty->GetParent(), nullptr);
    EXPECT_FALSE(CursorHidden);
    EXPECT_EQ(CursorMode, "default");
    // The system pointer comes back with the next frames' cursor sync.
    CursorManager->SyncHardwareCursor();
    CursorManager->SyncHardwareCursor();
    EXPECT_EQ(CursorManager->GetCursorMode(), "default");
    TSettingsTestEnv::Click(640, 384);
    EXPECT_EQ(scene->presses, 1);
}

TEST_F(CPunishmentTest, SecondPenaltyReplaysTheWholeAnimationFromItsStart)
{
    int firstRun = 0;
    StartAndShow();
    // The limit of 100 turns a penalty that never closes into a failed check instead of an endless
    // loop.
    while (IsShown(penalty.get()) && firstRun < 100) {
        TSettingsTestEnv::Frames(1);
        ++firstRun;
    }
    ASSERT_FALSE(IsShown(penalty.get()));
    StartAndShow();
    EXPECT_EQ(penalty->GetAnimation()->GetCurrentFrame(), 0);
    EXPECT_FALSE(Visible("hallo"));
    EXPECT_TRUE(CursorHidden);
    int secondRun = 0;
    while (IsShown(penalty.get()) && secondRun < 100) {
        TSettingsTestEnv::Frames(1);
        ++secondRun;
    }
    // Equal counts show a full replay; a run resumed near the last frame would close sooner.
    EXPECT_EQ(secondRun, firstRun);
    EXPECT_EQ(env.Count("sound punish"), 2);
}

class CPunishmentMeshlessTest : public CPunishmentTest {
protected:
    void SetUp() override
    {
        // The base SetUp reads this flag when it writes the animator, so it must be set first.
        meshless = true;
        CPunishmentTest::SetUp();
    }
};

TEST_F(CPunishmentMeshlessTest, AnimatorWithoutTheMeshObjectIsReportedAndEndsAtOnce)
{
    // The report is written during construction, so only Make is captured; StartAndShow then finds
    // the penalty already made.
    const std::string err = CapturedStderr([&] { Make(); });
    EXPECT_NE(err.find("\"anim\""), std::string::npos);
    StartAndShow();
    TSettingsTestEnv::Frames(1);
    EXPECT_FALSE(IsShown(penalty.get()));
    EXPECT_FALSE(CursorHidden);
}
