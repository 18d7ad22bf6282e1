#include "engine/window/TCursorManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation/CAnimModel.h"
#include "animation/CAnimator.h"
#include "engine/data/TProfileStore.h"
#include "engine/window/TWindowManager.h"
#include "tests/support/TestSupport.h"

namespace {
// The system pointer as a record: its shape, whether shown and every show call.
class TFakeSystemCursor : public ISystemCursor {
public:
    void SetCursor(EShape s) override { shape = s; }
    EShape GetCursor() const override { return shape; }
    void ShowCursor(bool show) override { shows.push_back(show); }
    EShape shape = kArrow;
    std::vector<bool> shows;
};

// A picture model without a picture: counts its draws.
class TTestSprite : public CSpriteTransformModel {
public:
    TTestSprite(CAnimator* owner, const std::string& name) : CSpriteTransformModel(owner, name) {}
    void Render() override { ++draws; }
    void Update(float) override {}
    int draws = 0;
};

const char* const kModes[] = {"default", "lupa", "six", "hand", "apply", "away", "arrow_down", "away_down"};

// A sandbox with one cursor animator file per mode, a profile store and the
// window and cursor managers; every global is put back at the end.
class TCursorFixture {
public:
    TCursorFixture()
    {
        for (const char* mode : kModes)
            sandbox.Dir().Write(std::string("assets/cursors/") + mode + ".xml",
                                "<ANIMATOR><ANIMATION name=\"default\"/><ANIMATION name=\"click\"/></ANIMATOR>");
        CreateProfileStore();
        CreateWindowManager();
        SystemCursor = &system;
        for (const char* mode : kModes) {
            CursorManager->RegisterCursor(std::string("cursors/") + mode + ".xml", mode);
            sprites.push_back(new TTestSprite(CursorAnimators[mode].get(), "cursor"));
            CursorAnimators[mode]->AddModelBack(sprites.back());
            CursorAnimators[mode]->AddModelBack(new TTestSprite(CursorAnimators[mode].get(), "item"));
        }
        CursorManager->SetCursorMode("default");
    }
    ~TCursorFixture()
    {
        DestroyWindowManager();
        DestroyProfileStore();
        SystemCursor = nullptr;
        CursorMode.clear();
        CursorAnimator = nullptr;
        SoftwareCursorVisible = true;
        CursorHidden = false;
        MousePos = TPoint();
    }
    TVec2 CursorPos() { return CursorAnimator->GetVector("cursor.pos"); }

    TSandbox sandbox;
    TFakeSystemCursor system;
    std::vector<TTestSprite*> sprites;
};
} // namespace

TEST(TCursorManager, ModeSelectsSystemCursorAndSoftwareCursorPerSetting)
{
    using S = ISystemCursor;
    struct SRow {
        const char* mode;
        S::EShape hardShape;  // with "hardcursor" on
        bool softOff, softOn; // software cursor drawn with the setting off / on
    };
    const SRow rows[] = {
        {"default", S::kArrow, false, false}, {"", S::kArrow, false, false},
        {"six", S::kSix, true, false},        {"hand", S::kHand, true, false},
        {"lupa", S::kLupa, true, false},      {"away", S::kAway, true, false},
        {"arrow_down", S::kAwayDown, true, false}, {"apply", S::kLupa, true, true},
        {"away_down", S::kLupa, true, false}, {"unknown", S::kLupa, false, false},
    };
    for (bool hard : {false, true}) {
        for (const SRow& row : rows) {
            TCursorFixture f;
            ProfileStore()->SetHardCursor(hard);
            CursorManager->SetCursorMode("default");
            // A shape left over from before shows which modes leave the system cursor alone.
            f.system.shape = S::kLupa;
            CursorManager->SetCursorMode(row.mode);
            SCOPED_TRACE(std::string(row.mode) + (hard ? " hard" : " soft"));
            EXPECT_EQ(f.system.shape, hard ? row.hardShape : S::kApp);
            EXPECT_EQ(SoftwareCursorVisible, hard ? row.softOn : row.softOff);
        }
    }
}

TEST(TCursorManager, VisibilityChangesOnTheSecondSyncThatNeedsIt)
{
    TCursorFixture f;
    EXPECT_EQ(CursorMode, "default");
    EXPECT_FALSE(SoftwareCursorVisible);
    CursorManager->SetCursorMode("hand");
    EXPECT_TRUE(SoftwareCursorVisible);
    EXPECT_EQ(CursorManager->GetCursorMode(), "hand");
    CursorManager->SyncHardwareCursor();
    EXPECT_TRUE(f.system.shows.empty());
    CursorManager->SyncHardwareCursor();
    EXPECT_EQ(f.system.shows, std::vector<bool>({false}));

    CursorManager->SetCursorMode("default");
    EXPECT_EQ(CursorManager->GetCursorMode(), "none");
    CursorManager->SyncHardwareCursor();
    CursorManager->SyncHardwareCursor();
    EXPECT_EQ(f.system.shows, std::vector<bool>({false, true}));
    EXPECT_EQ(CursorManager->GetCursorMode(), "default");

    // A latch left set by a need that went away makes the next change immediate.
    CursorManager->SetCursorMode("lupa");
    CursorManager->SyncHardwareCursor();
    CursorManager->SetCursorMode("default");
    CursorManager->SyncHardwareCursor();
    CursorManager->SetCursorMode("lupa");
    CursorManager->SyncHardwareCursor();
    EXPECT_EQ(f.system.shows, std::vector<bool>({false, true, false}));

    CursorManager->SetCursorMode("none");
    EXPECT_FALSE(SoftwareCursorVisible);
    EXPECT_EQ(CursorManager->GetCursorMode(), "none");
}

TEST(TCursorManager, CursorFollowsMouseShortOfTheRightAndBottomEdges)
{
    TCursorFixture f;
    CursorManager->SetCursorMode("hand");
    const struct { int x, y; float ex, ey; } rows[] = {{1280, 768, 1276, 764}, {-10, 5, -10, 5}, {300, 200, 300, 200}};
    for (const auto& r : rows) {
        CursorManager->MoveCursor(r.x, r.y);
        EXPECT_EQ(f.CursorPos().x, r.ex);
        EXPECT_EQ(f.CursorPos().y, r.ey);
    }
    // Selecting a mode puts its cursor at the mouse at once.
    MousePos = TPoint(50, 60);
    CursorManager->SetCursorMode("lupa");
    EXPECT_EQ(f.CursorPos().x, 50);
    EXPECT_EQ(f.CursorPos().y, 60);
}

TEST(TCursorManager, HeldItemPictureFitsA65PixelBoxAndIsNeverEnlarged)
{
    TCursorFixture f;
    const struct { int w, h; float scale; bool noCursor; } rows[] = {
        {130, 65, 0.5f, false}, {40, 20, 1.0f, false}, {65, 260, 0.25f, false}, {40, 20, 1.0f, true}};
    for (const auto& r : rows) {
        CursorManager->heldItemSource = [&](SHeldItemPicture& item) {
            item.width = r.w;
            item.height = r.h;
            item.noCursor = r.noCursor;
            return true;
        };
        CursorManager->SetCursorMode("apply");
        EXPECT_FLOAT_EQ(CursorAnimator->GetFloat("item.scale"), r.scale);
        // "cursor" = "none": the item is carried without a cursor picture.
        EXPECT_EQ(SoftwareCursorVisible, !r.noCursor);
        CursorManager->SetCursorMode("default");
    }
}

TEST(TCursorManager, HiddenCursorIgnoresModesDrawsNothingAndComesBack)
{
    TCursorFixture f;
    CursorManager->SetCursorMode("hand");
    CursorManager->HideCursor();
    CursorManager->SetCursorMode("lupa");
    EXPECT_EQ(CursorMode, "hand");
    CursorManager->RenderCursor();
    EXPECT_EQ(f.sprites[3]->draws, 0);
    CursorManager->UnhideCursor();
    EXPECT_EQ(CursorMode, "hand");
    CursorManager->RenderCursor();
    EXPECT_EQ(f.sprites[3]->draws, 1);
    // "away_down" and "arrow_down" come from one file but are two animators.
    EXPECT_NE(CursorAnimators["away_down"].get(), CursorAnimators["arrow_down"].get());
}

TEST(TCursorManager, AGoneManagerLeavesNoCursorBehind)
{
    {
        TCursorFixture f;
        CursorManager->SetCursorMode("lupa");
        ASSERT_NE(CursorAnimator, nullptr);
        DestroyCursorManager();
        EXPECT_EQ(CursorAnimator, nullptr);
        // A mouse move and a frame later in the same process reach no freed animator.
        CreateCursorManager();
        CursorManager->MoveCursor(100, 100);
        CursorManager->UpdateCursor(0.1f);
        CursorManager->RenderCursor();
    }
    EXPECT_EQ(CursorAnimator, nullptr);
}

// The string-free test gives the answer of comparing the shown mode, for every
// mode set, setting, system-cursor state and mode asked about.
TEST(TCursorManager, IsCursorModeAgreesWithTheShownMode)
{
    for (bool hard : {false, true}) {
        TCursorFixture f;
        ProfileStore()->SetHardCursor(hard);
        for (const char* set : kModes) {
            for (bool systemShown : {true, false}) {
                // A software cursor hides the system one, the default shows it
                // again: two syncs make the change.
                CursorManager->SetCursorMode(systemShown ? "default" : "hand");
                CursorManager->SyncHardwareCursor();
                CursorManager->SyncHardwareCursor();
                CursorManager->SetCursorMode(set);
                const std::string shown = CursorManager->GetCursorMode();
                for (const char* asked : {"default", "none", "apply", "arrow_down", "hand", ""}) {
                    SCOPED_TRACE(std::string(set) + " asked " + asked + (hard ? " hard" : " soft") +
                                 (CursorManager->IsHardwareCursorShown() ? " shown" : " hidden"));
                    EXPECT_EQ(CursorManager->IsCursorMode(asked), shown == asked);
                }
            }
        }
    }
}
