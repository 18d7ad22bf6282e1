#include <gtest/gtest.h>

#include "engine/assets/SheetPacker.h"
#include "engine/assets/TAssetManager.h"
#include "tests/platform/GLTestContext.h"
#include "tests/support/TestSupport.h"
#include "ui/dialogs/TDialog.h"
#include "ui/dialogs/TWindowFader.h"

namespace {

constexpr uint32_t kYellow = 0xFFC8C800u, kDeepBlue = 0xFF000080u, kRed = 0xFFC80000u, kGreen = 0xFF00C800u,
                   kBlue = 0xFF0000FFu, kBlack = 0xFF000000u;

// A picture of two colours, top and bottom half.
SSheetInput Picture(const std::string& name, int w, int h, uint32_t top, uint32_t bottom, bool layer, int x = 0,
                    int y = 0)
{
    SSheetInput in;
    in.name = name;
    in.width = w;
    in.height = h;
    in.hasLayer = layer;
    in.x = x;
    in.y = y;
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            uint32_t c = row < h / 2 ? top : bottom;
            in.rgba.insert(in.rgba.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), uint8_t(c >> 24)});
        }
    return in;
}

SSheetInput Placeholder(const std::string& name, int x, int y, int w, int h)
{
    SSheetInput in;
    in.name = name;
    in.width = w;
    in.height = h;
    in.hasLayer = true;
    in.x = x;
    in.y = y;
    return in;
}

void WriteFolder(const TSandbox& sandbox, const std::string& folder, const std::vector<SSheetInput>& inputs)
{
    SSheetPack pack;
    ASSERT_TRUE(PackSheets(inputs, SSheetPackOptions(), pack));
    ASSERT_TRUE(WriteSheetFolder(pack, (sandbox.Dir().Path() / "assets" / folder).string()));
}

// A dialog of 300 × 200 at (490, 284) on the canvas, yellow above its middle and
// deep blue below, with one button "ok" of 120 × 40 centred at (640, 440).
class TDialogPixelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.Ok());
        WriteFolder(sandbox, "buttons/", {Picture("button", 120, 40, kRed, kRed, false),
                                          Picture("button_move", 120, 40, kGreen, kGreen, false),
                                          Picture("button_down", 120, 40, kBlue, kBlue, false)});
        WriteFolder(sandbox, "dialogs/pix/", {Picture("back", 300, 200, kYellow, kDeepBlue, true, 490, 284),
                                              Placeholder("ok", 580, 420, 120, 40)});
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
        dialog = new TDialog("dialogs/pix/");
        dialog->AddButton("ok", "", "button");
        // The pointer rests on the button (dialog coordinates).
        dialog->OnMouseMove(150, 156);
        gl.BeginFrame();
    }
    void TearDown() override { DestroyAssetManager(); }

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
    gl.BeginFrame();
    fader->RenderTree();
    ExpectDialogPixels();
}

TEST_F(TDialogPixelTest, ScreenCaptureHalvesShowTheWindowTheRightWayUp)
{
    auto fader = std::make_unique<TAutoFader>();
    fader->AddPending(dialog);
    fader->Show();
    gl.BeginFrame();
    fader->RenderTree();
    ExpectDialogPixels();
}
