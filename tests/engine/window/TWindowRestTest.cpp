/*
 * Runs a two-window tree frame by frame on a headless device, under a clock moved by hand, and
 * checks when the tree is replayed from a resting frame rather than updated and drawn. Each frame
 * advances the clock, updates and renders the tree, and hands back the draws the device recorded,
 * so that frames can be compared. Tests that need a resting tree first run frames until one is
 * replayed, then change something or let time pass. The render context, time source and rest check
 * outlive a single test, so the fixture sets them up and resets them around each one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "engine/render/TRender.h"
#include "engine/util/Time.h"
#include "engine/window/TRest.h"
#include "engine/window/TWindow.h"
#include "platform/headless/THeadlessDevice.h"

namespace {

// A window that draws one quad at x and counts its updates. It rests unless
// told to move; a wake time, when set, is what it waits for on the clock.
class TStill : public TWindow {
public:
    void Update(float) override { ++updates; }
    void Draw() override
    {
        // Runs before blend is read below, so a change the hook makes shows in this same draw.
        if (drawHook)
            drawHook();
        SVertex v[4];
        // Column is i % 2 and row is i / 2: with x = 10 the corners are (10,0), (20,0), (10,10),
        // (20,10), the order a triangle strip needs.
        for (int i = 0; i < 4; ++i) {
            v[i].x = x + static_cast<float>(i % 2) * 10;
            v[i].y = static_cast<float>(i / 2) * 10;
        }
        RenderContext->SetBlendMode(blend);
        RenderContext->DrawVertices(v, 4, kTriangleStrip);
    }
    bool IsAtRest(TRestWake& wake) const override
    {
        if (wakeAt >= 0)
            wake.WakeAt(wakeAt);
        return !moving;
    }

    int updates = 0;
    bool moving = false;
    float x = 10;
    int blend = 0;
    // Negative means no wake time, and IsAtRest() then leaves wake untouched; zero would count as
    // a real time.
    int32_t wakeAt = -1;
    std::function<void()> drawHook;
};

class TWindowRestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lambda reads now on each call, so adding to now is enough to move the clock.
        SetTimeSourceForTest([this] { return now; });
        TRender::Create();
        auto d = std::make_unique<THeadlessDevice>();
        // Taken before the move below, which leaves d empty; Frame() reads the recorded draws
        // through this pointer.
        device = d.get();
        RenderContext->CreateDevice(std::move(d));
        root = std::make_unique<TStill>();
        child = new TStill;
        child->x = 50;
        root->AddChild(child);
    }
    void TearDown() override
    {
        // The windows go before the render context they draw with. The time source has to be
        // dropped too, since its lambda points into this fixture.
        root.reset();
        TRender::Destroy();
        RestCheck = TRestCheck();
        SetTimeSourceForTest(nullptr);
    }

    // One frame as the game makes it; the draws it made.
    std::vector<THeadlessDevice::SDraw> Frame()
    {
        now += 20;
        device->draws.clear();
        RenderContext->ClearFrame();
        root->UpdateTree(0.02f);
        root->RenderTree();
        return device->draws;
    }
    // Frames until the tree is drawn from rest (at most ten); false if it never is.
    bool FramesUntilRest()
    {
        // A false result means all ten frames ran without a replay, which is why callers can then
        // expect at least ten updates.
        for (int i = 0; i < 10; ++i) {
            Frame();
            if (root->WasReplayed())
                return true;
        }
        return false;
    }

    static bool SameDraws(const std::vector<THeadlessDevice::SDraw>& a, const std::vector<THeadlessDevice::SDraw>& b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i) {
            const THeadlessDevice::SDraw &p = a[i], &q = b[i];
            // The sizes are compared first because memcmp reads p's length from both buffers.
            // Comparing bytes makes the match exact, with no tolerance for rounding.
            if (p.vertices.size() != q.vertices.size() ||
                std::memcmp(p.vertices.data(), q.vertices.data(), p.vertices.size() * sizeof(SVertex)) != 0 ||
                p.mode != q.mode || p.texture != q.texture || p.blendMode != q.blendMode || p.filter != q.filter ||
                std::memcmp(p.texTransform, q.texTransform, sizeof(p.texTransform)) != 0 ||
                std::memcmp(&p.world, &q.world, sizeof(TMatrix4)) != 0 ||
                std::memcmp(&p.projection, &q.projection, sizeof(TMatrix4)) != 0 ||
                std::memcmp(&p.view, &q.view, sizeof(TMatrix4)) != 0 || p.clipMask != q.clipMask ||
                std::memcmp(p.planes, q.planes, sizeof(p.planes)) != 0)
                return false;
        }
        return true;
    }

    int32_t now = 1000;
    THeadlessDevice* device = nullptr;
    std::unique_ptr<TStill> root;
    TStill* child = nullptr;
};

}  // namespace

TEST_F(TWindowRestTest, ARestingTreeIsDrawnAgainAsItWasWithoutAnyUpdate)
{
    const std::vector<THeadlessDevice::SDraw> full = Frame();
    ASSERT_EQ(full.size(), 2u);
    ASSERT_TRUE(FramesUntilRest());
    // Counted only once the tree rests, as the full frames before that do update the windows.
    const int rootUpdates = root->updates, childUpdates = child->updates;
    for (int i = 0; i < 5; ++i) {
        const std::vector<THeadlessDevice::SDraw> again = Frame();
        EXPECT_TRUE(root->WasReplayed());
        EXPECT_TRUE(SameDraws(again, full)) << "frame " << i;
    }
    EXPECT_EQ(root->updates, rootUpdates);
    EXPECT_EQ(child->updates, childUpdates);
    // What the render context holds afterwards is what the full frame left.
    Frame();
    const TMatrix4 afterReplay = RenderContext->GetTransform(2);
    // Forces the next frame to be a full one, so that its world matrix can be set against the one
    // copied after a replay.
    NoteScreenChange();
    Frame();
    EXPECT_EQ(std::memcmp(&afterReplay, &RenderContext->state.world, sizeof(TMatrix4)), 0);
}

TEST_F(TWindowRestTest, AChangeFromOutsideEndsTheRest)
{
    struct Case {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"a change noted", [] { NoteScreenChange(); }},
        {"a child moved", [this] { child->MoveTo(5, 5); }},
        {"a child added", [this] { root->AddChild(new TWindow); }},
        {"a window removed", [this] {
             // The window is gone again before the next frame, so the tree ends with the children
             // it had; the adding and removing alone must end the rest.
             TWindow* extra = new TWindow;
             child->AddChild(extra);
             child->RemoveChild(extra);
             delete extra;
         }},
    };
    for (const Case& c : cases) {
        // Each case on a fresh tree and render context.
        TearDown();
        // Replaces root and child. The case lambdas capture the fixture and not the windows, so
        // they act on the new ones.
        SetUp();
        ASSERT_TRUE(FramesUntilRest()) << c.what;
        const int updates = child->updates;
        // Written straight to the field, which notifies nobody: 70 can reach the draws only if the
        // case's own change ends the rest.
        child->x = 70;
        c.change();
        const std::vector<THeadlessDevice::SDraw> after = Frame();
        EXPECT_FALSE(root->WasReplayed()) << c.what;
        EXPECT_EQ(child->updates, updates + 1) << c.what;
        ASSERT_EQ(after.size(), 2u) << c.what;
        EXPECT_EQ(after[1].vertices[0].x, 70) << c.what;
    }
}

TEST_F(TWindowRestTest, AWindowThatDoesNotAnswerForItsUpdateNeverRests)
{
    // A class derived from one that rests, answering nothing itself.
    class TDerived : public TWindow {
    public:
        void Update(float) override { ++updates; }
        int updates = 0;
    };
    auto* derived = new TDerived;
    child->AddChild(derived);
    // One such window deep in the tree is enough to keep the root from being replayed.
    EXPECT_FALSE(FramesUntilRest());
    EXPECT_GE(derived->updates, 10);
}

TEST_F(TWindowRestTest, TheTreeWakesWhenTheClockReachesItsWakeTime)
{
    // With now at 1000 the wake time is 1200. The loop below makes its last replayed frame at
    // 1180, and the frame after it lands on 1200 exactly and must be a full one.
    child->wakeAt = now + 200;
    ASSERT_TRUE(FramesUntilRest());
    const int updates = child->updates;
    while (now + 20 < child->wakeAt) {
        Frame();
        EXPECT_TRUE(root->WasReplayed());
    }
    EXPECT_EQ(child->updates, updates);
    Frame();
    EXPECT_FALSE(root->WasReplayed());
    EXPECT_EQ(child->updates, updates + 1);
}

TEST_F(TWindowRestTest, AFrameThatDoesMoreThanDrawIsNeverSentAgain)
{
    // A texture made while drawing: the frame cannot be sent again on its own.
    child->drawHook = [] {
        IRenderDevice* d = RenderContext->GetDevice();
        d->ReleaseTexture(d->CreateTexture(4, 4, kTextureManaged));
    };
    EXPECT_FALSE(FramesUntilRest());
    EXPECT_GE(child->updates, 10);
}

TEST_F(TWindowRestTest, TheRestCheckReportsADrawingThatDiffersFromTheRestingFrame)
{
    RestCheck.enabled = true;
    for (int i = 0; i < 5; ++i)
        Frame();
    // Shows that frames really were checked, without which zero mismatches would prove nothing.
    EXPECT_GT(RestCheck.frames, 0u);
    EXPECT_EQ(RestCheck.mismatches, 0u);
    // Said to rest while what it draws changes each time.
    child->drawHook = [this] { child->blend = 1 - child->blend; };
    // The child still answers that it rests, as moving stays false. Its blend goes 1, 0, 1 over
    // these frames, so two of them differ from the 0 drawn at rest.
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_GE(RestCheck.mismatches, 2u);
}
