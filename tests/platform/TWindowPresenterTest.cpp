#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/TRestingDevice.h"
#include "platform/gl/TGLDevice.h"
#include "tests/support/TestSupport.h"

// Last: the X11 headers define macros (None, Status, Bool) that other headers use as names.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xutil.h>

// Frames that differ from the one shown in a small part: the device draws and
// shows only that part where it can, and the window shows each frame whole
// all the same, on every video driver the game meets.
namespace {

constexpr int kPresentW = 320, kPresentH = 240;

// A shown window of the driver with the game's device chain (the resting
// device in front of the GL device), and what the window shows: the X
// server's copy of the window, or for an offscreen window its buffer.
class TPresentWindow {
public:
    explicit TPresentWindow(const char* driver, uint32_t flags = 0)
    {
        if (SDL_VideoInit(driver) != 0) {
            reason = std::string("no ") + driver + " video: " + SDL_GetError();
            return;
        }
        videoUp = true;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        window = SDL_CreateWindow("present", 0, 0, kPresentW, kPresentH, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | flags);
        context = window ? SDL_GL_CreateContext(window) : nullptr;
        std::unique_ptr<TGLDevice> made = context ? TGLDevice::Create(window) : nullptr;
        if (!made) {
            reason = std::string("no GL window: ") + SDL_GetError();
            return;
        }
        gl = made.get();
        gl->Reset(kPresentW, kPresentH, false);
        device = std::make_unique<TRestingDevice>(std::move(made));
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
            display = info.info.x11.display;
            xwindow = info.info.x11.window;
        }
        // The window is mapped before anything is read from it.
        for (int i = 0; i < 20; ++i) {
            SDL_PumpEvents();
            SDL_Delay(10);
        }
    }
    ~TPresentWindow()
    {
        device.reset();
        if (context)
            SDL_GL_DeleteContext(context);
        if (window)
            SDL_DestroyWindow(window);
        if (videoUp)
            SDL_VideoQuit();
    }

    // A grey frame with a red square at x and, when asked, a blue bar at x 200.
    void Frame(IRenderDevice& to, float x, bool bar = false)
    {
        TMatrix4 projection;
        projection(0, 0) = 2.0f / kPresentW;
        projection(1, 1) = -2.0f / kPresentH;
        projection(3, 0) = -1;
        projection(3, 1) = 1;
        to.Clear(0xFF000000u);
        to.SetTransforms(TMatrix4(), projection, TMatrix4());
        to.SetTexture(0);
        Quad(to, 0, 0, kPresentW, kPresentH, 0xFF808080u);
        Quad(to, x, 50, x + 20, 70, 0xFFFF0000u);
        if (bar)
            Quad(to, 200, 150, 260, 160, 0xFF0000FFu);
        to.Present();
    }
    // The colour the window shows at (x, y), 0xRRGGBB.
    uint32_t Shown(int x, int y)
    {
        if (display) {
            XImage* image = XGetImage(display, xwindow, x, y, 1, 1, AllPlanes, ZPixmap);
            if (!image)
                return 0xDEADBEEF;
            const uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
            XDestroyImage(image);
            return pixel;
        }
        uint8_t bgra[4] = {};
        gl->ReadPixels(x, y, 1, 1, bgra);
        return static_cast<uint32_t>(bgra[2]) << 16 | bgra[1] << 8 | bgra[0];
    }

    std::string reason;
    TGLDevice* gl = nullptr;
    std::unique_ptr<TRestingDevice> device;
    SDL_Window* window = nullptr;
    Display* display = nullptr;
    Window xwindow = 0;

    static void Quad(IRenderDevice& to, float x0, float y0, float x1, float y1, uint32_t argb)
    {
        SVertex q[4] = {};
        for (int i = 0; i < 4; ++i) {
            q[i].x = i & 1 ? x1 : x0;
            q[i].y = i & 2 ? y1 : y0;
            q[i].color = argb;
        }
        to.Draw(q, 4, kQuadList);
    }

private:
    bool videoUp = false;
    SDL_GLContext context = nullptr;
};

class TWindowPresenterTest : public ::testing::TestWithParam<const char*> {};

// The window as the X server shows it: 0xRRGGBB, rows from the top.
struct SShown {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    bool operator==(const SShown& o) const { return width == o.width && height == o.height && pixels == o.pixels; }
};

SShown GrabWindow(Display* display, Window window)
{
    SShown shown;
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, window, &a))
        return shown;
    XImage* image = XGetImage(display, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!image)
        return shown;
    shown.width = a.width;
    shown.height = a.height;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            shown.pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF);
    XDestroyImage(image);
    return shown;
}

// The game's picture on a screen of any size: the canvas (kPresentW ×
// kPresentH, grey, a red square on it) unscaled in the middle, black bars
// around it. `Draw` draws it whole on the device; `Expected` paints the same.
struct SCanvasFrame {
    int width = 0, height = 0;
    float square = 0;
    int Left() const { return (width - kPresentW) / 2; }
    int Top() const { return (height - kPresentH) / 2; }
    void Draw(IRenderDevice& to) const
    {
        TMatrix4 projection;
        projection(0, 0) = 2.0f / width;
        projection(1, 1) = -2.0f / height;
        projection(3, 0) = -1;
        projection(3, 1) = 1;
        to.Clear(0xFF000000u);
        to.SetTransforms(TMatrix4(), projection, TMatrix4());
        to.SetTexture(0);
        const float l = static_cast<float>(Left()), t = static_cast<float>(Top());
        TPresentWindow::Quad(to, l, t, l + kPresentW, t + kPresentH, 0xFF808080u);
        // Drawn over and over: the rasteriser has some work in the part that changes.
        for (int i = 0; i < 64; ++i)
            TPresentWindow::Quad(to, l + square, t + 50, l + square + 40, t + 90, 0xFFFF0000u);
    }
    uint32_t Expected(int x, int y) const
    {
        x -= Left();
        y -= Top();
        if (x < 0 || y < 0 || x >= kPresentW || y >= kPresentH)
            return 0;
        return x >= square && x < square + 40 && y >= 50 && y < 90 ? 0xFF0000u : 0x808080u;
    }
};

// What differs between the window and the frame, "" when nothing does.
std::string ShownDifferences(const SShown& shown, const SCanvasFrame& frame)
{
    if (shown.width != frame.width || shown.height != frame.height)
        return "the window is " + std::to_string(shown.width) + " x " + std::to_string(shown.height) +
               ", the frame " + std::to_string(frame.width) + " x " + std::to_string(frame.height);
    int wrong = 0;
    std::string first;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x) {
            const uint32_t is = shown.pixels[size_t(y) * shown.width + x], want = frame.Expected(x, y);
            if (is != want && wrong++ == 0) {
                char text[96];
                std::snprintf(text, sizeof(text), " pixels differ, the first at (%d, %d): %06X for %06X", x, y, is, want);
                first = text;
            }
        }
    return wrong ? std::to_string(wrong) + first : "";
}

// The game's device chain in a window on an X server of its own under a
// window manager, driven as the game drives it: each tick presents the frame
// drawn in the tick before and draws the next; the window's changes come
// between ticks, and each one (the size the window has at once after a
// switch, every later size and every expose) sets the device up again.
class TSwitchedWindow {
public:
    TSwitchedWindow(const TTempDir& dir)
        : server(dir.Str(), 1280, 800, true), display("DISPLAY", server.Display()),
          window(server.Display().empty() ? "none" : "x11", SDL_WINDOW_RESIZABLE)
    {
        Settle();
    }
    // The frame drawn in the last tick is presented; the next one is drawn.
    void Tick(float square)
    {
        window.device->Present();
        shown = drawn;
        int w = 0, h = 0;
        window.device->GetScreenSize(w, h);
        drawn = {w, h, square};
        drawn.Draw(*window.device);
    }
    // The window after the tick's present: the frame presented, whole.
    std::string Differences() { return ShownDifferences(GrabWindow(window.display, window.xwindow), shown); }
    SShown Grab() { return GrabWindow(window.display, window.xwindow); }
    // Waits for the window manager (at least 0.3 s, and until the window
    // has the size the device draws for), following every change as the game does.
    void Settle()
    {
        for (int i = 0; i < 300 && (i < 30 || !SizeHolds()); ++i) {
            SDL_Event e;
            while (SDL_PollEvent(&e))
                if (e.type == SDL_WINDOWEVENT &&
                    (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_EXPOSED))
                    SetUpAgain();
            SDL_Delay(10);
        }
    }
    bool SizeHolds()
    {
        XWindowAttributes a;
        int w = 0, h = 0;
        window.device->GetScreenSize(w, h);
        return XGetWindowAttributes(window.display, window.xwindow, &a) && a.width == w && a.height == h;
    }
    void SetUpAgain()
    {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window.window, &w, &h);
        window.device->Reset(w, h, (SDL_GetWindowFlags(window.window) & SDL_WINDOW_FULLSCREEN) != 0);
    }

    TXServer server;
    TScopedEnv display;
    TPresentWindow window;
    SCanvasFrame drawn, shown;
};

}  // namespace

TEST_P(TWindowPresenterTest, AFrameChangedInAPartShowsWhole)
{
    if (std::string(GetParam()) == "x11" && !std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    TPresentWindow w(GetParam());
    ASSERT_TRUE(w.reason.empty()) << w.reason;
    const uint32_t grey = 0x808080, red = 0xFF0000;

    // Each frame moves the square right: the window shows it where it now
    // stands and nothing where it stood, then comes to rest.
    for (float x : {20.0f, 50.0f, 80.0f, 80.0f}) {
        SCOPED_TRACE(x);
        w.Frame(*w.device, x);
        EXPECT_EQ(w.Shown(static_cast<int>(x) + 10, 60), red);
        // Its first and last rows and columns, and the pixels just beyond.
        EXPECT_EQ(w.Shown(static_cast<int>(x), 50), red);
        EXPECT_EQ(w.Shown(static_cast<int>(x) + 19, 69), red);
        EXPECT_EQ(w.Shown(static_cast<int>(x) + 10, 49), grey);
        EXPECT_EQ(w.Shown(static_cast<int>(x) + 10, 70), grey);
        EXPECT_EQ(w.Shown(static_cast<int>(x) - 1, 60), grey);
        EXPECT_EQ(w.Shown(static_cast<int>(x) + 20, 60), grey);
        EXPECT_EQ(w.Shown(static_cast<int>(x) - 5, 60), grey);
        EXPECT_EQ(w.Shown(static_cast<int>(x) + 25, 60), grey);
        EXPECT_EQ(w.Shown(300, 200), grey);
    }
    EXPECT_EQ(w.device->Presented(), 3u);
    // Once the window holds the frame before it, a frame with a damage
    // rectangle is drawn only there: a bar beyond it is neither drawn nor shown.
    w.gl->SetDamage(70, 40, 70, 40);
    w.Frame(*w.gl, 110, true);
    EXPECT_EQ(w.Shown(120, 60), red);
    EXPECT_EQ(w.Shown(85, 60), grey);
    EXPECT_EQ(w.Shown(230, 155), grey);
    uint8_t bgra[4] = {};
    ASSERT_TRUE(w.gl->ReadPixels(230, 155, 1, 1, bgra));
    EXPECT_EQ(bgra[0], 0x80) << "the bar was drawn in the back buffer";
    // Uncovered, the window is drawn and shown whole again.
    w.device->Invalidate();
    w.Frame(*w.device, 110, true);
    EXPECT_EQ(w.Shown(230, 155), 0x0000FFu);
    EXPECT_EQ(w.Shown(120, 60), red);
}

// The window under a window manager through partial frames, switches to full
// screen and back, a resize from outside and an expose: every frame the
// window shows is the whole frame, black bars included, pixel for pixel; a
// frame drawn before a change is never shown after it.
TEST_P(TWindowPresenterTest, EveryFrameShownIsWholeThroughSwitchesResizesAndExposes)
{
    if (std::string(GetParam()) != "x11")
        GTEST_SKIP() << "the window system's switches and resizes";
    if (std::system("command -v Xvfb >/dev/null && command -v openbox >/dev/null") != 0)
        GTEST_SKIP() << "Xvfb and openbox are not installed (scripts/packages.txt lists them)";
    TTempDir dir;
    TSwitchedWindow w(dir);
    ASSERT_TRUE(w.window.reason.empty()) << w.window.reason;
    ASSERT_NE(w.window.display, nullptr);
    float square = 20;
    auto partialFrames = [&](const char* after) {
        for (int i = 0; i < 12; ++i, square += 3) {
            w.Tick(square);
            EXPECT_EQ(w.Differences(), "") << after << ", frame " << i;
        }
    };
    // A change between two ticks: the frame drawn before it is not shown.
    auto change = [&](const char* what, const std::function<void()>& act) {
        w.Tick(square);
        act();
        w.SetUpAgain();
        w.Settle();
        const SShown before = w.Grab();
        w.Tick(square);
        EXPECT_TRUE(w.Grab() == before) << what << ": a frame drawn before it is shown";
        partialFrames(what);
    };
    w.Tick(square);
    partialFrames("the start");
    SDL_Window* sdl = w.window.window;
    change("Alt+Enter", [&] { SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN_DESKTOP); });
    change("Alt+Enter back", [&] { SDL_SetWindowFullscreen(sdl, 0); });
    change("a resize", [&] { SDL_SetWindowSize(sdl, 1000, 600); });
    change("Alt+Enter from the resized window", [&] { SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN_DESKTOP); });
    change("an expose", [&] {
        // A window laid over the game and taken away.
        Display* x = w.window.display;
        XSetWindowAttributes a;
        a.override_redirect = True;
        a.background_pixel = WhitePixel(x, DefaultScreen(x));
        const Window cover = XCreateWindow(x, DefaultRootWindow(x), 100, 100, 600, 400, 0, CopyFromParent, InputOutput,
                                           CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
        XMapRaised(x, cover);
        XSync(x, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        XDestroyWindow(x, cover);
        XSync(x, False);
    });
}

INSTANTIATE_TEST_SUITE_P(Drivers, TWindowPresenterTest, ::testing::Values("offscreen", "x11"),
                         [](const auto& info) { return std::string(info.param); });
