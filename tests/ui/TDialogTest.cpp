/*
 * Builds dialogs from packed folders and checks their window rectangle, texts, buttons and mouse
 * handling. The first layer gives the window its size, while the models are placed relative to the
 * union of the layers, so screen and model coordinates differ. Buttons and texts attach to models
 * by layer name, with words from the string table; a name that is not found prints one line and
 * changes nothing. A release goes from the dialog to its buttons and comes back as OnCommand of
 * the concrete class, which may even delete the dialog.
 */
#include <gtest/gtest.h>

#include "engine/assets/TLayeredImage.h"
#include "engine/render/TSprite.h"
#include "engine/text/CText.h"
#include "engine/window/TCursorManager.h"
#include "tests/ui/DialogTestEnv.h"
#include "ui/dialogs/TDialog.h"
#include "ui/dialogs/TWindowFader.h"

namespace {

using Env = TDialogTestEnv;

// A dialog that records its commands; a command may be told to do harm.
class TRecordingDialog : public TDialog {
public:
    explicit TRecordingDialog(const std::string& folder) : TDialog(folder) {}
    void OnCommand(const std::string& name) override
    {
        // The name is stored first and no member is touched after the callback, because the
        // callback may delete this dialog.
        commands.push_back(name);
        if (onCommand)
            onCommand(name);
    }
    std::vector<std::string> commands;
    std::function<void(const std::string&)> onCommand;
};

class TDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.WriteFolder("buttons/", {SolidPicture("button", 120, 40, 0xFF808080u, 0, 0, false),
                                     SolidPicture("button_move", 120, 40, 0xFFC0C0C0u, 0, 0, false)});
        // Loads the common button sheet before a dialog is made; AddButton finds the picture
        // "button" in it, which the dialog's own folder does not have.
        AssetManager()->GetLayers("buttons/");
        // The frame is the first layer; the union is larger (the ribbon sticks out).
        env.WriteFolder("dialogs/ask/", {SolidPicture("back", 400, 200, 0xFF204060u, 440, 284),
                                         SolidPicture("ribbon", 500, 20, 0xFF602040u, 390, 270),
                                         LayerBox("_$caption", 460, 300, 360, 60),
                                         LayerBox("yes", 480, 400, 120, 40),
                                         LayerBox("no", 680, 400, 120, 40),
                                         SolidPicture("close", 20, 20, 0xFFFF0000u, 810, 290)});
        // "no" has no entry on purpose: its button must come out without a caption.
        env.strings.Insert("yes", "Yes");
        env.strings.Insert("ask_text", "Really?");
    }
    Env env;
};

// Returns exactly what the body printed, so a comparison also shows extra or repeated lines. Calls
// must not be nested, as googletest allows one capture of standard error at a time.
std::string Captured(const std::function<void()>& body)
{
    testing::internal::CaptureStderr();
    body();
    return testing::internal::GetCapturedStderr();
}

} // namespace

TEST_F(TDialogTest, SizeIsTheFirstLayersAndTheWindowIsCentredWithTruncation)
{
    // The canvas is 1280 × 768. A width of 1000 leaves 280, so the left edge is 140. A width of
    // 1001 leaves 279, and half of it is cut to 139. A width of 1400 leaves -120, so the window
    // starts at -60 and sticks out on both sides.
    struct Case {
        int width, height;
        TRect rect;
    } cases[] = {{1000, 300, TRect(140, 234, 1140, 534)}, {1001, 301, TRect(139, 233, 1140, 534)},
                 {1400, 10, TRect(-60, 379, 1340, 389)}};
    for (const Case& c : cases) {
        const std::string folder = "dialogs/w" + std::to_string(c.width) + "/";
        env.WriteFolder(folder, {LayerBox("frame", 0, 0, c.width, c.height)});
        TDialog dialog(folder);
        EXPECT_EQ(dialog.GetRect(), c.rect) << c.width;
    }
    TDialog ask("dialogs/ask/");
    // The 400 × 200 of "back" count, not the 500 of the wider ribbon: (1280 - 400) / 2 = 440 and
    // (768 - 200) / 2 = 284.
    EXPECT_EQ(ask.GetRect(), TRect(440, 284, 840, 484));
    EXPECT_EQ(ask.GetName(), "dialogs/ask/");
    // The layers keep their places relative to the union's top-left corner (390, 270).
    EXPECT_EQ(ask.animator.GetVector("back.pos"), TVec2(440 + 200 - 390, 284 + 100 - 270));
    EXPECT_EQ(ask.animator.GetVector("ribbon.pos"), TVec2(250, 10));
}

TEST_F(TDialogTest, FolderWithoutLayersKeepsTheFullCanvas)
{
    TDialog dialog("dialogs/nothing/");
    EXPECT_EQ(dialog.GetLayers(), nullptr);
    EXPECT_EQ(dialog.GetRect(), TRect(0, 0, 1280, 768));
    // Without layers not even the four group models are made.
    EXPECT_EQ(dialog.animator.GetModelCount(), 0);
}

TEST_F(TDialogTest, AnimatorFileModelIsReusedOnItsLayer)
{
    // Must be written before the dialog is made, since the constructor reads it. Its "close" model
    // bears the name of a layer, so the two have to become one.
    env.WriteAsset("dialogs/ask/animator.xml",
                   "<ANIMATOR><MODEL type=\"sprite\" id=\"close\" scale=\"1.5\"/>"
                   "<ANIMATION name=\"show\"/></ANIMATOR>");
    TDialog dialog("dialogs/ask/");
    EXPECT_NE(dialog.animator.GetAnimation("show"), nullptr);
    int closes = 0;
    for (int i = 0; i < dialog.animator.GetModelCount(); ++i)
        closes += dialog.animator.GetModelAt(i)->GetName() == "close";
    EXPECT_EQ(closes, 1);
    // The layer is 20 × 20 at (810, 290), so its centre is (820, 300); less the union's corner
    // that is (430, 30).
    EXPECT_EQ(dialog.animator.GetVector("close.pos"), TVec2(820 - 390, 300 - 270));
}

TEST_F(TDialogTest, CaptionComesFromTheStringTableOnly)
{
    TDialog dialog("dialogs/ask/");
    // With an empty second argument the button takes the model of its own name. The third argument
    // names the picture, whose size of 120 × 40 also sets the caption's box.
    dialog.AddButton("yes", "", "button");
    dialog.AddButton("no", "", "button");
    ASSERT_EQ(dialog.GetButtons().size(), 2u);
    auto* caption = SafeCast<CText>(dialog.animator.GetModel("yes_text"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text, "Yes");
    EXPECT_EQ(caption->style.width, 108);   // 90 % of 120
    EXPECT_EQ(caption->style.height, 20);   // half of 40
    // No entry in the table means no text model at all, rather than a caption showing the key.
    EXPECT_EQ(dialog.animator.GetModel("no_text"), nullptr);
    // The caption moves with the button's layer.
    EXPECT_EQ(caption->pos.Get(), dialog.animator.GetVector("yes.pos"));
    // Takes away the layer's offset from the group. The sprite falls onto the group's position,
    // and the caption has to follow it there in the same update.
    SafeCast<CVectorHandle>(dialog.animator.GetHandle("yes_pos.shift"))->Set(TVec2(0, 0));
    dialog.Update(0);
    EXPECT_EQ(caption->pos.Get(), dialog.animator.GetVector("pos.h"));
}

TEST_F(TDialogTest, SetTextFallsBackToTheKeyAndWrapsItalicAroundBold)
{
    TDialog dialog("dialogs/ask/");
    auto* caption = SafeCast<CText>(dialog.animator.GetModel("_$caption"));
    ASSERT_NE(caption, nullptr);
    dialog.SetText("_$caption", "ask_text");
    EXPECT_EQ(caption->text, "Really?");
    // Unlike a button's caption, a text with an unknown key shows the key itself. With both styles
    // on, bold is the inner tag.
    dialog.SetText("_$caption", "missing_key", true, true);
    EXPECT_EQ(caption->text, "<i><b>missing_key</b></i>");
    // Plain text is taken as it stands, without a lookup in the string table.
    dialog.SetPlainText("_$caption", "literal", false, false, "questtalk");
    EXPECT_EQ(caption->text, "literal");
    // A font takes the box of the layer of the model's name.
    EXPECT_EQ(caption->style.width, 360);
    EXPECT_EQ(caption->style.height, 60);
}

TEST_F(TDialogTest, MissingModelOrPictureSkipsWithOneLine)
{
    TDialog dialog("dialogs/ask/");
    // "maybe" has no layer and so no model to sit on. The next call has the model but no picture.
    // Neither may leave a button behind, which is why FindButton("yes") fails afterwards.
    EXPECT_EQ(Captured([&] { dialog.AddButton("maybe", "", "button"); }),
              "dialog dialogs/ask/: no sprite model \"maybe\" for the button \"maybe\"\n");
    EXPECT_EQ(Captured([&] { dialog.AddButton("yes", "", "nopicture"); }), "button: no picture \"nopicture\"\n");
    EXPECT_EQ(Captured([&] { dialog.SetText("_$none", "ask_text"); }), "dialog dialogs/ask/: no text model \"_$none\"\n");
    EXPECT_EQ(Captured([&] { EXPECT_EQ(dialog.FindButton("yes"), nullptr); }),
              "dialog dialogs/ask/: no button \"yes\"\n");
    EXPECT_TRUE(dialog.GetButtons().empty());
}

TEST_F(TDialogTest, DialogPictureRegionWinsOverTheCommonSheet)
{
    TDialog dialog("dialogs/ask/");
    dialog.AddButton("shut", "close", "close");
    ASSERT_EQ(dialog.GetButtons().size(), 1u);
    TRect r;
    SafeCast<CSpriteAnimModel>(dialog.animator.GetModel("close"))->GetSprite()->GetSourceRect(r.left, r.top, r.right, r.bottom);
    // The rectangle is compared with the region in the dialog's own image, which shows where the
    // picture was taken from.
    EXPECT_EQ(r, dialog.GetLayers()->FindRegion("close")->GetRect());
}

TEST_F(TDialogTest, ReleaseSendsTheCommandToTheConcreteDialogAndConsumesEvents)
{
    TRecordingDialog dialog("dialogs/ask/");
    dialog.AddButton("yes", "", "button");
    dialog.AddButton("no", "", "button");
    // Mouse points are in the coordinates of the models. "yes" has its centre at (540, 420) on the
    // canvas, less (390, 270) that is (150, 150); "no" lies at (350, 150), so this point misses
    // it.
    const TVec2 yes = dialog.animator.GetVector("yes.pos");
    const int x = static_cast<int>(yes.x), y = static_cast<int>(yes.y);
    EXPECT_TRUE(dialog.OnMouseDown(x, y));
    // (1, 1) is over neither button, yet the answer is true: the dialog consumes mouse events
    // whether or not a button was hit.
    EXPECT_TRUE(dialog.OnMouseMove(1, 1));
    EXPECT_TRUE(dialog.OnMouseUp(x, y));
    EXPECT_TRUE(dialog.OnMouseUp(1, 1));
    EXPECT_EQ(dialog.commands, std::vector<std::string>{"yes"});
}

TEST_F(TDialogTest, CommandThatEndsTheGameOrTheDialogStopsTheRelease)
{
    // Two buttons on one spot: the first one's command pulls the world away.
    auto* dialog = new TRecordingDialog("dialogs/ask/");
    dialog->AddButton("yes", "", "button");
    // Placed on the model of "yes", so one release hits both buttons, and only a loop that stops
    // early keeps "again" from sending.
    dialog->AddButton("again", "yes", "button");
    const TVec2 at = dialog->animator.GetVector("yes.pos");
    // Kept so that the global can be put back before the fixture's teardown, which destroys the
    // window manager.
    TWindowManager* manager = WindowManager;
    dialog->onCommand = [&](const std::string&) { WindowManager = nullptr; };
    dialog->OnMouseUp(static_cast<int>(at.x), static_cast<int>(at.y));
    WindowManager = manager;
    EXPECT_EQ(dialog->commands, std::vector<std::string>{"yes"});

    // A command that deletes its own dialog ends the loop without touching it.
    std::vector<std::string> seen;
    // The names go into a list outside the dialog, because the dialog's own list is deleted with
    // it.
    dialog->onCommand = [&](const std::string& name) {
        seen.push_back(name);
        delete dialog;
    };
    // Becomes null when the dialog is deleted, so it can be asked afterwards, when the raw pointer
    // may no longer be used.
    TSafePointer<TWindow*> watch(dialog);
    dialog->OnMouseUp(static_cast<int>(at.x), static_cast<int>(at.y));
    EXPECT_EQ(watch.GetRaw(), nullptr);
    EXPECT_EQ(seen, std::vector<std::string>{"yes"});
}

TEST_F(TDialogTest, MovingOverADialogBringsTheDefaultCursor)
{
    ASSERT_NE(CursorManager, nullptr);
    CursorManager->RegisterCursor("cursors/default.xml", "default");
    CursorManager->RegisterCursor("cursors/hand.xml", "hand");
    TDialog dialog("dialogs/ask/");
    CursorManager->SetCursorMode("hand");
    // Makes sure that the mode really was another one; otherwise "default" after the move would
    // prove nothing.
    ASSERT_EQ(CursorManager->GetCursorMode(), "hand");
    dialog.OnMouseMove(10, 10);
    EXPECT_EQ(CursorManager->GetCursorMode(), "default");
}

TEST_F(TDialogTest, FadedDialogAnswersForItselfAndTheWindow)
{
    TFadedDialog faded(nullptr, "dialogs/ask/");
    EXPECT_TRUE(faded.IsKindOf(TFadedDialog::ClassId()));
    EXPECT_TRUE(faded.IsKindOf(TWindow::ClassId()));
    // The fader is something the dialog refers to, not a class it derives from, and it may be null
    // as here.
    EXPECT_FALSE(faded.IsKindOf(TWindowFader::ClassId()));
    EXPECT_EQ(faded.GetFader(), nullptr);
}
