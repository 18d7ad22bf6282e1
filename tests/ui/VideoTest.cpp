/*
 * These tests play small fixture films through the Video model and check its frames, sound,
 * messages and end. A sandbox holds the asset files, and a model is either loaded from a MODEL
 * element, which leaves it with its stream already made, or given a file with SetVideo and then
 * started. Time passes only through Update, so the tests choose how many frames fall due. Each
 * steps frame has its own flat grey, so a single texel tells which frame is on show. Captured
 * standard error and the event log show what was reported.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "animation/CAnimator.h"
#include "engine/audio/TSound.h"
#include "engine/data/TXmlNode.h"
#include "engine/render/TTexture.h"
#include "engine/util/EventLog.h"
#include "tests/ui/VideoFixtures.h"
#include "ui/UiModels.h"
#include "ui/video/TVideoStream.h"
#include "ui/video/Video.h"

using namespace video_fixtures;

namespace {
// The length of one frame at 24 frames a second (about 0.0417 s), the rate used when the sandbox
// has no rate table.
constexpr float kFrame = 1.0f / 24.0f;

// A video model loaded from an animator file's MODEL element.
std::unique_ptr<Video> LoadVideo(CAnimator& animator, std::initializer_list<std::pair<const char*, const char*>> attributes)
{
    auto video = std::make_unique<Video>(&animator, "video");
    TXmlNode node("MODEL");
    for (auto& [key, value] : attributes)
        node.AddAttribute(key, value);
    node.Flush();
    video->LoadXml(node);
    return video;
}

// The texel (0, 0) of the video's texture.
uint32_t FirstTexel(TVideoSandbox& box, Video& video)
{
    // There must be a texture by now, as it is dereferenced unchecked; callers make sure of one
    // first or call this after a frame was shown.
    return box.Texel(video.GetTexture().GetRaw()->GetHandle(), 0, 0);
}
} // namespace

TEST(Video, FactoryMakesTheVideoModelOnItsChain)
{
    InstallUiModels();
    CAnimator animator;
    // The factory hands over a raw pointer, which the test owns and frees.
    std::unique_ptr<CHandle> model(CAnimator::CreateModel("video", "film", animator));
    ASSERT_NE(model, nullptr);
    for (TClassId id : {Video::ClassId(), CSpriteAnimModel::ClassId(), CSpriteTransformModel::ClassId(),
                        CAnimModel::ClassId()})
        EXPECT_TRUE(model->IsKindOf(id));
}

TEST(Video, FrameRateComesFromTheTableLastMatchTruncatedElse24)
{
    TVideoSandbox box;
    // Of the two entries for video/half the later one wins, and its 12.5 is cut to 12. A rate of 0
    // is refused with a message and gives 24, the same as a missing entry.
    box.WriteFrameRates("<VIDEOS>\n"
                        "  <VIDEO name=\"video/half\" rate=\"30\"/>\n"
                        "  <VIDEO name=\"video/half\" rate=\"12.5\"/>\n"
                        "  <VIDEO name=\"video/stalled\" rate=\"0\"/>\n"
                        "</VIDEOS>\n");
    struct Case {
        const char* name;
        int rate;
    } cases[] = {{"video/half", 12}, {"video/absent", 24}, {"video/stalled", 24}};
    CAnimator animator;
    testing::internal::CaptureStderr();
    for (const Case& c : cases) {
        Video video(&animator, "video");
        // None of these names has a video file in the sandbox; the rate and the name are set all
        // the same.
        video.Open(c.name);
        EXPECT_EQ(video.GetRate(), c.rate) << c.name;
        EXPECT_EQ(video.GetVideoName(), c.name);
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("video/framerate.xml video/stalled: rate 0 is no number above 0: 24 is used"), std::string::npos)
        << err;
}

TEST(Video, AnimatorFileVideoDecodesOnAThreadOnlyWithNoThreadFalse)
{
    TVideoSandbox box;
    box.AddVideo("steps", "steps.webm");
    // Only the exact lower-case text "false" asks for a thread; "False", an empty value and a
    // missing attribute do not. The last case expects whatever HasSeveralProcessors says, so the
    // test also holds on a machine with one processor.
    struct Case {
        const char* noThread;
        bool threaded;
    } cases[] = {{nullptr, false}, {"true", false}, {"False", false}, {"", false},
                 {"false", Video::HasSeveralProcessors()}};
    CAnimator animator;
    for (const Case& c : cases) {
        std::unique_ptr<Video> video = c.noThread ? LoadVideo(animator, {{"path", "video/steps"}, {"no_thread", c.noThread}})
                                                  : LoadVideo(animator, {{"path", "video/steps"}});
        EXPECT_EQ(video->IsThreaded(), c.threaded) << (c.noThread ? c.noThread : "(absent)");
        ASSERT_NE(video->GetStream(), nullptr);
        // The path attribute carries neither the assets folder nor the extension; both are added
        // on the way to the stream.
        EXPECT_EQ(video->GetStream()->GetPath(), "assets/video/steps.webm");
        // Placed like every video.
        EXPECT_EQ(video->pos.Get().x, 640.0f);
        EXPECT_EQ(video->pos.Get().y, 384.0f);
        EXPECT_FLOAT_EQ(video->scale.Get(), 1.3f);
    }
}

TEST(Video, IsFinishedWithoutAStreamIsTrue)
{
    TVideoSandbox box;
    box.AddVideo("steps", "steps.webm");
    CAnimator animator;
    Video video(&animator, "video");
    EXPECT_TRUE(video.IsFinished());
    // SetVideo alone makes no stream, so a video that has not been started also counts as
    // finished.
    video.SetVideo("video/steps");
    EXPECT_EQ(video.GetStream(), nullptr);
    EXPECT_TRUE(video.IsFinished());
}

TEST(Video, At24FpsATenthOfASecondDropsOneShowsOneAndCarriesTheRest)
{
    TVideoSandbox box;
    box.AddVideo("steps", "steps.webm");
    CAnimator animator;
    auto video = LoadVideo(animator, {{"path", "video/steps"}});
    // The exact counts below need the decoding done inside Update, not on a thread that runs at
    // its own pace.
    ASSERT_FALSE(video->IsThreaded());
    ASSERT_TRUE(video->GetTexture());
    // A texture is there before any frame has been counted as shown.
    EXPECT_EQ(video->GetShownFrames(), 0);
    // 0.1 s covers two whole frames (2/24 = 0.0833 s), so two are decoded but only the later one
    // is shown, and 0.0167 s stays in the timer.
    video->Update(0.1f);
    EXPECT_EQ(video->GetShownFrames(), 1);
    // Frame 0 was dropped, frame 1 shown.
    EXPECT_EQ(FirstTexel(box, *video), Grey(StepLuma(1)));
    EXPECT_NEAR(video->GetFrameTimer(), 0.1f - 2.0f / 24.0f, 1e-6f);
    // The next frame is due after another 0.025 s. This step is 0.0249 s, just short of it, so
    // nothing new appears.
    video->Update(kFrame - 0.1f + 2.0f / 24.0f - 1e-4f);
    EXPECT_EQ(video->GetShownFrames(), 1);
    // These 0.0002 s carry the timer past 1/24 s, which proves that the rest of the first update
    // was kept.
    video->Update(2e-4f);
    EXPECT_EQ(video->GetShownFrames(), 2);
    EXPECT_EQ(FirstTexel(box, *video), Grey(StepLuma(2)));
}

TEST(Video, PlaysItsFramesInOrderWithItsSoundAndFinishes)
{
    TVideoSandbox box;
    box.AddVideo("steps", "steps.webm");
    box.AddSound("steps");
    std::vector<std::string> events;
    SetEventLogSink([&](const std::string& line) { events.push_back(line); });
    CAnimator animator;
    auto video = LoadVideo(animator, {{"path", "video/steps"}});
    ASSERT_NE(video->GetSound(), nullptr);
    std::vector<uint32_t> shown;
    // The limit of 40 updates makes a video that never ends fail the test rather than hang it; the
    // film has only twelve frames.
    for (int i = 0; i < 40 && !video->IsFinished(); ++i) {
        int before = video->GetShownFrames();
        video->Update(kFrame);
        EXPECT_TRUE(video->IsFinished() || video->GetSound()->IsPlaying());
        // The texel is taken only when the counter has moved, so an update that shows nothing adds
        // no duplicate.
        if (video->GetShownFrames() > before)
            shown.push_back(FirstTexel(box, *video));
    }
    SetEventLogSink(nullptr);
    ASSERT_TRUE(video->IsFinished());
    EXPECT_FALSE(video->GetSound()->IsPlaying());
    // Every frame, the last ones after the decoder has found the end.
    ASSERT_EQ(shown.size(), static_cast<size_t>(kStepsFrames));
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(shown[i], Grey(StepLuma(static_cast<int>(i)))) << i;
    // The whole list is compared, so a repeated start, sound or finish would fail as well as a
    // wrong order.
    EXPECT_EQ(events, (std::vector<std::string>{"video start video/steps", "sound video/steps",
                                                "video finished video/steps"}));
}

TEST(Video, StopSilencesAtOnceAndFinishesOnceTheStreamHasClosed)
{
    TVideoSandbox box;
    box.AddVideo("steps", "steps.webm");
    box.AddSound("steps");
    CAnimator animator;
    auto video = LoadVideo(animator, {{"path", "video/steps"}});
    video->Update(kFrame);
    video->Update(kFrame);
    ASSERT_TRUE(video->GetSound()->IsPlaying());
    int shown = video->GetShownFrames();
    video->Stop();
    EXPECT_FALSE(video->GetSound()->IsPlaying());
    // Stop leaves the video unfinished until the next Update, so code waiting for the end must
    // keep updating it.
    EXPECT_FALSE(video->IsFinished());
    video->Update(kFrame);
    EXPECT_TRUE(video->IsFinished());
    // Later updates must neither show another frame nor start the sound again.
    for (int i = 0; i < 3; ++i)
        video->Update(kFrame);
    EXPECT_EQ(video->GetShownFrames(), shown);
    EXPECT_FALSE(video->GetSound()->IsPlaying());
}

TEST(Video, FileThatCannotPlayEndsAsFinishedWithAMessage)
{
    TVideoSandbox box;
    box.AddVideo("vp9", "steps_vp9.webm");
    // Bare size-prefixed frames under a .webm name: there is no container to give the picture
    // size.
    box.sandbox.Dir().Write("assets/video/raw.webm", RawSteps());
    struct Case {
        const char* name;
        const char* message;
    } cases[] = {
        {"video/vp9", "Not VP8 video, quitting."},
        {"video/raw", "video: assets/video/raw.webm has no frame size (not a WebM file); it is not shown"},
        {"video/absent", "video: can't open assets/video/absent.webm"},
    };
    CAnimator animator;
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        auto video = LoadVideo(animator, {{"path", c.name}});
        video->Update(kFrame);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(video->IsFinished()) << c.name;
        EXPECT_FALSE(video->GetTexture()) << c.name;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": " << err;
    }
}

// A film file that does not play is reported once, from its set-up (which
// looks at its first frame) to its end: by the started stream.
TEST(Video, FileThatDoesNotPlayIsReportedOnceFromSetUpToEnd)
{
    // This switch is shared by every Video, so it is set back to true at the end for the tests
    // that follow.
    Video::threadsAllowed = false;
    TVideoSandbox box;
    box.AddVideo("vp9", "steps_vp9.webm");
    box.sandbox.Dir().Write("assets/video/raw.webm", RawSteps());
    // The steps film whose key frame has a wrong start code.
    std::string damaged = ReadFileBytes(Fixture("steps.webm"));
    // The WebM and IVF files hold the same compressed frames, so the first IVF frame serves as the
    // search text for its place in the WebM bytes.
    const size_t frame = damaged.find(ReadIvfFrames(Fixture("steps.ivf"))[0]);
    ASSERT_NE(frame, std::string::npos);
    // A VP8 key frame starts with a 3-byte tag followed by the 3-byte start code, hence the offset
    // of 3. Replacing three bytes with three keeps the container's sizes valid, so only the
    // decoder can object.
    damaged.replace(frame + 3, 3, std::string(3, '\0'));
    box.sandbox.Dir().Write("assets/video/damaged.webm", damaged);
    struct SCase {
        const char* name;
        const char* message;
    } cases[] = {
        {"video/vp9", "Not VP8 video, quitting."},
        {"video/damaged", "Failed to decode frame: "},
        {"video/raw", "video: assets/video/raw.webm has no frame size (not a WebM file); it is not shown"},
        {"video/absent", "video: can't open assets/video/absent.webm"},
    };
    CAnimator animator;
    for (const SCase& c : cases) {
        testing::internal::CaptureStderr();
        {
            // The inner block destroys the video before the captured text is read, so a message
            // written while it is torn down would be counted too.
            Video video(&animator, "video");
            video.SetVideo(c.name);
            video.Start();
            for (int i = 0; i < 40 && !video.IsFinished(); ++i)
                video.Update(kFrame);
            EXPECT_TRUE(video.IsFinished()) << c.name;
        }
        const std::string err = testing::internal::GetCapturedStderr();
        // Exactly one: none would mean a silent failure, and two that the set-up and the started
        // stream both reported it.
        EXPECT_EQ(Count(err, c.message), 1) << c.name << ": " << err;
    }
    Video::threadsAllowed = true;
}

// The video window's set-up shows the first frame of a file that plays, and
// nothing of one that does not, which still ends once started (decoding in
// the frame update, so that the updates play it through).
TEST(Video, SetUpShowsTheFirstFrameOnlyOfAFileThatPlays)
{
    Video::threadsAllowed = false;
    TVideoSandbox box;
    box.AddVideo("steps", "steps.webm");
    box.AddVideo("vp9", "steps_vp9.webm");
    box.sandbox.Dir().Write("assets/video/raw.webm", RawSteps());
    CAnimator animator;
    for (const char* name : {"video/steps", "video/vp9", "video/raw", "video/absent"}) {
        const bool plays = std::string(name) == "video/steps";
        testing::internal::CaptureStderr();
        Video video(&animator, "video");
        video.SetVideo(name);
        // The picture from the set-up exists without a stream; only Start makes the one that
        // plays.
        EXPECT_EQ(video.GetStream(), nullptr) << name;
        EXPECT_EQ(static_cast<bool>(video.GetTexture()), plays) << name;
        if (plays && video.GetTexture()) {
            EXPECT_EQ(FirstTexel(box, video), Grey(StepLuma(0)));
        }
        video.Start();
        for (int i = 0; i < 40 && !video.IsFinished(); ++i)
            video.Update(kFrame);
        // Ends the capture, since a second one can't begin while it is open, and drops the text,
        // which the test above checks.
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(video.IsFinished()) << name;
        // Exactly twelve: a set-up picture counted on top of a full playback would give thirteen.
        EXPECT_EQ(video.GetShownFrames(), plays ? kStepsFrames : 0) << name;
    }
    Video::threadsAllowed = true;
}
