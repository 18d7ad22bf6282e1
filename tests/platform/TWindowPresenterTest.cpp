#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/TRestingDevice.h"
#include "platform/gl/TGLDevice.h"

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
    explicit TPresentWindow(const char* driver)
    {
        if (SDL_VideoInit(driver) != 0) {
            reason = std::string("no ") + driver + " video: " + SDL_GetError();
            return;
        }
        videoUp = true;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        window = SDL_CreateWindow("present", 0, 0, kPresentW, kPresentH, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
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

private:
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

    bool videoUp = false;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    Display* display = nullptr;
    Window xwindow = 0;
};

class TWindowPresenterTest : public ::testing::TestWithParam<const char*> {};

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

INSTANTIATE_TEST_SUITE_P(Drivers, TWindowPresenterTest, ::testing::Values("offscreen", "x11"),
                         [](const auto& info) { return std::string(info.param); });
