// The real program on X servers of its own, as a player meets it: full
// screen at the first start under a window manager (openbox) on a 1920 × 1080
// and a 1280 × 800 desktop, in a window resized from outside, and under a
// pointer that rests still. Every click goes where a screenshot shows the
// thing to click, never where the layout says it should be: the test sees
// what the player sees.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/data/TProfileStore.h"
#include "tests/support/TestSupport.h"

namespace {
std::string Program()
{
    const char* bin = std::getenv("QM_BINARY_DIR");
    return std::string(bin ? bin : ".") + "/quillmoor";
}

bool HasCommand(const char* name)
{
    return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

// The pixels of a screenshot as R, G, B bytes, rows from the top.
struct SPicture {
    unsigned width = 0, height = 0;
    std::string rgb;
};

// A binary PPM with 8-bit channels ("P6", width, height, 255, the pixels).
SPicture ReadPpm(const std::string& bytes)
{
    SPicture picture;
    unsigned maximum = 0;
    int used = 0;
    if (std::sscanf(bytes.c_str(), "P6 %u %u %u%n", &picture.width, &picture.height, &maximum, &used) != 3 ||
        maximum != 255 || bytes.size() < size_t(used) + 1 + size_t(picture.width) * picture.height * 3)
        return SPicture();
    picture.rgb = bytes.substr(size_t(used) + 1);
    return picture;
}

// The rectangle (right and bottom exclusive) holding every pixel of one of the colours (0xRRGGBB).
struct SBox {
    int left = 1 << 30, top = 1 << 30, right = 0, bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// The colour of a pixel, 0xRRGGBB.
unsigned Pixel(const SPicture& picture, unsigned x, unsigned y)
{
    const auto* p = reinterpret_cast<const unsigned char*>(&picture.rgb[(size_t(y) * picture.width + x) * 3]);
    return (unsigned(p[0]) << 16) | (unsigned(p[1]) << 8) | p[2];
}

SBox FindColours(const SPicture& picture, std::initializer_list<unsigned> colours)
{
    SBox box;
    for (unsigned y = 0; y < picture.height; ++y)
        for (unsigned x = 0; x < picture.width; ++x) {
            const unsigned rgb = Pixel(picture, x, y);
            for (unsigned c : colours)
                if (rgb == c) {
                    box.left = std::min(box.left, static_cast<int>(x));
                    box.top = std::min(box.top, static_cast<int>(y));
                    box.right = std::max(box.right, static_cast<int>(x) + 1);
                    box.bottom = std::max(box.bottom, static_cast<int>(y) + 1);
                }
        }
    return box;
}

// The colours of the demo data that the test looks for: the play button's
// fill (plain and under the pointer), and the frame of a dialog panel. A
// fader darkens what lies under a dialog, so the frame colour shows only on
// the dialog on top.
constexpr unsigned kPlayFill = 0x3D5C45, kPlayFillHover = 0x52795C, kDialogFrame = 0xE8D070;
// A dialog's frame is 560 wide; the name entry is 300 high, the game-mode choice 360.
bool IsDialog(const SBox& frame, double heightPerWidth)
{
    return !frame.Empty() && frame.Width() > 300 && std::abs(double(frame.Height()) / frame.Width() - heightPerWidth) < 0.03;
}
constexpr double kNameEntry = 293.0 / 553, kModeChoice = 353.0 / 553;

// An X server of its own (with openbox when asked), the program on it with
// the sandbox's profile folder (empty unless the test wrote one) and the
// arguments given, and the player's hands: xdotool and screenshots. The
// pointer rests at (pointerX, pointerY) from before the start when given.
class TDesktop {
public:
    TDesktop(const TSandbox& sandbox, int width, int height, bool windowManager, const std::string& args = "",
             int pointerX = -1, int pointerY = -1)
        : dir(sandbox.Dir().Str()), server(dir, width, height, windowManager), display(server.Display())
    {
        if (pointerX >= 0)
            Do("mousemove " + std::to_string(pointerX) + " " + std::to_string(pointerY));
        // The program's own errors go to its terminal file; leak reports are
        // off (the X and D-Bus libraries keep allocations until exit).
        server.Spawn("cd '" + dir + "' && DISPLAY=" + display + " exec env -u SDL_VIDEODRIVER ASAN_OPTIONS=detect_leaks=0 XDG_DATA_HOME='" +
                         dir + "/xdg' '" + Program() + "' " + args + " 2>'" + dir + "/terminal.txt'",
                     "game");
    }
    ~TDesktop() { server.Stop("game", "INT"); }
    void StopWindowManager() { server.Stop("wm", "TERM"); }

    bool Ok() const { return display.size() > 1; }
    void Do(const std::string& xdotool) const
    {
        std::system(("DISPLAY=" + display + " xdotool " + xdotool + " >/dev/null 2>&1").c_str());
    }
    SPicture Shot() const
    {
        const std::string file = dir + "/screen.ppm";
        std::system(("MAGICK_THREAD_LIMIT=1 import -display " + display + " -window root -depth 8 'ppm:" + file +
                     "' 2>/dev/null")
                        .c_str());
        return ReadPpm(ReadFileBytes(file));
    }
    // Looks at the screen about every half second, for up to a minute and a
    // half of wall time (a start on a loaded machine is slow), until the test holds.
    bool WaitFor(const std::function<bool(const SPicture&)>& seen) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (std::chrono::steady_clock::now() < deadline) {
            if (seen(Shot()))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        return false;
    }
    std::string Terminal() const { return ReadFileBytes(dir + "/terminal.txt"); }

private:
    std::string dir;
    TXServer server;
    std::string display;
};

// The play button as the screen shows it: the box of its fill colours, about
// 250 × 60 pixels at scale 1. The dialogs' own buttons share the fill, at
// 150 × 38 and in pairs, so the width tells them apart.
SBox FindPlay(const SPicture& picture, double scale)
{
    const SBox box = FindColours(picture, {kPlayFill, kPlayFillHover});
    return !box.Empty() && std::abs(box.Width() - 250 * scale) <= 6 ? box : SBox();
}

void Click(const TDesktop& desktop, int x, int y)
{
    desktop.Do("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
}

// The first start up to the main menu: the name entry comes by itself over
// the menu; "Ada" is typed and taken. The play button as the screen shows it.
SBox EnterNameAndFindPlay(const TDesktop& desktop)
{
    if (!desktop.WaitFor([](const SPicture& p) { return IsDialog(FindColours(p, {kDialogFrame}), kNameEntry); }))
        return SBox();
    desktop.Do("type --delay 80 Ada");
    desktop.Do("key Return");
    SBox play;
    desktop.WaitFor([&](const SPicture& p) { return !(play = FindPlay(p, 1)).Empty(); });
    return play;
}

// Clicks the middle of the play button; the game-mode choice must come up.
// The box of its two buttons ("ok" and cancel) when it did.
SBox PlayOpensTheModeChoice(const TDesktop& desktop, const SBox& play)
{
    Click(desktop, play.left + play.Width() / 2, play.top + play.Height() / 2);
    SBox buttons;
    desktop.WaitFor([&](const SPicture& p) {
        if (!IsDialog(FindColours(p, {kDialogFrame}), kModeChoice))
            return false;
        buttons = FindColours(p, {kPlayFill, kPlayFillHover});
        return !buttons.Empty();
    });
    return buttons;
}

// The glass of the magnifier cursor, the pixels of one colour in its picture,
// as (x, y) from the picture's top-left corner, the cursor's hot spot.
constexpr unsigned kMagnifierGlass = 0xBFE3F0;
std::vector<std::pair<int, int>> MagnifierGlass(const TSandbox& sandbox)
{
    const std::string file = sandbox.Dir().Str() + "/lupa.ppm";
    std::system(("convert '" + (SourceDir() / "data/assets/cursors/pictures/lupa.png").string() +
                 "' -background black -flatten -depth 8 'ppm:" + file + "' 2>/dev/null")
                    .c_str());
    const SPicture picture = ReadPpm(ReadFileBytes(file));
    std::vector<std::pair<int, int>> glass;
    for (unsigned y = 0; y < picture.height; ++y)
        for (unsigned x = 0; x < picture.width; ++x)
            if (Pixel(picture, x, y) == kMagnifierGlass)
                glass.emplace_back(x, y);
    return glass;
}

// The magnifier is drawn with its hot spot at (x, y) of the screen.
bool MagnifierAt(const SPicture& screen, const std::vector<std::pair<int, int>>& glass, int x, int y)
{
    for (const auto& [gx, gy] : glass)
        if (unsigned(x + gx) >= screen.width || unsigned(y + gy) >= screen.height ||
            Pixel(screen, x + gx, y + gy) != kMagnifierGlass)
            return false;
    return !glass.empty();
}

class DesktopStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "openbox", "xdotool", "import"})
            if (!HasCommand(tool))
                GTEST_SKIP() << tool << " is not installed (scripts/packages.txt lists it)";
    }
    TSandbox sandbox;
};
} // namespace

TEST_F(DesktopStart, FullScreenOnAWideDesktopUnderAWindowManagerTakesTheClickOnPlay)
{
    TDesktop desktop(sandbox, 1920, 1080, true);
    ASSERT_TRUE(desktop.Ok());
    const SBox play = EnterNameAndFindPlay(desktop);
    ASSERT_FALSE(play.Empty()) << desktop.Terminal();
    // The canvas unscaled in the middle of the screen.
    EXPECT_NEAR(play.left + play.Width() / 2, 960, 3);
    EXPECT_NEAR(play.top + play.Height() / 2, 156 + 335, 3);
    EXPECT_FALSE(PlayOpensTheModeChoice(desktop, play).Empty()) << desktop.Terminal();
}

// A player who has chosen a game mode starts the game with the pointer
// resting where "play" comes up, and presses it without moving the mouse.
// The window went full screen under the still pointer, which the window
// system reports by no motion: the press takes "play" all the same, and once
// the scene it loads (the gallery, named on the command line) is shown, the
// cursor is drawn at the pointer: the magnifier of the microscope's frame
// under it.
TEST_F(DesktopStart, AStillPointerPressesPlayAndTheSceneLoadedDrawsTheCursorAtIt)
{
    CreateProfileStore();
    ProfileStore()->AddUser("Ada");
    ProfileStore()->SetCurrentUser("Ada");
    ProfileStore()->SetString("game_mode_Ada", "relax", "default");
    ProfileStore()->SaveAll(true);
    DestroyProfileStore();
    const std::vector<std::pair<int, int>> glass = MagnifierGlass(sandbox);
    ASSERT_FALSE(glass.empty());
    // On "play" (the canvas's (640, 354)), where the gallery has the microscope's frame.
    const int x = 960, y = 510;
    TDesktop desktop(sandbox, 1920, 1080, true, "gallery", x, y);
    ASSERT_TRUE(desktop.Ok());
    SBox play;
    ASSERT_TRUE(desktop.WaitFor([&](const SPicture& p) { return !(play = FindPlay(p, 1)).Empty(); }))
        << desktop.Terminal();
    ASSERT_TRUE(play.left <= x && x < play.right && play.top <= y && y < play.bottom);
    desktop.Do("click 1");
    SBox seen;
    EXPECT_TRUE(desktop.WaitFor([&](const SPicture& p) {
        seen = FindColours(p, {kMagnifierGlass});
        return MagnifierAt(p, glass, x, y);
    })) << "the glass's colour last seen from (" << seen.left << ", " << seen.top << ")\n" << desktop.Terminal();
}

TEST_F(DesktopStart, FullScreenOn1280x800ThenAWindowResizedFromOutsideTakeTheClickOnPlay)
{
    TDesktop desktop(sandbox, 1280, 800, true);
    ASSERT_TRUE(desktop.Ok());
    const SBox play = EnterNameAndFindPlay(desktop);
    ASSERT_FALSE(play.Empty()) << desktop.Terminal();
    EXPECT_NEAR(play.top + play.Height() / 2, 16 + 335, 3);
    const SBox buttons = PlayOpensTheModeChoice(desktop, play);
    ASSERT_FALSE(buttons.Empty()) << desktop.Terminal();
    // Cancel, the right one of the two buttons; the menu is back.
    Click(desktop, buttons.right - buttons.Height() * 2, buttons.top + buttons.Height() / 2);
    ASSERT_TRUE(desktop.WaitFor([](const SPicture& p) { return !FindPlay(p, 1).Empty(); }));

    // A window: openbox keeps it at the size it asked for, so openbox leaves
    // the desktop first; then the window is made 1000 × 600 from outside. The
    // whole canvas shows in it, scaled by 1000 / 1280.
    desktop.StopWindowManager();
    // Without a window manager nobody gives the window the keyboard (the
    // game, inactive, draws nothing new): the test does.
    desktop.Do("search --name Quillmoor windowfocus");
    desktop.Do("key alt+Return");
    const double scale = 1000.0 / 1280;
    SBox scaled;
    ASSERT_TRUE(desktop.WaitFor([&](const SPicture& p) {
        desktop.Do("search --name Quillmoor windowsize 1000 600");
        return !(scaled = FindPlay(p, scale)).Empty();
    })) << desktop.Terminal();
    EXPECT_FALSE(PlayOpensTheModeChoice(desktop, scaled).Empty()) << desktop.Terminal();
}

// The game leaves a screen that stands still as it is: nothing is drawn or
// presented while the menu rests. Under a window manager a window that was
// hidden and shown again is drawn again at once, and a window made 1000 × 600
// from outside gets the whole canvas, scaled by 1000 / 1280.
TEST_F(DesktopStart, AWindowAtRestIsDrawnAgainWhenUncoveredOrResizedFromOutside)
{
    TDesktop desktop(sandbox, 1280, 800, true);
    ASSERT_TRUE(desktop.Ok());
    ASSERT_FALSE(EnterNameAndFindPlay(desktop).Empty()) << desktop.Terminal();
    desktop.Do("key alt+Return");
    // The window, below openbox's title bar: lower than the full screen's canvas (at 16).
    ASSERT_TRUE(desktop.WaitFor([](const SPicture& p) {
        const SBox play = FindPlay(p, 1);
        return !play.Empty() && play.top + play.Height() / 2 > 16 + 335 + 10;
    }));
    // The pointer away from the menu, which then stands still.
    desktop.Do("mousemove 5 790");
    std::this_thread::sleep_for(std::chrono::seconds(2));

    desktop.Do("search --name Quillmoor windowminimize");
    ASSERT_TRUE(desktop.WaitFor([](const SPicture& p) { return FindPlay(p, 1).Empty(); }));
    desktop.Do("search --name Quillmoor windowactivate");
    EXPECT_TRUE(desktop.WaitFor([](const SPicture& p) { return !FindPlay(p, 1).Empty(); })) << desktop.Terminal();

    desktop.Do("search --name Quillmoor windowsize 1000 600");
    SBox scaled;
    ASSERT_TRUE(desktop.WaitFor([&](const SPicture& p) { return !(scaled = FindPlay(p, 1000.0 / 1280)).Empty(); }))
        << desktop.Terminal();
    EXPECT_FALSE(PlayOpensTheModeChoice(desktop, scaled).Empty()) << desktop.Terminal();
}
