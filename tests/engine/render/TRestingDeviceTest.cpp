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
    void SetDamage(int x, int y, int width, int height) override
    {
        damages.emplace_back(x, y, x + width, y + height);
    }
    std::vector<std::string> log;
    std::vector<TRect> damages;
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

// A frame that differs from the shown one only in some of its draws tells the
// device the screen pixels those draws cover in either frame; one whose
// clear, textures or whole screen may differ is sent without.
TEST(TRestingDevice, TellsTheDeviceWhereAFrameDiffers)
{
    // Canvas units are the screen's pixels (1280 x 768), rows from the top.
    TMatrix4 projection;
    projection(0, 0) = 2.0f / 1280;
    projection(1, 1) = -2.0f / 768;
    projection(3, 0) = -1;
    projection(3, 1) = 1;
    const uint8_t texel[4] = {1, 2, 3, 4};
    struct SScreen {
        float marker = 100;  // its left edge; 20 x 10 at y 200
        int markerBlend = 0;
        uint32_t background = 0xFF808080u, clear = 0xFF000000u;
    };
    const auto draw = [&](TRestingFixture& f, const SScreen& s) {
        f.device->Clear(s.clear);
        f.device->SetTransforms(TMatrix4(), projection, TMatrix4());
        f.device->SetTexture(f.texture);
        const auto quad = [&](float x0, float y0, float x1, float y1, uint32_t colour) {
            SVertex q[4] = {};
            for (int i = 0; i < 4; ++i) {
                q[i].x = i & 1 ? x1 : x0;
                q[i].y = i & 2 ? y1 : y0;
                q[i].color = colour;
            }
            f.device->Draw(q, 4, kQuadList);
        };
        f.device->SetBlendMode(0);
        quad(0, 0, 1280, 768, s.background);
        f.device->SetBlendMode(s.markerBlend);
        quad(s.marker, 200, s.marker + 20, 210, 0xFFFF0000u);
        f.device->SetBlendMode(0);
        // Over the marker, the same in every frame: it is drawn again where the marker changed.
        quad(90, 205, 300, 206, 0xFF00FF00u);
        f.device->Present();
    };
    struct SCase {
        const char* name;
        SScreen next;
        std::function<void(TRestingDevice&, TTextureHandle)> between;
        std::vector<TRect> damages;
    };
    const SCase cases[] = {
        {"the marker moved", {130}, nullptr, {TRect(98, 198, 152, 212)}},
        {"the marker blends otherwise", {100, 1}, nullptr, {TRect(98, 198, 122, 212)}},
        {"the marker moved off the screen", {-50}, nullptr, {TRect(0, 198, 122, 212)}},
        {"the background changed", {100, 0, 0xFF707070u}, nullptr, {}},
        {"another clear", {130, 0, 0xFF808080u, 0xFF102030u}, nullptr, {}},
        {"a texture written", {130}, [&](TRestingDevice& d, TTextureHandle t) { d.WriteTexture(t, 0, 0, 1, 1, texel); }, {}},
        {"the window uncovered", {130}, [](TRestingDevice& d, TTextureHandle) { d.Invalidate(); }, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        TRestingFixture f;
        draw(f, SScreen());
        if (c.between)
            c.between(*f.device, f.texture);
        draw(f, c.next);
        EXPECT_EQ(f.device->Presented(), 2u);
        ASSERT_EQ(f.real->damages.size(), c.damages.size());
        for (size_t i = 0; i < c.damages.size(); ++i)
            EXPECT_EQ(f.real->damages[i], c.damages[i]) << f.real->damages[i].left << "," << f.real->damages[i].top
                                                        << " " << f.real->damages[i].right << ","
                                                        << f.real->damages[i].bottom;
    }
}
