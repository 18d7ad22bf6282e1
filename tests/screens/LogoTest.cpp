#include <gtest/gtest.h>
#include <lodepng.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "animation/CSpriteAnimModel.h"
#include "engine/render/TTexture.h"
#include "engine/window/TInputEvent.h"
#include "screens/menus/Logo.h"
#include "tests/ui/DialogTestEnv.h"

namespace {

// "go" presents a picture for one second.
const char* const kLogoAnimator =
    "<ANIMATOR><MODEL type=\"sprite\" id=\"logo\" x=\"640\" y=\"384\"/>"
    "<ANIMATION name=\"go\" active_func=\"f\"><FUNC type=\"1d\" name=\"f\" handle=\"logo.trans\" linear=\"true\">"
    "<POINT t=\"0\" val=\"0\"/><POINT t=\"0.5\" val=\"1\"/><POINT t=\"1\" val=\"0\"/></FUNC></ANIMATION></ANIMATOR>";

// A data folder with the logo animator and the pictures of those numbers;
// picture n is 4n pixels wide, so the texture shown tells which one it is.
std::unique_ptr<TDialogTestEnv> LogoData(const std::vector<int>& numbers)
{
    auto env = std::make_unique<TDialogTestEnv>();
    env->WriteAsset("effects/logo.xml", kLogoAnimator);
    for (int n : numbers) {
        const auto path = env->sandbox.Dir().Path() / "assets/logo" / (std::to_string(n) + ".png");
        std::filesystem::create_directories(path.parent_path());
        std::vector<unsigned char> rgba(static_cast<size_t>(n) * 4 * 4 * 4, 200);
        EXPECT_EQ(lodepng::encode(path.string(), rgba, static_cast<unsigned>(4 * n), 4u), 0u);
    }
    return env;
}

bool IsShown(const TWindow* w) { return std::find(ShownWindows.begin(), ShownWindows.end(), w) != ShownWindows.end(); }

// The number of the picture the sprite "logo" shows (0 for none).
int ShownPicture(Logo& logo)
{
    auto* sprite = SafeCast<CSpriteAnimModel>(logo.animator.GetModel("logo"));
    TTexture* t = sprite ? sprite->GetTexture().GetRaw() : nullptr;
    return t ? t->GetWidth() / 4 : 0;
}

struct SRun {
    std::vector<int> shown;  // each picture once, in the order shown
    int frames = 0;          // updates the logo stayed shown
};

// Frames of 0.1 s until the logo has closed.
SRun Play(Logo* logo)
{
    SRun run;
    TSafePointer<TWindow*> watch(logo);
    while (run.frames < 100 && IsShown(logo)) {
        WindowManager->Update(0.1f);
        ++run.frames;
        if (IsShown(logo) && (run.shown.empty() || run.shown.back() != ShownPicture(*logo)))
            run.shown.push_back(ShownPicture(*logo));
    }
    WindowManager->Update(0.1f);
    EXPECT_EQ(watch.GetRaw(), nullptr) << "the closed logo is deleted at the next update";
    return run;
}

} // namespace

TEST(Logo, IsAWindowThatShowsItself)
{
    auto env = LogoData({});
    auto* logo = new Logo();
    EXPECT_TRUE(logo->IsKindOf(TWindow::ClassId()));
    EXPECT_EQ(WindowManager->TopWindow(), logo);
    EXPECT_EQ(logo->GetIndex(), 0);
}

TEST(Logo, PicturesFollowEachOtherUntilANumberHasNone)
{
    struct SCase {
        std::vector<int> pictures;
        std::vector<int> shown;
        int minFrames, maxFrames;
    };
    const SCase cases[] = {
        {{1, 2}, {1, 2}, 20, 22},  // both, each for the second of "go"
        {{}, {}, 1, 1},            // none: closed on the first update
        {{1, 2, 4}, {1, 2}, 20, 22},  // a gap ends the sequence: 4 is never shown
    };
    for (const SCase& c : cases) {
        auto env = LogoData(c.pictures);
        SRun run = Play(new Logo());
        EXPECT_EQ(run.shown, c.shown) << c.pictures.size() << " pictures";
        EXPECT_GE(run.frames, c.minFrames);
        EXPECT_LE(run.frames, c.maxFrames);
    }
}

TEST(Logo, AClickClosesItAtOnce)
{
    auto env = LogoData({1, 2});
    auto* logo = new Logo();
    WindowManager->Update(0.1f);
    EXPECT_EQ(ShownPicture(*logo), 1);
    TInputEvent click;
    click.type = kInputLeftDown;
    click.x = 10, click.y = 10;
    WindowManager->HandleInput(click);
    EXPECT_FALSE(IsShown(logo));
    TSafePointer<TWindow*> watch(logo);
    WindowManager->Update(0.1f);
    EXPECT_EQ(watch.GetRaw(), nullptr);
}

TEST(Logo, FindsTheEndOfTheNumbersWithoutLoggingAMissingPicture)
{
    auto env = LogoData({1, 2});
    testing::internal::CaptureStderr();
    SRun run = Play(new Logo());
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(run.shown, (std::vector<int>{1, 2}));
    EXPECT_EQ(log.find("picture not found"), std::string::npos) << log;
}
