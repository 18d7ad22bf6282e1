/*
 * Drives faders through their life with hand-fed update steps: a pending dialog is captured as a
 * picture, the show animation runs, the dialog becomes a child of the fader, and a close request
 * plays the hide animation before the fader is deleted. TWindowFaderTest does this on small
 * generated effect files, so the timing is known, while TDialogFaderDemoTest loads the game's own
 * data. State moves only inside WindowManager->Update, which is why requests and their effects are
 * checked on either side of a Frame call. Fader and dialog may be deleted during an update, so
 * tests that go that far look at them through safe pointers.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "animation/CCellSpriteModel.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/render/TSprite.h"
#include "engine/render/TTexture.h"
#include "engine/text/CText.h"
#include "engine/text/TFontManager.h"
#include "engine/util/EventLog.h"
#include "engine/window/TInputEvent.h"
#include "tests/support/TNullQuest.h"
#include "tests/ui/DialogTestEnv.h"
#include "ui/dialogs/TDialog.h"
#include "ui/dialogs/TWindowFader.h"

namespace {

using Env = TDialogTestEnv;

// A picture model "window" and a backdrop, each animated by "show" and "hide"
// of 0.3 s.
std::string FaderAnimator(const char* type, const char* model)
{
    // The id also forms the handle, as in "window.trans", which show drives linearly from 0 to 1
    // and hide back to 0. After 0.2 s show is two thirds done; after 0.4 s it is over.
    std::string m = model;
    return std::string("<ANIMATOR><MODEL type=\"") + type + "\" id=\"" + m + "\" x=\"640\" y=\"384\"/>" +
           "<ANIMATION name=\"show\" active_func=\"f\"><FUNC type=\"1d\" name=\"f\" handle=\"" + m +
           ".trans\" linear=\"true\"><POINT t=\"0\" val=\"0\"/><POINT t=\"0.3\" val=\"1\"/></FUNC></ANIMATION>" +
           "<ANIMATION name=\"hide\" active_func=\"f\"><FUNC type=\"1d\" name=\"f\" handle=\"" + m +
           ".trans\" linear=\"true\"><POINT t=\"0\" val=\"1\"/><POINT t=\"0.3\" val=\"0\"/></FUNC></ANIMATION>" +
           "</ANIMATOR>";
}

// Counts what the fader tells it.
class TCountingDialog : public TDialog {
public:
    // With deleteWithFader false the fader hands the dialog back at its end, and the test has to
    // delete it.
    TCountingDialog(const std::string& folder, bool deleteWithFader = true)
        : TDialog(folder), deleteWithFader(deleteWithFader)
    {
    }
    void OnClosed() override { ++closed; }
    void OnHide() override { ++hidden; }
    bool DeleteWithFader() override { return deleteWithFader; }
    // Counters instead of flags, so that a second notification shows up as 2.
    int closed = 0, hidden = 0;
    bool deleteWithFader;
};

class TWindowFaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The two _menu files serve the dialog faders made here, with a plain sprite as the window
        // picture. The other two serve TAutoFader, whose window model is a back_sprite.
        env.WriteAsset("effects/window_menu.xml", FaderAnimator("sprite", "window"));
        env.WriteAsset("effects/fade_menu.xml", FaderAnimator("sprite", "shade"));
        env.WriteAsset("effects/window.xml", FaderAnimator("back_sprite", "window"));
        env.WriteAsset("effects/fade.xml", FaderAnimator("sprite", "shade"));
        env.WriteFolder("dialogs/box/", {SolidPicture("back", 300, 100, 0xFF204060u, 100, 100)});
    }
    // Opens a dialog in a fader shown by the window manager.
    void Open(bool deleteWithFader = true, IQuest* quest = nullptr)
    {
        fader = new TDialogFader("effects/window_menu.xml", quest);
        dialog = new TCountingDialog("dialogs/box/", deleteWithFader);
        // The raw pointers dangle once the fader is deleted; the safe pointers turn null and can
        // still be asked.
        faderWatch = fader;
        dialogWatch = dialog;
        // Queued before Show, because showing the fader draws the waiting dialog into its picture.
        fader->AddPending(dialog);
        fader->Show();
    }
    void Frame(float dt) { WindowManager->Update(dt); }
    void Click(int x, int y)
    {
        TInputEvent e;
        e.type = kInputLeftDown;
        e.x = x, e.y = y;
        WindowManager->HandleInput(e);
    }
    // Live means being a child of the fader. This reads the dialog, so it may be called only while
    // the dialog still exists.
    bool DialogIsLive() const { return dialog->GetParent() == fader; }

    Env env;
    TDialogFader* fader = nullptr;
    TCountingDialog* dialog = nullptr;
    TSafePointer<TWindow*> faderWatch, dialogWatch;
};

} // namespace

TEST_F(TWindowFaderTest, DialogGoesLiveWhenShowEnds)
{
    Open();
    EXPECT_EQ(fader->GetDialog(), dialog);
    EXPECT_EQ(fader->GetPendingCount(), 1u);
    // The picture is the dialog drawn into a texture of its size, centred on it.
    auto* picture = SafeCast<CSpriteAnimModel>(fader->animator.GetModel("window"));
    ASSERT_NE(picture, nullptr);
    TTexture* capture = picture->GetTexture().GetRaw();
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(capture->GetWidth(), 300);
    EXPECT_EQ(capture->GetHeight(), 100);
    EXPECT_EQ(fader->animator.GetVector("window.pos"), TVec2(640, 384));
    // The headless device records its draws with their target, so one draw aimed at the capture
    // texture proves that the picture was rendered and not merely allocated.
    bool drewIntoCapture = false;
    for (const auto& draw : env.device->draws)
        drewIntoCapture |= draw.target == capture->GetHandle();
    EXPECT_TRUE(drewIntoCapture);

    // Show lasts 0.3 s: at 0.2 s the dialog is still waiting, and the second step reaches 0.4 s.
    Frame(0.2f);
    EXPECT_FALSE(DialogIsLive());
    Frame(0.2f);
    EXPECT_TRUE(DialogIsLive());
    EXPECT_EQ(fader->GetPendingCount(), 0u);
}

// Both animators read their files over the asset manager's default layered
// image: a model whose texture names one of its layers takes that layer's
// picture and place.
TEST_F(TWindowFaderTest, AnimatorsReadTheirFilesOverTheDefaultLayeredImage)
{
    env.WriteFolder("common/", {SolidPicture("shade", 40, 20, 0xFF102030u, 10, 30)});
    // Replaces the file from SetUp, and does so before Open, during which the fader loads its
    // animators. The model has no position of its own, so its place can come only from the layer.
    env.WriteAsset("effects/fade_menu.xml", "<ANIMATOR><MODEL type=\"sprite\" id=\"shade\" texture=\"shade\"/></ANIMATOR>");
    TLayeredImage* common = AssetManager()->DefaultLayers();
    ASSERT_NE(common, nullptr);
    common->Load("common/");
    Open();
    EXPECT_EQ(fader->animator.layeredImage, common);
    EXPECT_EQ(fader->BackAnimator.layeredImage, common);
    auto* shade = SafeCast<CSpriteAnimModel>(fader->BackAnimator.GetModel("shade"));
    ASSERT_NE(shade, nullptr);
    ASSERT_NE(common->FindRegion("shade"), nullptr);
    EXPECT_EQ(shade->GetTexture().GetRaw(), common->FindRegion("shade")->texture.GetRaw());
    // The layer's corner (10, 30) plus half its size of 40 x 20 gives the centre (30, 40).
    EXPECT_EQ(shade->pos.Get(), TVec2(30, 40));
}

TEST_F(TWindowFaderTest, PendingWindowsAreAcceptedOnlyWhileWaiting)
{
    Open();
    auto* second = new TWindow();
    fader->AddPending(second);   // a dialog fader takes its first window only
    EXPECT_EQ(fader->GetPendingCount(), 1u);
    // A refused window stays with the caller, so the test deletes it; the same goes for late
    // below.
    delete second;

    auto* autoFader = new TAutoFader();
    auto* first = new TWindow();
    first->SetName("first");
    autoFader->AddPending(first);
    autoFader->Show();
    EXPECT_EQ(autoFader->FindPending("first"), first);
    // Raising the dialog fader ends this frame's walk early: the other goes live next frame.
    Frame(0.5f);
    Frame(0.5f);
    EXPECT_EQ(first->GetParent(), autoFader);
    auto* late = new TWindow();
    autoFader->AddPending(late);   // ignored once the content is live
    EXPECT_EQ(autoFader->GetPendingCount(), 0u);
    delete late;
}

TEST_F(TWindowFaderTest, UnclaimedClickClosesAtTheNextUpdateAndOnClosedRunsOnce)
{
    std::vector<std::string> log;
    // The sink holds a reference to the local log, so it has to be removed before the test
    // returns.
    SetEventLogSink([&](const std::string& line) { log.push_back(line); });
    Open();
    Frame(0.5f);
    ASSERT_TRUE(DialogIsLive());
    Click(640, 384);   // on the dialog: it takes the press
    EXPECT_FALSE(fader->IsCloseRequested());
    Click(5, 5);       // outside: the fader asks itself to close
    EXPECT_TRUE(fader->IsCloseRequested());
    // The request only sets a flag. The dialog leaves the fader in the next update, not inside the
    // input handler.
    EXPECT_TRUE(DialogIsLive());
    Frame(0.01f);
    EXPECT_FALSE(DialogIsLive());
    EXPECT_EQ(dialog->hidden, 1);
    EXPECT_EQ(fader->animator.GetCurrentAnimationName(), "hide");
    Frame(0.5f);
    EXPECT_EQ(dialog->closed, 1);
    EXPECT_TRUE(fader->HasFinishedHiding());
    // Once hidden, the fader is out of the shown list but still exists, so it can be queried until
    // the following update deletes it.
    EXPECT_EQ(std::count(ShownWindows.begin(), ShownWindows.end(), fader), 0);
    // Deleted at the next update, after OnClosed has run; never told twice.
    Frame(0.1f);
    EXPECT_EQ(faderWatch.GetRaw(), nullptr);
    EXPECT_EQ(dialogWatch.GetRaw(), nullptr);
    SetEventLogSink(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"dialog open dialogs/box/", "dialog live dialogs/box/",
                                             "dialog hide dialogs/box/", "dialog closed dialogs/box/"}));
}

TEST_F(TWindowFaderTest, DialogThatOutlivesItsFaderIsHandedBack)
{
    Open(false);
    Frame(0.5f);
    fader->RequestClose();
    // One long update both starts the hide animation and runs it past its 0.3 s; the short one
    // after it deletes the fader.
    Frame(0.5f);
    Frame(0.1f);
    EXPECT_EQ(faderWatch.GetRaw(), nullptr);
    // The watch still points to the dialog, so it was not deleted with the fader and belongs to
    // the test again.
    ASSERT_EQ(dialogWatch.GetRaw(), dialog);
    EXPECT_EQ(dialog->GetParent(), nullptr);
    EXPECT_EQ(dialog->closed, 1);
    delete dialog;
}

TEST_F(TWindowFaderTest, CloseAskedDuringShowHidesBeforeTheContentGoesLive)
{
    Open();
    // Only a third of the show animation has run, so the dialog is still pending when the close is
    // requested.
    Frame(0.1f);
    fader->RequestClose();
    Frame(0.01f);
    EXPECT_EQ(fader->animator.GetCurrentAnimationName(), "hide");
    // Stepping until the fader reports its end avoids assuming how long hiding takes from a
    // half-finished show; ten steps bound the wait.
    for (int i = 0; i < 10 && !fader->HasFinishedHiding(); ++i)
        Frame(0.1f);
    EXPECT_FALSE(DialogIsLive());
    // OnHide and OnClosed each run once even though the dialog never went live, so a dialog may
    // not count on having been live when they arrive.
    EXPECT_EQ(dialog->hidden, 1);
    EXPECT_EQ(dialog->closed, 1);
    Frame(0.1f);
    EXPECT_EQ(faderWatch.GetRaw(), nullptr);
}

TEST_F(TWindowFaderTest, FaderInTheGameSceneLeavesItWhenClosed)
{
    auto* quest = new TNullQuest();
    WindowManager->Show(quest);
    Open(true, quest);
    // Given a quest, the fader becomes the quest's child and stays out of the manager's list of
    // shown windows.
    EXPECT_EQ(fader->GetParent(), quest);
    EXPECT_EQ(std::count(ShownWindows.begin(), ShownWindows.end(), fader), 0);
    Frame(0.5f);
    EXPECT_TRUE(DialogIsLive());
    fader->RequestClose();
    Frame(0.5f);
    // The scene keeps its own panels; no fader is left among its children.
    for (TWindow* child : quest->GetChildren())
        EXPECT_EQ(SafeCast<TWindowFader>(child), nullptr);
    // Read straight after the update that finished hiding; one more update could delete the
    // dialog.
    EXPECT_EQ(dialog->closed, 1);
}

TEST_F(TWindowFaderTest, AutoFaderClosesItselfAndCapturesTheScreenHalves)
{
    auto* autoFader = new TAutoFader();
    TSafePointer<TWindow*> watch(autoFader);
    // Plain windows serve as content too; unlike a dialog fader, this one does not need a TDialog.
    autoFader->AddPending(new TWindow());
    autoFader->Show();
    // The cast succeeds only for the back_sprite model declared in effects/window.xml.
    auto* picture = SafeCast<CBackSpriteAnimModel>(autoFader->animator.GetModel("window"));
    ASSERT_NE(picture, nullptr);
    TTexture* left = picture->GetTexture().GetRaw();
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->GetWidth(), 1024);
    EXPECT_EQ(left->GetHeight(), 768);
    Frame(0.5f);
    autoFader->RequestClose();
    Frame(0.5f);
    EXPECT_TRUE(autoFader->HasFinishedHiding());
    Frame(0.1f);
    EXPECT_EQ(watch.GetRaw(), nullptr);
}

TEST_F(TWindowFaderTest, ClassTestsFollowTheChain)
{
    Open();
    EXPECT_TRUE(fader->IsKindOf(TDialogFader::ClassId()));
    EXPECT_TRUE(fader->IsKindOf(TWindowFader::ClassId()));
    EXPECT_TRUE(fader->IsKindOf(TWindow::ClassId()));
    TAutoFader autoFader;
    // This fader lives on the stack, so the manager must let go of it before the scope ends.
    WindowManager->Hide(&autoFader);
    EXPECT_TRUE(autoFader.IsKindOf(TWindowFader::ClassId()));
    // The class test climbs from a class to its bases, so a sibling class does not match.
    EXPECT_FALSE(autoFader.IsKindOf(TDialogFader::ClassId()));
}

TEST_F(TWindowFaderTest, DialogTooLargeToCaptureIsShownWithoutAPicture)
{
    // A layer 100000 wide makes the dialog exceed the capture limit while its height stays
    // ordinary.
    env.WriteFolder("dialogs/vast/", {LayerBox("frame", 0, 0, 100000, 50)});
    fader = new TDialogFader("effects/window_menu.xml", nullptr);
    auto* vast = new TDialog("dialogs/vast/");
    fader->AddPending(vast);
    testing::internal::CaptureStderr();
    fader->Show();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "fader: a dialog of 100000 x 50 is too large to capture\n");
    // The window model is still there, only without a texture, so the animation can run and the
    // dialog goes live as usual.
    EXPECT_EQ(SafeCast<CSpriteAnimModel>(fader->animator.GetModel("window"))->GetTexture().GetRaw(), nullptr);
    Frame(0.5f);
    EXPECT_EQ(vast->GetParent(), fader);
}

namespace {

// The game's own data: the confirm dialog with the common button sheet, the
// fader animators and the string table, as the program loads them.
class TDialogFaderDemoTest : public ::testing::Test {
protected:
    // A confirmation that closes its fader on either answer and on Escape.
    class TConfirm : public TFadedDialog {
    public:
        // The count is kept by reference in the test's own variable, so it can be read after the
        // dialog is gone; that variable must outlive the dialog.
        TConfirm(TDialogFader* f, int& closedCount) : TFadedDialog(f, "dialogs/confirm/"), closed(closedCount)
        {
            AddButton("yes", "_yes", "def");
            AddButton("no", "_no", "def");
            SetText("_$caption", "confirm_leave");
        }
        void OnCommand(const std::string&) override { GetFader()->RequestClose(); }
        // True tells the caller that the key was used; other keys are passed over.
        bool OnKey(int key) override
        {
            if (key != kVkEscape)
                return false;
            GetFader()->RequestClose();
            return true;
        }
        void OnClosed() override { ++closed; }
        int& closed;
    };

    void SetUp() override
    {
        // Comes first, because the asset paths used afterwards are relative to the data directory.
        std::filesystem::current_path(SourceDir() / "data");
        CreateAssetManager();
        TRender::Create();
        RenderContext->CreateDevice(std::make_unique<THeadlessDevice>());
        CreateWindowManager();
        CreateFontManager();
        FontManager->LoadFonts();
        LoadStringTable(strings);
        // The table is passed by address and belongs to the fixture, so TearDown clears the
        // pointer first.
        SetStringTable(&strings);
        AssetManager()->GetLayers("buttons/");
    }
    void TearDown() override
    {
        SetStringTable(nullptr);
        DestroyFontManager();
        DestroyWindowManager();
        DestroyAssetManager();
        TRender::Destroy();
    }
    void Input(int type, int x, int y, int key = 0)
    {
        TInputEvent e;
        e.type = type;
        e.x = x, e.y = y, e.key = key;
        WindowManager->HandleInput(e);
    }
    // The region the button model shows now.
    TRect Shown(TDialog& dialog, const std::string& model)
    {
        TRect r;
        SafeCast<CSpriteAnimModel>(dialog.animator.GetModel(model))->GetSprite()->GetSourceRect(r.left, r.top, r.right,
                                                                                               r.bottom);
        return r;
    }
    // Looks up the button sheet that SetUp loaded; without that call there would be no layers to
    // find.
    TRect Region(const std::string& id) { return AssetManager()->FindLayers("buttons/")->FindRegion(id)->GetRect(); }

    TSandbox sandbox;
    TStringTable strings;
};

} // namespace

TEST_F(TDialogFaderDemoTest, ConfirmShowsHoversPressesAndClosesOnEscapeOnce)
{
    std::vector<std::string> log;
    SetEventLogSink([&](const std::string& line) { log.push_back(line); });
    int closed = 0;
    auto* fader = new TDialogFader("effects/window_menu.xml", nullptr);
    auto* confirm = new TConfirm(fader, closed);
    EXPECT_EQ(SafeCast<CText>(confirm->animator.GetModel("_yes_text"))->text, "Yes");
    EXPECT_EQ(SafeCast<CText>(confirm->animator.GetModel("_$caption"))->text, GetString("confirm_leave"));
    fader->AddPending(confirm);
    fader->Show();
    for (int i = 0; i < 4; ++i)
        WindowManager->Update(0.1f);
    ASSERT_EQ(confirm->GetParent(), fader);

    // The "_yes" layer is centred at (500, 438) on the canvas.
    Input(kInputMouseMove, 500, 438);
    // The button's sheet name "def" is the resting region; hovering selects "def_move" and
    // pressing "def_down". Only the button under the mouse changes.
    EXPECT_EQ(Shown(*confirm, "_yes"), Region("def_move"));
    EXPECT_EQ(Shown(*confirm, "_no"), Region("def"));
    Input(kInputLeftDown, 500, 438);
    EXPECT_EQ(Shown(*confirm, "_yes"), Region("def_down"));
    Input(kInputMouseMove, 640, 300);   // off the button, still over the dialog
    EXPECT_EQ(Shown(*confirm, "_yes"), Region("def"));
    // Sent while the left button is still down, so closing by key must also work in the middle of
    // a press.
    Input(kInputKeyDown, 0, 0, kVkEscape);
    for (int i = 0; i < 6; ++i)
        WindowManager->Update(0.1f);
    SetEventLogSink(nullptr);
    // Six updates of 0.1 s follow Escape, enough for hiding and deletion, so the counter is read
    // here and not the dialog. The log must agree on a single close.
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "dialog closed dialogs/confirm/"), 1);
}
