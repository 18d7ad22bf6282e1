/*
 * Draws one small dialog directly and through two kinds of fader and expects the same pixels each
 * time. SetUp writes button pictures, dialog layers and effect files, then creates the asset
 * manager, builds the dialog and rests the pointer on its button. In the fader tests Show comes
 * before a second BeginFrame, and only the fader is rendered after it, so what the probes see is
 * the fader's picture of the dialog.
 */
#include <gtest/gtest.h>

#include "engine/assets/TAssetManager.h"
#include "tests/platform/GLTestContext.h"
#include "tests/support/SheetFixtures.h"
#include "tests/support/TestSupport.h"
#include "ui/dialogs/TDialog.h"
#include "ui/dialogs/TWindowFader.h"

namespace {

constexpr uint32_t kYellow = 0xFFC8C800u, kDeepBlue = 0xFF000080u, kRed = 0xFFC80000u, kGreen = 0xFF00C800u,
                   kBlue = 0xFF0000FFu, kBlack = 0xFF000000u;

// A picture of two colours, top and bottom half.
SSheetInput TwoTone(const std::string& name, int w, int h, uint32_t top, uint32_t bottom, int x = 0, int y = 0,
                    bool layer = true)
{
    // For the dialog's height of 200, rows 0 to 99 take the top colour; placed at y 284, the
    // border falls on 384.
    return SheetPicture(name, w, h, [=](int, int py) { return py < h / 2 ? top : bottom; }, x, y, layer);
}

void WriteFolder(const TSandbox& sandbox, const std::string& folder, const std::vector<SSheetInput>& inputs)
{
    ASSERT_TRUE(WriteSheetFixture(sandbox.Dir().Path(), folder, inputs));
}

// A dialog of 300 × 200 at (490, 284) on the canvas, yellow above its middle and
// deep blue below, with one button "ok" of 120 × 40 centred at (640, 440).
class TDialogPixelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.Ok());
        // One colour for each button state, so a single pixel tells which picture was drawn; green
        // stands for the hovered one.
        WriteFolder(sandbox, "buttons/", {SolidPicture("button", 120, 40, kRed, 0, 0, false),
                                          SolidPicture("button_move", 120, 40, kGreen, 0, 0, false),
                                          SolidPicture("button_down", 120, 40, kBlue, 0, 0, false)});
        // The box for "ok" has its corner at (580, 420), which puts its centre at (640, 440).
        WriteFolder(sandbox, "dialogs/pix/", {TwoTone("back", 300, 200, kYellow, kDeepBlue, 490, 284),
                                              LayerBox("ok", 580, 420, 120, 40)});
        // The show and hide animations are empty, so the window stays at the canvas centre and the
        // pixel positions hold.
        sandbox.Dir().Write("assets/effects/window_menu.xml",
                            "<ANIMATOR><MODEL type=\"sprite\" id=\"window\" x=\"640\" y=\"384\"/>"
                            "<ANIMATION name=\"show\"/><ANIMATION name=\"hide\"/></ANIMATOR>");
        sandbox.Dir().Write("assets/effects/window.xml",
                            "<ANIMATOR><MODEL type=\"back_sprite\" id=\"window\" x=\"640\" y=\"384\"/>"
                            "<ANIMATION name=\"show\"/><ANIMATION name=\"hide\"/></ANIMATOR>");
        for (const char* backdrop : {"assets/effects/fade_menu.xml", "assets/effects/fade.xml"})
            sandbox.Dir().Write(backdrop, "<ANIMATOR><ANIMATION name=\"show\"/></ANIMATOR>");
        CreateAssetManager();
        AssetManager()->GetLayers("buttons/");
        // The fixture never deletes the dialog: the first test wraps it in a unique_ptr, the
        // others pass it to a fader.
        dialog = new TDialog("dialogs/pix/");
        dialog->AddButton("ok", "", "button");
        // The pointer rests on the button (dialog coordinates).
        dialog->OnMouseMove(150, 156);
        gl.BeginFrame();
    }
    // The test's locals, dialog or fader, are already destroyed when this runs.
    void TearDown() override { DestroyAssetManager(); }

    // The dialog covers x 490 to 789 and y 284 to 483, the button x 580 to 699 and y 420 to 459.
    // An upside-down picture would swap yellow and blue and move the green button into the upper
    // half.
    void ExpectDialogPixels()
    {
        EXPECT_EQ(gl.Pixel(495, 290), kYellow);
        EXPECT_EQ(gl.Pixel(780, 380), kYellow);
        EXPECT_EQ(gl.Pixel(495, 480), kDeepBlue);
        EXPECT_EQ(gl.Pixel(780, 390), kDeepBlue);
        EXPECT_EQ(gl.Pixel(640, 440), kGreen);   // hovered
        EXPECT_EQ(gl.Pixel(581, 421), kGreen);
        EXPECT_EQ(gl.Pixel(698, 458), kGreen);
        EXPECT_EQ(gl.Pixel(575, 440), kDeepBlue);
        EXPECT_EQ(gl.Pixel(485, 300), kBlack);
        EXPECT_EQ(gl.Pixel(640, 490), kBlack);
    }

    TSandbox sandbox;
    TGLTestContext gl;
    TDialog* dialog = nullptr;
};

}  // namespace

TEST_F(TDialogPixelTest, DialogDrawsItsLayersAndTheHoveredButton)
{
    std::unique_ptr<TDialog> owned(dialog);
    // Brings the tree up to date without letting time pass.
    dialog->UpdateTree(0);
    dialog->RenderTree();
    ExpectDialogPixels();
}

TEST_F(TDialogPixelTest, CapturedDialogIsDrawnTheRightWayUpWhereTheDialogIs)
{
    // No window manager: the fader is not shown and stays ours.
    auto fader = std::make_unique<TDialogFader>("effects/window_menu.xml", nullptr);
    fader->AddPending(dialog);
    fader->Show();
    // Starts a new frame after Show, so the dialog has to come from the fader's RenderTree.
    gl.BeginFrame();
    fader->RenderTree();
    ExpectDialogPixels();
}

TEST_F(TDialogPixelTest, ScreenCaptureHalvesShowTheWindowTheRightWayUp)
{
    // Unlike TDialogFader above, this one is given no effect path.
    auto fader = std::make_unique<TAutoFader>();
    fader->AddPending(dialog);
    fader->Show();
    gl.BeginFrame();
    fader->RenderTree();
    ExpectDialogPixels();
}
