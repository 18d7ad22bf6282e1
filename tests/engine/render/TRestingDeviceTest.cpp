#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/TRestingDevice.h"
#include "platform/headless/THeadlessDevice.h"

namespace {
// The real device as the resting device's callers never see it: what reaches
// it, in order.
class TLoggingDevice : public THeadlessDevice {
public:
    bool Present() override
    {
        log.push_back("present");
        return THeadlessDevice::Present();
    }
    void Clear(uint32_t argb) override
    {
        log.push_back("clear");
        THeadlessDevice::Clear(argb);
    }
    void WriteTexture(TTextureHandle texture, int x, int y, int width, int height, const uint8_t* rgba) override
    {
        log.push_back("write");
        THeadlessDevice::WriteTexture(texture, x, y, width, height, rgba);
    }
    void Draw(const SVertex* vertices, int count, int mode) override
    {
        log.push_back("draw");
        THeadlessDevice::Draw(vertices, count, mode);
    }
    std::vector<std::string> log;
};

struct TRestingFixture {
    TRestingFixture()
    {
        auto owned = std::make_unique<TLoggingDevice>();
        real = owned.get();
        device = std::make_unique<TRestingDevice>(std::move(owned));
        texture = device->CreateTexture(4, 4, kTextureManaged);
    }
    // One frame as the render context makes it: a clear, states and a quad.
    void DrawFrame(float x = 0, int blend = 0, uint32_t clear = 0xFF000000u)
    {
        device->Clear(clear);
        device->SetBlendMode(blend);
        device->SetTexture(texture);
        SVertex quad[4] = {};
        for (int i = 0; i < 4; ++i)
            quad[i].x = x + static_cast<float>(i & 1) * 10;
        device->Draw(quad, 4, kQuadList);
    }
    void Frame(float x = 0, int blend = 0, uint32_t clear = 0xFF000000u)
    {
        DrawFrame(x, blend, clear);
        device->Present();
    }
    TLoggingDevice* real = nullptr;
    std::unique_ptr<TRestingDevice> device;
    TTextureHandle texture = 0;
};
} // namespace

// A frame that draws what the shown one drew is neither drawn nor presented;
// anything that may change the picture shows the next frame whole.
TEST(TRestingDevice, PresentsOnlyAFrameThatMayShowSomethingElse)
{
    const uint8_t texel[4] = {1, 2, 3, 4};
    struct Case {
        const char* name;
        std::function<void(TRestingDevice&, TTextureHandle)> between;
        float x = 0;
        int blend = 0;
        uint32_t clear = 0xFF000000u;
        bool presented = true;
    };
    const Case cases[] = {
        {"nothing", [](TRestingDevice&, TTextureHandle) {}, 0, 0, 0xFF000000u, false},
        {"a vertex moved", [](TRestingDevice&, TTextureHandle) {}, 1},
        {"another blend", [](TRestingDevice&, TTextureHandle) {}, 0, 1},
        {"another clear", [](TRestingDevice&, TTextureHandle) {}, 0, 0, 0xFF102030u},
        {"texture written", [&](TRestingDevice& d, TTextureHandle t) { d.WriteTexture(t, 0, 0, 1, 1, texel); }},
        {"texture locked to write",
         [](TRestingDevice& d, TTextureHandle t) {
             int pitch = 0;
             d.LockTexture(t, pitch, true);
             d.UnlockTexture(t);
         }},
        {"texture made", [](TRestingDevice& d, TTextureHandle) { d.CreateTexture(2, 2, kTextureManaged); }},
        {"texture released", [](TRestingDevice& d, TTextureHandle t) { d.ReleaseTexture(t); }},
        {"drawn into a texture",
         [](TRestingDevice& d, TTextureHandle t) {
             d.SetRenderTarget(t);
             d.Clear(0);
             d.SetRenderTarget(0);
         }},
        {"the window uncovered", [](TRestingDevice& d, TTextureHandle) { d.Invalidate(); }},
        {"the screen set up again", [](TRestingDevice& d, TTextureHandle) { d.Reset(800, 600, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRestingFixture f;
        f.Frame();
        c.between(*f.device, f.texture);
        f.real->log.clear();
        f.Frame(c.x, c.blend, c.clear);
        if (c.presented)
            EXPECT_EQ(f.real->log, (std::vector<std::string>{"clear", "draw", "present"}));
        else
            EXPECT_TRUE(f.real->log.empty());
        EXPECT_EQ(f.device->LeftOut(), c.presented ? 0u : 1u);
    }
}

// A frame left out is left out for as long as nothing changes, and the first
// change after it is shown.
TEST(TRestingDevice, StaysAtRestUntilAChange)
{
    TRestingFixture f;
    for (int i = 0; i < 5; ++i)
        f.Frame();
    EXPECT_EQ(f.real->presents, 1);
    f.Frame(3);
    f.Frame(3);
    EXPECT_EQ(f.real->presents, 2);
    EXPECT_EQ(f.real->draws.back().vertices[0].x, 3);
}

// What changes a texture in the middle of a held frame reaches the device
// after the frame's draws so far: they are drawn with the texture as it was.
// A read sees the frame as drawn so far.
TEST(TRestingDevice, AChangeInAHeldFrameComesAfterItsDraws)
{
    const uint8_t texel[4] = {1, 2, 3, 4};
    TRestingFixture f;
    f.Frame();
    f.DrawFrame();
    f.real->log.clear();
    f.device->WriteTexture(f.texture, 0, 0, 1, 1, texel);
    f.device->Present();
    EXPECT_EQ(f.real->log, (std::vector<std::string>{"clear", "draw", "write", "present"}));

    f.DrawFrame(0, 0, 0xFF405060u);
    uint8_t pixel[4] = {};
    ASSERT_TRUE(f.device->ReadPixels(0, 0, 1, 1, pixel));
    EXPECT_EQ(pixel[0], 0x60);
    EXPECT_EQ(pixel[2], 0x40);
}

// A frame left out set states the device never received; the device gets
// them all the same, so that what is drawn next outside a frame (into a
// texture, while the game updates) finds the states the engine set.
TEST(TRestingDevice, ALeftOutFrameLeavesItsStatesOnTheDevice)
{
    TRestingFixture f;
    f.Frame(0, 0);
    f.DrawFrame(0, 0);
    f.device->SetBlendMode(1);
    f.device->Present();
    ASSERT_EQ(f.device->LeftOut(), 1u);
    f.device->SetRenderTarget(f.texture);
    SVertex v[3] = {};
    f.device->Draw(v, 3, kTriangleList);
    EXPECT_EQ(f.real->draws.back().blendMode, 1);
    EXPECT_EQ(f.real->draws.back().target, f.texture);
}
