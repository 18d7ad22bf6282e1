#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/app/TDisplay.h"
#include "engine/assets/TAssetManager.h"
#include "engine/audio/CMusicPlayer.h"
#include "engine/data/TProfileStore.h"
#include "engine/render/TRender.h"
#include "engine/render/TTexture.h"
#include "quest/CEventManager.h"
#include "screens/CVideoSwitcher.h"
#include "screens/TVideoWindow.h"
#include "tests/screens/ScreenTestRig.h"
#include "tests/ui/VideoFixtures.h"
#include "ui/TQuestEvent.h"
#include "ui/video/TVideoStream.h"
#include "ui/video/Video.h"

namespace {

// The scene on the view "room", with the video window's folder and
// animators, the fixture video as "video/quick" (twelve frames at 24 a
// second) and "video/slow" (the same at 3 a second: four seconds), and a
// quest script whose OnCloseVideo exists. Videos decode in the frame update,
// as in a recorded run: a decoding thread goes at the machine's pace, and on a
// loaded machine a film would not end within the frames a test gives it.
struct TFilmRig : TScreenRig {
    TFilmRig()
    {
        Video::threadsAllowed = false;
        LoadRoom("");
        WriteSheetFixture(render.sandbox.Dir().Path(), "dialogs/video_back",
                          {SolidPicture("back", 64, 48, 0xFF000000u), LayerBox("_$skip", 1100, 8, 160, 40)});
        WriteAsset("effects/subtitles.xml", TextAnimator());
        WriteAsset("effects/story_text.xml", TextAnimator());
        const std::string steps = ReadFileBytes(video_fixtures::Fixture("steps.webm"));
        WriteAsset("video/quick.webm", steps);
        WriteAsset("video/slow.webm", steps);
        WriteAsset("video/framerate.xml", "<VIDEOS><VIDEO name=\"video/slow\" rate=\"3\"/></VIDEOS>");
        WriteAsset("video/subtitles.xml", "<SUBTITLES><VIDEO name=\"video/slow\">"
                                          "<LINE start_time=\"2.7\" end_time=\"3\" label=\"first\"/>"
                                          "<LINE start_time=\"3\" end_time=\"3.9\" label=\"second\"/>"
                                          "</VIDEO></SUBTITLES>");
        quest->SetScriptText("function OnCloseVideo(name)\nend\n");
    }
    // The text model "text" with "show" and "hide" of 0.3 s.
    static std::string TextAnimator()
    {
        std::string a = FadeAnimator("text", "text");
        return a;
    }
    // Plays a film from the scene: the quest's switch into a new video window.
    TVideoWindow* Film(const std::string& name, const std::string& video, const std::string& a4, const std::string& a5)
    {
        auto* window = new TVideoWindow(quest.get(), name, video, a4, a5);
        new CVideoSwitcher<CQuest, TVideoWindow>(quest.get(), window);
        return window;
    }
    ~TFilmRig() { Video::threadsAllowed = true; }
    // A frame of dt.
    void Step(float dt = 0.05f) { Frames(1, dt); }
    // Frames until the scene is shown again (at most a minute of game time).
    bool PlayToTheEnd(float dt = 0.05f)
    {
        for (int i = 0; i < int(60 / dt) && !IsShown(quest.get()); ++i)
            Step(dt);
        Frames(2);
        return IsShown(quest.get());
    }
    // The number after "prefix" in the first log line starting with it; -1 when none.
    float LoggedNumber(const std::string& prefix) const
    {
        for (const std::string& line : log)
            if (line.rfind(prefix, 0) == 0)
                return std::stof(line.substr(prefix.size()));
        return -1;
    }
};

} // namespace

TEST(TVideoWindow, ReadsItsSubtitlesAndTakesTheWholeCanvas)
{
    TFilmRig rig;
    auto* window = new TVideoWindow(rig.quest.get(), "film", "video/slow", "room", "");
    EXPECT_TRUE(window->IsKindOf(TWindow::ClassId()));
    EXPECT_EQ(CurrentVideoWindow, window);
    EXPECT_EQ(window->GetTargetView(), "room");
    EXPECT_EQ(window->GetFollowUp(), "");
    ASSERT_EQ(window->GetSubtitles().size(), 2u);
    EXPECT_FLOAT_EQ(window->GetSubtitles()[0].start_time, 2);
    EXPECT_FLOAT_EQ(window->GetSubtitles()[1].end_time, 3);
    EXPECT_EQ(window->GetRect().Width(), 1280);
    EXPECT_FALSE(window->IsStarted());
    delete window;
    EXPECT_EQ(CurrentVideoWindow, nullptr);
}

TEST(TVideoWindow, PressInTheTopBandSkipsOnceAndEveryPressIsConsumed)
{
    TFilmRig rig;
    auto* window = new TVideoWindow(rig.quest.get(), "film", "video/slow", "", "");
    WindowManager->Show(window);
    window->Play();
    rig.Step();
    ASSERT_NE(window->GetVideo()->GetStream(), nullptr);
    rig.log.clear();
    EXPECT_TRUE(window->OnMouseDown(640, 55));
    EXPECT_FALSE(window->GetVideo()->GetStream()->IsStopRequested());
    EXPECT_TRUE(window->OnMouseDown(1279, 54));
    EXPECT_TRUE(window->GetVideo()->GetStream()->IsStopRequested());
    EXPECT_TRUE(window->OnMouseDown(1279, 54));
    EXPECT_EQ(rig.Count("film skip film"), 1);
    EXPECT_TRUE(window->OnMouseUp(10, 10));
    EXPECT_TRUE(window->OnMouseMove(10, 10));
    // The skipped video ends and the game scene comes back.
    EXPECT_TRUE(rig.PlayToTheEnd());
}

// The skip label's box (160 x 40) stands 20 units inside the right edge of
// what the screen shows of the canvas, at its top, whatever the screen: a
// window, full screen with black bars (the canvas unscaled in the middle of
// a larger screen), full screen scaled to the screen's height (the canvas
// narrower than the screen, or cut at both sides), a resized window. The
// rig's dialog layers are not centred on the canvas, as a dialog's need not be.
// The render context takes the display's mapping, as the game's frame
// renderer hands it over after every change of the screen.
void UseDisplay()
{
    const TCanvasMapping& m = Display.GetMapping();
    const TVec2 size = Display.GetDisplaySize();
    RenderContext->SetCanvasMapping(m.scaleX, m.scaleY, m.viewport, size.x, size.y);
}

TEST(TVideoWindow, SkipLabelStandsInsideTheRightEdgeOfTheVisibleCanvasOnEveryScreen)
{
    TFilmRig rig;
    struct SCase {
        const char* name;
        bool fullscreen, blackBars;
        TVec2 screen;
        float right;  // the visible canvas's right edge, in canvas units
    } cases[] = {
        {"window", false, true, {1280, 768}, 1280},
        {"black bars 1920 x 1080", true, true, {1920, 1080}, 1280},
        {"black bars 2560 x 1080", true, true, {2560, 1080}, 1280},
        {"scaled 1920 x 1080", true, false, {1920, 1080}, 1280},
        {"scaled and cut 1024 x 768", true, false, {1024, 768}, 1152},
        {"resized window 1000 x 600", false, true, {1000, 600}, 1280},
    };
    for (const SCase& c : cases) {
        Display = TDisplay();
        Display.desktopMode = SDisplayMode{2560, 1440, 32};
        Display.fullscreen = c.fullscreen;
        Display.blackBars = c.blackBars;
        (c.fullscreen ? Display.fullscreenSize : Display.windowedSize) = c.screen;
        Display.UpdateViewport();
        UseDisplay();
        ProfileStore()->SetInt("fullscreen", c.fullscreen ? 1 : 0);
        TVideoWindow window(rig.quest.get(), "film", "video/slow", "", "");
        window.Update(0);
        const TVec2 centre = window.animator.GetVector("_$skip.pos");
        EXPECT_FLOAT_EQ(centre.x + 80, c.right - 20) << c.name;
        EXPECT_FLOAT_EQ(centre.y - 20, 0) << c.name;
    }
    Display = TDisplay();
    Display.UpdateViewport();
    UseDisplay();
}

TEST(TVideoWindow, ASoundEventDuringAVideoWaitsForTheReturnToTheScene)
{
    TFilmRig rig;
    auto* window = new TVideoWindow(rig.quest.get(), "film", "video/quick", "", "");
    WindowManager->Show(window);
    window->Play();
    rig.Step();
    const std::deque<TQuestEvent>& openers = rig.quest->GetEventManager()->Queue(0);
    rig.quest->probeMode = true;
    rig.quest->SoundEvent("bell", "x");
    rig.quest->probeMode = false;
    EXPECT_TRUE(openers.empty());
    rig.quest->SoundEvent("bell", "x");
    ASSERT_EQ(openers.size(), 1u);
    EXPECT_EQ(openers.front().type, "sound_event");
    EXPECT_EQ(openers.front().params, (std::vector<std::string>{"bell", "true"}));
    EXPECT_EQ(rig.Count("sound event bell true"), 0);
    // The film ends and the switcher brings the scene back on top.
    for (int i = 0; i < 1200 && WindowManager->TopWindow() != rig.quest.get(); ++i)
        rig.Step();
    ASSERT_EQ(WindowManager->TopWindow(), rig.quest.get());
    EXPECT_EQ(rig.Count("sound event bell true"), 1);
    // Back in the scene it reaches the music player at once.
    rig.quest->SoundEvent("gong", "x");
    EXPECT_EQ(rig.Count("sound event gong x"), 1);
}

// A capture updates the window while drawing it into a texture: a video that
// ended meanwhile is followed up only by an update outside such a drawing.
TEST(TVideoWindow, FinishedVideoIsFollowedUpOnlyOutsideADrawingIntoATexture)
{
    TFilmRig rig;
    auto* window = new TVideoWindow(rig.quest.get(), "film", "video/quick", "", "");
    WindowManager->Show(window);
    window->Play();
    TSafePointer<TTexture*> target = AssetManager()->CreateTexture(64, 64, 1, "");
    ASSERT_TRUE(RenderContext->PushRenderTarget(target));
    for (int i = 0; i < 400 && !window->GetVideo()->IsFinished(); ++i)
        window->Update(0.05f);
    ASSERT_TRUE(window->GetVideo()->IsFinished());
    window->Update(0);
    EXPECT_EQ(rig.Count("film finished film"), 0);
    RenderContext->PopRenderTarget();
    window->Update(0);
    EXPECT_EQ(rig.Count("film finished film"), 1);
    EXPECT_TRUE(rig.PlayToTheEnd());
}

TEST(TVideoWindow, SubtitleShowsOnceItsWholeSecondHasPassedAndTheNextWaitsForTheHide)
{
    TFilmRig rig;
    rig.Film("film", "video/slow", "", "");
    ASSERT_TRUE(rig.PlayToTheEnd(0.25f));
    // 2.7 counts as 2: shown in the first update past 2 s of stream time.
    EXPECT_FLOAT_EQ(rig.LoggedNumber("film subtitle first at "), 2.25f);
    // "first" ends after 3 s and hides for 0.3 s before "second" may show.
    EXPECT_GE(rig.LoggedNumber("film subtitle second at "), 3.5f);
}

// The switch into a film fades in the film's first frame, never a blank
// screen: the window shows that frame from its making on, the switch draws it
// into its capture, and it stays until the started video shows a frame of its
// own (at three frames a second, a third of a second after the start).
TEST(TVideoWindow, SwitchIntoAFilmFadesInItsFirstFrameWhichStaysUntilTheFilmShowsOne)
{
    TFilmRig rig;
    THeadlessDevice& device = *rig.render.device;
    TVideoWindow* window = rig.Film("film", "video/slow", "", "");
    Video* video = window->GetVideo();
    // Texel (0, 0) of what the video draws; 0 for no picture or a blank one.
    const auto drawn = [&]() -> uint32_t {
        TTexture* texture = video->GetTexture().GetRaw();
        if (!texture || device.textures.at(texture->GetHandle()).blank)
            return 0;
        const uint8_t* p = device.textures.at(texture->GetHandle()).texels.data();
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    };
    const uint32_t first = video_fixtures::Grey(video_fixtures::StepLuma(0));
    ASSERT_EQ(drawn(), first);
    const TTextureHandle firstFrame = video->GetTexture().GetRaw()->GetHandle();
    for (int i = 0; i < 100 && video->GetShownFrames() == 0; ++i) {
        rig.Step();
        ASSERT_EQ(drawn(), first) << "frame " << i;
    }
    EXPECT_TRUE(window->IsStarted());
    EXPECT_EQ(video->GetShownFrames(), 1);
    const bool captured = std::any_of(device.draws.begin(), device.draws.end(), [&](const auto& draw) {
        return draw.texture == firstFrame && draw.target != 0;
    });
    EXPECT_TRUE(captured);
    // From here on the film's own frames.
    for (int i = 0; i < 100 && video->GetShownFrames() == 1; ++i)
        rig.Step();
    EXPECT_EQ(drawn(), video_fixtures::Grey(video_fixtures::StepLuma(1)));
    EXPECT_TRUE(rig.PlayToTheEnd());
}

TEST(TVideoWindow, FollowUpWithStoryTextShowsTheTextTwelveSecondsThenTheVideo)
{
    TFilmRig rig;
    rig.strings.Insert("film", "Long ago");
    TVideoWindow* first = rig.Film("film", "video/quick", "video/quick", "room");
    EXPECT_EQ(first->GetFollowUp(), "video/quick");
    EXPECT_EQ(first->GetTargetView(), "room");
    ASSERT_TRUE(rig.PlayToTheEnd());
    const float story = rig.LoggedNumber("film story film ends after ");
    // Strictly more than 12 s: the first frame past it (logged to two decimals).
    EXPECT_NEAR(story, 12.0f, 0.051f);
    EXPECT_EQ(rig.Count("film OnCloseVideo film"), 1);
    // The finished video went with the switch back to the game.
    EXPECT_EQ(CurrentVideoWindow, nullptr);
    EXPECT_EQ(rig.quest->GetCurrentView()->GetName(), "room");
}

TEST(TVideoWindow, FollowUpWithoutStoryTextFollowsAtOnceAndCallsOnCloseVideoTwice)
{
    TFilmRig rig;
    rig.Film("film", "video/quick", "video/quick", "room");
    ASSERT_TRUE(rig.PlayToTheEnd());
    EXPECT_EQ(rig.Count("film OnCloseVideo film"), 2);
    EXPECT_EQ(rig.Count("film start video/quick"), 2);
    EXPECT_EQ(rig.Count("film story film ends after"), 0);
    EXPECT_EQ(CurrentVideoWindow, nullptr);
}

TEST(TVideoWindow, FollowUpVideoStaysCurrentAfterTheFirstWindowIsDeleted)
{
    TFilmRig rig;
    TSafePointer<TWindow*> first;
    first = rig.Film("film", "video/quick", "video/quick", "room");
    for (int i = 0; i < 400 && first.GetRaw(); ++i)
        rig.Step();
    ASSERT_EQ(first.GetRaw(), nullptr);
    // The first window's end must not take the global from the one playing now,
    // or a quit would lose the resume point.
    ASSERT_NE(CurrentVideoWindow, nullptr);
    EXPECT_EQ(CurrentVideoWindow->GetFollowUp(), "");
    EXPECT_EQ(CurrentVideoWindow->GetTargetView(), "room");
    EXPECT_TRUE(rig.PlayToTheEnd());
    EXPECT_EQ(CurrentVideoWindow, nullptr);
}

TEST(TVideoWindow, QuitDuringAVideoWithAFollowUpStoresTheResumePoint)
{
    TFilmRig rig;
    ProfileStore()->AddUser("Ada");
    ProfileStore()->SetCurrentUser("Ada");
    TVideoWindow* window = rig.Film("film", "video/slow", "video/quick", "room");
    rig.Frames(10);
    ASSERT_EQ(CurrentVideoWindow, window);
    CurrentVideoWindow->StopVideo();
    CurrentVideoWindow->SaveOnQuit();
    EXPECT_EQ(ProfileStore()->GetString("cur_view_force", "", "Ada"), "room");
    ASSERT_FALSE(rig.quest->GetPendingMessages().empty());
    EXPECT_EQ(rig.quest->GetPendingMessages().back(),
              (std::pair<std::string, std::string>("room", "RunGlobal('OnCloseVideo','video/quick');")));
    rig.PlayToTheEnd();
}

TEST(TVideoWindow, QuitWithoutTargetViewResumesInTheCurrentViewAndQuotesTheName)
{
    TFilmRig rig;
    TVideoWindow* window = rig.Film("it's", "video/slow", "", "");
    window->SaveOnQuit();
    EXPECT_EQ(rig.quest->GetPendingMessages().back(),
              (std::pair<std::string, std::string>("room", "RunGlobal('OnCloseVideo','it\\'s');")));
    window->StopVideo();
    rig.PlayToTheEnd();
}

TEST(TVideoWindow, SwitchBackThatOnlyHidesTheVideoDeletesItAtTheEnd)
{
    TFilmRig rig;
    auto* window = new TVideoWindow(rig.quest.get(), "film", "video/quick", "", "");
    WindowManager->Switch(window, rig.quest.get(), false);
    TSafePointer<TWindow*> watch;
    watch = window;
    auto* switcher = new CWindowSwitcher<TVideoWindow, CQuest>(window, rig.quest.get());
    // Hidden, not closed, while the game is captured behind it.
    EXPECT_FALSE(rig.IsShown(window));
    rig.Frames(2);
    EXPECT_NE(watch.GetRaw(), nullptr);
    for (int i = 0; i < 40 && rig.IsShown(switcher); ++i)
        rig.Frames(1);
    rig.Frames(1);
    EXPECT_TRUE(rig.IsShown(rig.quest.get()));
    EXPECT_EQ(watch.GetRaw(), nullptr);
    EXPECT_EQ(CurrentVideoWindow, nullptr);
}

TEST(TVideoWindow, AFilmOfTheSceneStopsTheMusicBeforeTheFadeAndRestoresItAfter)
{
    TFilmRig rig;
    CreateMusicPlayer();
    const auto at = [&rig](const std::string& prefix) {
        for (size_t i = 0; i < rig.log.size(); ++i)
            if (rig.log[i].rfind(prefix, 0) == 0)
                return static_cast<int>(i);
        return -1;
    };
    // In probe mode nothing plays.
    rig.quest->probeMode = true;
    rig.quest->ShowFilm("film", "video/quick", "");
    rig.quest->probeMode = false;
    EXPECT_EQ(CurrentVideoWindow, nullptr);

    rig.quest->ShowFilm("film", "video/quick", "");
    ASSERT_NE(CurrentVideoWindow, nullptr);
    EXPECT_TRUE(MusicPlayer()->IsStopped());
    ASSERT_GE(at("music stop all"), 0);
    EXPECT_LT(at("music stop all"), at("switch video start"));
    EXPECT_FALSE(CurrentVideoWindow->IsStarted());  // it starts when the fade has played
    ASSERT_TRUE(rig.PlayToTheEnd());
    EXPECT_GE(at("film start video/quick"), 0);
    EXPECT_GE(at("music restored for room"), 0);
    EXPECT_FALSE(MusicPlayer()->IsStopped());

    // Over another window the film starts at once, the music stopped.
    auto* cover = new TWindow();
    WindowManager->Show(cover);
    rig.log.clear();
    rig.quest->OnEvent(TQuestEvent("video_event").Add("film2").Add("video/quick").Add("").Add(""));
    ASSERT_NE(CurrentVideoWindow, nullptr);
    EXPECT_TRUE(CurrentVideoWindow->IsStarted());
    EXPECT_TRUE(rig.IsShown(CurrentVideoWindow));
    EXPECT_GE(at("music stop all"), 0);
    EXPECT_LT(at("switch video start"), 0);
    WindowManager->Close(cover);
    rig.PlayToTheEnd();
    DestroyMusicPlayer();
}

// A film that goes on in another location builds that location's group as a
// walk there does (the view and the views it links to; the old one released),
// and one that names no view of the quest leaves the player where it began.
TEST(TVideoWindow, ReturnToTheGameLoadsTheTargetsGroupOrStaysForAnUnknownView)
{
    TFilmRig rig;
    for (const char* xml : {R"(<VIEW name="hall" type="base"><LINKS><VIEW name="study"/></LINKS></VIEW>)",
                            R"(<VIEW name="study" type="base"/>)"}) {
        TXmlNode root("file");
        ParseXml(xml, root);
        TXmlNode* element = nullptr;
        root.NextChild(&element);
        rig.quest->AddViewDef(element->GetAttribute("name"), *element);
    }
    CView* room = rig.quest->GetCurrentView();
    testing::internal::CaptureStderr();
    rig.Film("lost", "video/quick", "nowhere", "");
    ASSERT_TRUE(rig.PlayToTheEnd());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("no view \"nowhere\""), std::string::npos) << err;
    EXPECT_EQ(rig.quest->GetCurrentView(), room);

    rig.Film("film", "video/quick", "hall", "");
    ASSERT_TRUE(rig.PlayToTheEnd());
    CView* hall = rig.quest->GetCurrentView();
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(hall->GetName(), "hall");
    EXPECT_EQ(hall->GetParent(), rig.quest.get());
    std::vector<std::string> loaded;
    for (CView* view : rig.quest->GetLoadedViews())
        loaded.push_back(view->GetName());
    EXPECT_EQ(loaded, (std::vector<std::string>{"hall", "study"}));
}
