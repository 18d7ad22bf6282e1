/*
 * Tests the options dialog and its controls, first the slider and check box alone with a recording
 * answer, then the whole dialog against the player profile. A control turns a press into a text
 * such as "mute:on" and passes it to its answer; in the dialog such a change goes straight into
 * the profile, without waiting for "ok". The full-screen box also follows the profile from frame
 * to frame. The mode dialog, tested last, works the other way: its choice is held back until "ok".
 * Clicks are given in dialog coordinates and moved to the canvas by the frame's corner.
 */
#include <gtest/gtest.h>

#include "engine/app/TDisplay.h"
#include "screens/menus/CChooseMode.h"
#include "screens/menus/CCredits.h"
#include "screens/menus/COptions.h"
#include "screens/menus/MenuFader.h"
#include "tests/screens/SettingsTestEnv.h"
#include "ui/dialogs/TWindowFader.h"

namespace {

// Records the answers of a control.
struct TAnswers : IActionCallBack {
    // Keeps a reference, so the list must outlive the control that reports to it.
    explicit TAnswers(std::vector<std::string>& sink) : out(sink) {}
    bool Invoke(const std::string& answer) override
    {
        out.push_back(answer);
        return true;
    }
    std::vector<std::string>& out;
};

// The options folder: a 600 × 400 frame centred on the canvas at (340, 184),
// so that a layer at canvas (X, Y) lies at (X − 340, Y − 184) on the dialog.
//   _slider1 (400, 260) 300 × 20: the volume slider centred on dialog (210, 86)
//   _slider2 (400, 330) 300 × 20: the music slider centred on dialog (210, 156)
//   _check1 (400, 420): full screen 30 up, at dialog (60, 206)
//   _check2 (700, 420): mute 45 up (360, 191), black bars 10 up (360, 226),
//                       hardware cursor 30 down (360, 266)
class COptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.WriteFolder("dialogs/options/", {SolidPicture("back", 600, 400, 0xFF204060u, 340, 184),
                                             LayerBox("_$caption", 440, 190, 400, 40),
                                             LayerBox("_slider1", 400, 260, 300, 20),
                                             LayerBox("_slider2", 400, 330, 300, 20),
                                             LayerBox("_check1", 400, 420, 20, 20),
                                             LayerBox("_check2", 700, 420, 20, 20),
                                             LayerBox("_ok", 400, 520, 100, 40),
                                             LayerBox("_cancel", 700, 520, 100, 40)});
        // The credits open from the options in one test, so their folder has to be there as well.
        env.WriteFolder("dialogs/credits/", {SolidPicture("back", 400, 300, 0xFF204060u, 440, 234),
                                             LayerBox("_area", 460, 250, 360, 200),
                                             LayerBox("_ok", 590, 470, 100, 40)});
        // The desktop mode is a global that a test changes; it is saved here and put back in
        // TearDown.
        savedDisplay = Display.desktopMode;
    }
    void TearDown() override { Display.desktopMode = savedDisplay; }

    // The options in a menu fader, live after the fade.
    COptions* Open()
    {
        COptions* options = OpenOptions();
        // Eight frames run out the fade, after which clicks and keys reach the dialog.
        TSettingsTestEnv::Frames(8);
        EXPECT_EQ(options->GetParent(), options->GetFader());
        return options;
    }
    // A canvas point of the open options (dialog coordinates + the frame's corner).
    static void ClickOn(int x, int y) { TSettingsTestEnv::Click(340 + x, 184 + y); }

    TSettingsTestEnv env;
    SDisplayMode savedDisplay;
    std::vector<std::string> answers;
};

} // namespace

TEST_F(COptionsTest, SliderPressOverTheTrackSendsTheValueInEightColumnsWithFiveDecimals)
{
    // Track 200 × 10 centred on (210, 86): columns 110 to 309, rows 76 to 95 grab.
    struct Case {
        int x, y;
        bool grabs;
        // Null where the press misses and no answer may come.
        const char* answer;
    } cases[] = {
        {110, 86, true, "volume: 0.00000"},  {210, 86, true, "volume: 0.50000"},
        {309, 86, true, "volume: 0.99500"},  {310, 86, false, nullptr},
        {109, 86, false, nullptr},           {150, 76, true, "volume: 0.20000"},
        {150, 95, true, "volume: 0.20000"},  {150, 96, false, nullptr},
        {150, 75, false, nullptr},
    };
    // The value is (x − 110) / 200: column 150 gives 0.2 and the last column, 309, gives 0.995, so
    // no press on the track yields a full 1. The grab area is 20 rows high, twice the track, and a
    // row within it has no effect on the value. The blank after the colon is padding of the
    // eight-column number.
    for (const Case& c : cases) {
        answers.clear();
        CSlider slider("volume", 210, 86, new TAnswers(answers));
        EXPECT_EQ(slider.OnMouseDown(c.x, c.y), c.grabs) << c.x << "," << c.y;
        EXPECT_EQ(slider.IsDragging(), c.grabs) << c.x << "," << c.y;
        if (c.answer) {
            ASSERT_EQ(answers.size(), 1u) << c.x << "," << c.y;
            EXPECT_EQ(answers[0], c.answer);
        } else {
            EXPECT_TRUE(answers.empty()) << c.x << "," << c.y;
        }
    }
}

TEST_F(COptionsTest, SliderDraggedPastAnEndKeepsItsLastValueAndLetsGoWithTheButton)
{
    CSlider slider("music", 210, 86, new TAnswers(answers));
    // Only the slider's own knob shows.
    EXPECT_FLOAT_EQ(slider.GetFloat("music.trans"), 1.0f);
    EXPECT_FLOAT_EQ(slider.GetFloat("volume.trans"), 0.0f);
    slider.SetValue(0.25f);
    // 110 + 0.25 × 200 = 160. Setting the value from code moves the knob but sends no answer.
    EXPECT_EQ(slider.GetVector("music.pos"), TVec2(160, 86));
    EXPECT_TRUE(answers.empty());

    // A move without a press changes nothing.
    slider.OnMouseMove(200, 86);
    EXPECT_FLOAT_EQ(slider.GetValue(), 0.25f);
    // The slider is driven directly here, with no input passing through the window manager, so the
    // button state that Update reads is set by hand.
    WindowManager->leftDown = true;
    slider.OnMouseDown(260, 86);
    // Both moves are beyond the track's ends and are ignored, not clamped: the value stays at (260
    // − 110) / 200 = 0.75 and does not jump to 1 or 0.
    slider.OnMouseMove(400, 0);
    slider.OnMouseMove(20, 300);
    EXPECT_FLOAT_EQ(slider.GetValue(), 0.75f);
    EXPECT_EQ(slider.GetVector("music.pos"), TVec2(260, 86));
    // One entry, from the press; the ignored moves report nothing.
    EXPECT_EQ(answers, std::vector<std::string>({"music: 0.75000"}));
    // Held: still dragging; released: the next update lets go.
    slider.Update(0.02f);
    EXPECT_TRUE(slider.IsDragging());
    WindowManager->leftDown = false;
    slider.Update(0.02f);
    EXPECT_FALSE(slider.IsDragging());
    // Column 110 would give 0 if the drag were still on.
    slider.OnMouseMove(110, 86);
    EXPECT_FLOAT_EQ(slider.GetValue(), 0.75f);
}

TEST_F(COptionsTest, CheckBoxTogglesOnTheTickAndOnItsCaptionOnly)
{
    // Tick 20 × 20 centred on (100, 50): columns 90 to 249 (7.5 widths right), rows 40 to 59.
    struct Case {
        // The right edge is counted from the tick's centre: 100 + 7.5 × 20 = 250, itself outside.
        // The left edge is the tick's own, 100 − 10 = 90, itself inside.
        int x, y;
        bool toggles;
    } cases[] = {{100, 50, true}, {90, 40, true}, {249, 59, true},  {200, 50, true},
                 {89, 50, false},  {250, 50, false}, {100, 60, false}, {100, 39, false}};
    for (const Case& c : cases) {
        answers.clear();
        CCheckBox box("mute", 100, 50, new TAnswers(answers));
        // True on a miss as well, unlike the slider, so the result does not tell whether the box
        // was toggled; the tick does.
        EXPECT_TRUE(box.OnMouseDown(c.x, c.y));
        EXPECT_EQ(box.IsTicked(), c.toggles) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(box.GetFloat("check.trans"), c.toggles ? 1.0f : 0.0f);
        EXPECT_EQ(answers, c.toggles ? std::vector<std::string>{"mute:on"} : std::vector<std::string>{});
    }
    CCheckBox box("mute", 100, 50, new TAnswers(answers));
    box.SetTicked(true);
    // Drops whatever was recorded so far, so the list holds the answer to the click alone.
    answers.clear();
    box.OnMouseDown(100, 50);
    EXPECT_EQ(answers, std::vector<std::string>{"mute:off"});
}

TEST_F(COptionsTest, ControlsStartFromTheProfileAndEveryChangeIsStoredAtOnce)
{
    TProfileStore& store = *ProfileStore();
    store.AddUser("anna");
    // Sound levels are kept under keys that end in the player's name, so the player is made
    // current before they are set.
    store.SetCurrentUser("anna");
    store.SetSoundLevel(0.5f);
    store.SetMusicLevel(0.25f);
    store.SetMute(true);
    store.SetInt("fullscreen", 0);
    // Opened after the profile is filled, because the controls take their first values from it.
    COptions* options = Open();
    EXPECT_FLOAT_EQ(options->GetVolumeSlider().GetValue(), 0.5f);
    EXPECT_FLOAT_EQ(options->GetMusicSlider().GetValue(), 0.25f);
    // A slider is centred on its layer: 400 + 150 − 340 = 210 across and 260 + 10 − 184 = 86 down.
    EXPECT_EQ(options->GetVolumeSlider().GetVector("pos.h"), TVec2(210, 86));
    EXPECT_EQ(options->GetMusicSlider().GetVector("pos.h"), TVec2(210, 156));
    // A box takes its layer's corner plus its own shift: 400 − 340 = 60 across and 420 − 184 − 30
    // = 206 down.
    EXPECT_EQ(options->GetFullscreenBox().GetVector("pos.h"), TVec2(60, 206));
    EXPECT_EQ(options->GetMuteBox().GetVector("pos.h"), TVec2(360, 191));
    EXPECT_EQ(options->GetBlackBarsBox().GetVector("pos.h"), TVec2(360, 226));
    EXPECT_EQ(options->GetHardCursorBox().GetVector("pos.h"), TVec2(360, 266));
    EXPECT_FALSE(options->GetFullscreenBox().IsTicked());
    EXPECT_TRUE(options->GetMuteBox().IsTicked());
    EXPECT_TRUE(options->GetBlackBarsBox().IsTicked());
    EXPECT_FALSE(options->GetHardCursorBox().IsTicked());

    // The volume track's left edge: the player's level is 0 while the button is still down.
    TSettingsTestEnv::Mouse(kInputLeftDown, 340 + 110, 184 + 86);
    EXPECT_FLOAT_EQ(store.GetFloat("sfxlevel_anna", -1), 0.0f);
    EXPECT_TRUE(env.Logged("value sfxlevel_anna =  0.00000"));
    // The drag goes on over the music slider, which was not grabbed.
    TSettingsTestEnv::Mouse(kInputMouseMove, 340 + 260, 184 + 156, kMouseLeftHeld);
    EXPECT_FLOAT_EQ(store.GetFloat("sfxlevel_anna", -1), 0.75f);
    EXPECT_FLOAT_EQ(store.GetFloat("musiclevel_anna", -1), 0.25f);
    TSettingsTestEnv::Mouse(kInputLeftUp, 340 + 260, 184 + 156);
    EXPECT_FALSE(options->GetVolumeSlider().IsDragging());

    // 100 right of the tick's centre at 360, within the 150 that the caption covers.
    ClickOn(360 + 100, 191);  // the mute caption
    ClickOn(360, 266);        // the hardware cursor's tick
    EXPECT_FALSE(store.GetMute());
    EXPECT_TRUE(store.GetHardCursor());
}

TEST_F(COptionsTest, FullScreenSwitchedByAltEnterShowsOnTheNextFrame)
{
    COptions* options = Open();
    // Nothing was stored by this test, so full screen is on by default; the change below is
    // therefore a real one.
    ASSERT_TRUE(ProfileStore()->GetFullscreen());
    EXPECT_TRUE(options->GetFullscreenBox().IsTicked());
    // What Alt+Enter leaves in the store.
    ProfileStore()->SetInt("fullscreen", 0);
    // The box is read again from the profile as frames pass, so one step is enough and no click is
    // needed.
    TSettingsTestEnv::Frames(1);
    EXPECT_FALSE(options->GetFullscreenBox().IsTicked());
}

TEST_F(COptionsTest, SmallDesktopRefusesFullScreenAndBlackBars)
{
    ProfileStore()->SetInt("blackbars", 0);
    COptions* options = Open();
    // Changed after opening, so the desktop size must be looked at when the box is clicked.
    Display.desktopMode = SDisplayMode{1024, 768, 32};
    ClickOn(60, 206);  // full screen off: refused
    // A refusal leaves both the tick and the stored value as they were; the two must agree.
    EXPECT_TRUE(options->GetFullscreenBox().IsTicked());
    EXPECT_TRUE(ProfileStore()->GetFullscreen());
    ClickOn(360, 226);  // black bars on: refused
    EXPECT_FALSE(options->GetBlackBarsBox().IsTicked());
    EXPECT_EQ(ProfileStore()->GetInt("blackbars", -1), 0);

    // The same two clicks go through on a larger desktop, which ties the refusals above to its
    // size.
    Display.desktopMode = SDisplayMode{1920, 1080, 32};
    ClickOn(60, 206);
    ClickOn(360, 226);
    EXPECT_FALSE(ProfileStore()->GetFullscreen());
    EXPECT_EQ(ProfileStore()->GetInt("blackbars", -1), 1);
    // The box keeps its new state after a frame has read the profile again.
    TSettingsTestEnv::Frames(1);
    EXPECT_FALSE(options->GetFullscreenBox().IsTicked());
}

TEST_F(COptionsTest, KeysActOnlyWhileTheOptionsFaderIsOnTopAndCreditsOpenOverIt)
{
    COptions* options = Open();
    TDialogFader* fader = options->GetFader();
    options->OnCommand("author");
    // A frame is stepped before looking for the credits' fader on top.
    TSettingsTestEnv::Frames(1);
    ASSERT_NE(WindowManager->GetTopFader(), fader);
    auto* credits = dynamic_cast<TDialogFader*>(WindowManager->GetTopFader());
    ASSERT_TRUE(credits);
    EXPECT_TRUE(dynamic_cast<CCredits*>(credits->GetDialog()));
    // Enter belongs to the credits' fader now; the options take it but stay.
    EXPECT_TRUE(options->OnKey(kVkReturn));
    EXPECT_FALSE(fader->IsCloseRequested());

    credits->RequestClose();
    // The credits must fade out and go before the options' fader is on top again and Escape can
    // close it.
    TSettingsTestEnv::Frames(10);
    ASSERT_EQ(WindowManager->GetTopFader(), fader);
    EXPECT_TRUE(options->OnKey(kVkEscape));
    EXPECT_TRUE(fader->IsCloseRequested());
}

TEST_F(COptionsTest, ModeBoxesShowTheChoiceAndOnlyOkStoresIt)
{
    env.WriteFolder("dialogs/mode/", {SolidPicture("back", 500, 300, 0xFF204060u, 390, 234),
                                      LayerBox("_check1", 420, 280, 20, 20), LayerBox("_check2", 420, 330, 20, 20),
                                      LayerBox("_expert", 410, 270, 300, 40), LayerBox("_relax", 410, 320, 300, 40),
                                      LayerBox("_ok", 420, 460, 100, 40), LayerBox("_cancel", 700, 460, 100, 40)});
    ProfileStore()->AddUser("anna");
    ProfileStore()->SetCurrentUser("anna");
    // Relax is chosen from the start, so a bare "ok" stores it. After "expert" and "cancel" the
    // box shows expert, but the profile keeps the empty text.
    struct Case {
        std::vector<std::string> commands;
        const char* stored;
        bool relaxTicked;
    } cases[] = {{{"ok"}, "relax", true},
                 {{"expert", "ok"}, "expert", false},
                 {{"expert", "relax", "ok"}, "relax", true},
                 {{"expert", "cancel"}, "", false}};
    for (const Case& c : cases) {
        // Emptied on each pass, so a mode stored by the previous row cannot pass for this row's
        // result.
        ProfileStore()->SetString("game_mode_anna", "", "default");
        CChooseMode* mode = OpenInMenuFader<CChooseMode>(nullptr);
        // Each box at the top-left corner of its layer (the frame's corner is at (390, 234)).
        EXPECT_EQ(mode->GetExpertBox().GetVector("pos.h"), TVec2(30, 46));
        EXPECT_EQ(mode->GetRelaxBox().GetVector("pos.h"), TVec2(30, 96));
        EXPECT_TRUE(mode->IsRelaxChosen());
        for (const std::string& command : c.commands)
            mode->OnCommand(command);
        // The boxes can still be read after the closing command, because no frame has run since
        // and the dialog is only asked to close.
        EXPECT_EQ(mode->GetRelaxBox().IsTicked(), c.relaxTicked);
        EXPECT_EQ(mode->GetExpertBox().IsTicked(), !c.relaxTicked);
        EXPECT_EQ(ProfileStore()->GetString("game_mode_anna", "", "default"), c.stored);
        EXPECT_TRUE(mode->GetFader()->IsCloseRequested());
        // Lets the dialog fade out and go before the next row opens its own.
        TSettingsTestEnv::Frames(12);
    }
}
