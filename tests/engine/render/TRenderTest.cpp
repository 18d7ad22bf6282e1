/*
 * Checks the render context against a headless device that records draws, clears, resets and its
 * current state. Many tests read both sides: what the context stores and what the device was
 * given, since the two may differ on purpose. Transforms, clip and scene are saved and restored
 * through a state stack, and render targets nest in the same way. Further tests cover vertex
 * buffers, the conversion of each drawing mode to plain triangles, and windows that set up
 * transforms while their tree is drawn.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "animation/CHandle.h"
#include "engine/render/TRender.h"
#include "engine/window/TWindow.h"
#include "platform/headless/THeadlessDevice.h"

namespace {

// A render context on a headless device for the life of the fixture.
class TRenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TRender::Create();
        auto d = std::make_unique<THeadlessDevice>();
        // The raw pointer is taken before ownership moves to the context; it is valid only as long
        // as the context keeps this device.
        device = d.get();
        RenderContext->CreateDevice(std::move(d));
    }
    void TearDown() override { TRender::Destroy(); }

    THeadlessDevice* device = nullptr;
};

// Evaluates the plane at z = 0, which is why plane[2] is left out. A positive result lies inside
// the clip and a negative one outside.
float PlaneAt(const float plane[4], float x, float y) { return plane[0] * x + plane[1] * y + plane[3]; }

// Points are row vectors, so the world matrix is applied first and translation sits in row 3. The
// view is left out, and there is no division by w.
TVec4 Project(const TMatrix4& world, const TMatrix4& projection, float x, float y)
{
    return (world * projection).Transform(TVec4(x, y, 0, 1));
}

}  // namespace

// Bit i of the mask switches on plane i. The second case moves the edges only 0.01 off the axes
// and already gets all four planes, so the exception is for edges through the origin and not for
// ones near it.
TEST_F(TRenderTest, ClipPlanesKeepTheInsideAndSkipEdgesThroughTheOrigin)
{
    struct Case {
        TClipQuad quad;
        int mask;
    } cases[] = {
        {TClipQuad(0, 0, 1280, 768), 4 | 8},              // edges on x = 0 and y = 0 never clip
        {TClipQuad(0.01f, 0.01f, 1280, 768), 1 | 2 | 4 | 8},
        {TClipQuad(100, 50, 300, 200), 1 | 2 | 4 | 8},
    };
    for (const Case& c : cases) {
        RenderContext->SetClip(c.quad);
        // Asserted first, because the planes read below mean something only where their bit is
        // set.
        ASSERT_EQ(device->current.clipMask, c.mask);
        TVec2 centre = c.quad.GetCenter();
        for (int i = 0; i < 4; ++i) {
            if (!(c.mask & (1 << i)))
                continue;
            EXPECT_GT(PlaneAt(device->current.planes[i], centre.x, centre.y), 0) << "plane " << i;
        }
    }
    // Points outside the 100..300 × 50..200 rectangle fail at least one plane.
    RenderContext->SetClip(TClipQuad(100, 50, 300, 200));
    // One point lies a single unit beyond each of the four sides, level with the inside on the
    // other axis.
    const float outside[][2] = {{99, 120}, {301, 120}, {150, 49}, {150, 201}};
    for (const auto& p : outside) {
        bool rejected = false;
        for (int i = 0; i < 4; ++i)
            rejected |= PlaneAt(device->current.planes[i], p[0], p[1]) < 0;
        EXPECT_TRUE(rejected) << p[0] << "," << p[1];
    }
}

// A rectangle without width must hide everything, which one plane can do if it is negative
// everywhere. The first point lies on the collapsed rectangle itself, the second far from it.
TEST_F(TRenderTest, DegenerateClipRejectsEveryPoint)
{
    RenderContext->SetClip(TClipQuad(100, 100, 100, 400));
    EXPECT_EQ(device->current.clipMask, 1);
    EXPECT_LT(PlaneAt(device->current.planes[0], 100, 200), 0);
    EXPECT_LT(PlaneAt(device->current.planes[0], 0, 0), 0);
}

// Popping an empty stack returns false. After a push, everything is changed and a scene is opened,
// and the pop has to bring back the old values in the context and on the device alike, and close
// the scene. Clip mask 15 means all four planes are on, as no edge of (1, 2, 3, 4) passes through
// the origin.
TEST_F(TRenderTest, PopStateRestoresTransformsClipAndScene)
{
    EXPECT_FALSE(RenderContext->PopState());
    TMatrix4 world;
    world.Translate(10, 20);
    RenderContext->SetTransforms(world, TMatrix4(), TMatrix4());
    RenderContext->SetClip(TClipQuad(1, 2, 3, 4));
    RenderContext->PushState();

    TMatrix4 other;
    other.Scale(3, 3);
    RenderContext->SetTransforms(other, other, other);
    RenderContext->SetClip(TClipQuad(100, 100, 100, 100));
    RenderContext->BeginScene(kTriangleStrip);
    ASSERT_TRUE(RenderContext->PopState());

    EXPECT_EQ(RenderContext->GetTransform(2)(3, 0), 10);
    EXPECT_EQ(device->current.world(3, 1), 20);
    EXPECT_EQ(device->current.clipMask, 15);
    EXPECT_EQ(RenderContext->state.clip.p[3].x, 3);
    EXPECT_FALSE(RenderContext->state.sceneOpen);
    // An index outside the known transforms still gives a usable matrix, with 1 at (0, 0).
    EXPECT_EQ(RenderContext->GetTransform(7)(0, 0), 1);
}

// Each push has to save target, transforms and clip, and each pop undo exactly one level. The
// outer target is therefore checked again after the inner one is popped, and the screen's own
// state after the last pop.
TEST_F(TRenderTest, NestedRenderTargetsRestoreTargetTransformsAndClip)
{
    TTextureHandle a = device->CreateTexture(256, 128, kTextureTarget);
    TTextureHandle b = device->CreateTexture(64, 64, kTextureTarget);
    RenderContext->SetClip(TClipQuad(10, 10, 20, 20));
    TMatrix4 canvas = RenderContext->GetCanvasProjection();
    RenderContext->SetTransforms(TMatrix4(), canvas, TMatrix4());

    ASSERT_TRUE(RenderContext->PushRenderTargetHandle(a, kTextureTarget, 256, 128));
    EXPECT_EQ(device->GetRenderTarget(), a);
    // Texture pixels are the drawing units: (0.5, 0.5) after the texel shift is
    // the top-left corner, (256.5, 128.5) the bottom-right.
    TVec4 tl = Project(RenderContext->GetTransform(2), RenderContext->GetTransform(0), 0.5f, 0.5f);
    TVec4 br = Project(RenderContext->GetTransform(2), RenderContext->GetTransform(0), 256.5f, 128.5f);
    EXPECT_FLOAT_EQ(tl.x, -1);
    EXPECT_FLOAT_EQ(tl.y, 1);
    EXPECT_FLOAT_EQ(br.x, 1);
    EXPECT_FLOAT_EQ(br.y, -1);
    // Pushing a target clears it once, to transparent black, so nothing left in the texture shows
    // through.
    ASSERT_EQ(device->clears.size(), 1u);
    EXPECT_EQ(device->clears[0], 0u);

    ASSERT_TRUE(RenderContext->PushRenderTargetHandle(b, kTextureTarget, 64, 64));
    EXPECT_EQ(device->GetRenderTarget(), b);
    RenderContext->PopRenderTarget();
    EXPECT_EQ(device->GetRenderTarget(), a);
    // Clip space is 2 wide, so a 256-pixel target scales x by 2 / 256. The inner target's scale
    // would have been 2 / 64.
    EXPECT_FLOAT_EQ(RenderContext->GetTransform(0)(0, 0), 2.0f / 256);
    RenderContext->PopRenderTarget();

    EXPECT_EQ(device->GetRenderTarget(), 0u);
    EXPECT_FLOAT_EQ(device->current.projection(0, 0), canvas(0, 0));
    EXPECT_EQ(RenderContext->state.clip.p[0].x, 10);
    EXPECT_FALSE(RenderContext->state.renderingToTexture);
    EXPECT_TRUE(RenderContext->stateStack.empty());
}

// The canvas is 1280 wide and starts 128 pixels left of the screen. Canvas x = 128 thus lands on
// pixel 0, which is -1 in clip space, and x = 1152 on pixel 1024, which is +1. Clip space y points
// up, so the top row gives +1.
TEST_F(TRenderTest, CanvasProjectionPlacesCanvasPointsOnViewportPixels)
{
    // A 1024 × 768 mode crops 128 canvas columns on each side.
    RenderContext->SetCanvasMapping(1, 1, TRect(-128, 0, 1152, 768), 1024, 768);
    TMatrix4 p = RenderContext->GetCanvasProjection();
    TVec4 a = p.Transform(TVec4(128, 0, 0, 1));
    TVec4 b = p.Transform(TVec4(1152, 768, 0, 1));
    EXPECT_FLOAT_EQ(a.x, -1);
    EXPECT_FLOAT_EQ(a.y, 1);
    EXPECT_FLOAT_EQ(b.x, 1);
    EXPECT_FLOAT_EQ(b.y, -1);
}

// The vertices are sent as they stand at each Draw, so the change to 42 shows in the second draw
// and leaves the first record alone. A strip of n triangles takes n + 2 vertices, a list 3n, so
// two listed triangles do not fit in four vertices and nothing is sent.
TEST_F(TRenderTest, VertexBufferDrawSendsTheVerticesLastWritten)
{
    TVertexBuffer vb;
    ASSERT_TRUE(vb.Create(4));
    for (int i = 0; i < 4; ++i)
        vb.data[i].x = static_cast<float>(i);
    vb.Draw(0, kTriangleStrip, 2);
    vb.data[0].x = 42;
    vb.Draw(0, kTriangleStrip, 2);
    vb.Draw(0, 5, 2);               // unknown mode: nothing
    vb.Draw(0, kTriangleList, 2);   // needs 6 vertices: nothing

    ASSERT_EQ(device->draws.size(), 2u);
    EXPECT_EQ(device->draws[0].vertices.size(), 4u);
    EXPECT_EQ(device->draws[0].mode, kTriangleStrip);
    EXPECT_EQ(device->draws[0].vertices[0].x, 0);
    EXPECT_EQ(device->draws[1].vertices[0].x, 42);
    EXPECT_FALSE(RenderContext->state.sceneOpen);
    vb.Release();
}

// A quad list sends primitives / 2 × 4 vertices with the division rounded down: 5 triangles make 2
// quads and 8 vertices, while 1 makes none. Starting at vertex 8, 4 triangles would need vertices
// up to 16 of 12, so the whole draw is dropped and not shortened.
TEST_F(TRenderTest, VertexBufferSendsTheVerticesOfItsPrimitiveCount)
{
    // Twelve vertices numbered by x; a quad list counts two triangles per quad.
    TVertexBuffer vb;
    ASSERT_TRUE(vb.Create(12));
    for (int i = 0; i < 12; ++i)
        vb.data[i].x = static_cast<float>(i);
    const struct {
        int first, mode, primitives;
        size_t sent;  // 0: nothing drawn
    } cases[] = {
        {0, kTriangleList, 4, 12}, {3, kTriangleList, 3, 9}, {0, kTriangleStrip, 10, 12},
        {0, kQuadList, 6, 12},     {4, kQuadList, 4, 8},     {0, kQuadList, 5, 8},  // whole quads only
        {8, kQuadList, 4, 0},  // past the end
        {0, kQuadList, 1, 0},      {0, kQuadList, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.first << " " << c.mode << " " << c.primitives);
        device->draws.clear();
        vb.Draw(c.first, c.mode, c.primitives);
        if (c.sent == 0) {
            EXPECT_TRUE(device->draws.empty());
            continue;
        }
        ASSERT_EQ(device->draws.size(), 1u);
        EXPECT_EQ(device->draws[0].mode, c.mode);
        ASSERT_EQ(device->draws[0].vertices.size(), c.sent);
        // Vertices are numbered by x, so this shows that sending began at the requested first
        // vertex.
        EXPECT_EQ(device->draws[0].vertices[0].x, c.first);
    }
    vb.Release();
}

// Runs without the fixture, as both functions work on plain arrays. Leftover vertices are dropped:
// ten in a list make three triangles and the tenth is unused. Strip triangles come out in plain
// order, without swapping two corners of every second one. An unknown mode gives a count of zero.
TEST(WriteTriangles, EveryModeGivesItsTrianglesInOrder)
{
    // Vertices numbered 0..9; each case lists the numbers of its triangles' vertices.
    SVertex v[10];
    for (int i = 0; i < 10; ++i)
        v[i].x = static_cast<float>(i);
    const struct {
        int mode, count;
        std::vector<int> triangles;
    } cases[] = {
        {kTriangleList, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {kTriangleStrip, 5, {0, 1, 2, 1, 2, 3, 2, 3, 4}},
        // Each quad is the strip (0, 1, 2), (1, 2, 3) of its own four; a part quad is left out.
        {kQuadList, 9, {0, 1, 2, 1, 2, 3, 4, 5, 6, 5, 6, 7}},
        {kQuadList, 3, {}},
        {kTriangleStrip, 2, {}},
        {7, 10, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " count " << c.count);
        // Has to be an ASSERT: the output array is sized from the expected list, and a larger
        // count would make WriteTriangles run past its end.
        ASSERT_EQ(TriangleVertexCount(c.mode, c.count), static_cast<int>(c.triangles.size()));
        std::vector<SVertex> out(c.triangles.size());
        WriteTriangles(v, c.count, c.mode, out.data());
        std::vector<int> got;
        for (const SVertex& o : out)
            got.push_back(static_cast<int>(o.x));
        EXPECT_EQ(got, c.triangles);
    }
}

TEST_F(TRenderTest, VertexBufferOfAnySizeStartsZeroedAfterEveryCreate)
{
    // Few vertices live in the buffer itself, more in a store of their own;
    // re-creating in either direction gives fresh vertices.
    TVertexBuffer vb;
    // The sizes go up and down with no Release in between, so each Create has to replace the
    // vertices of the one before.
    for (int count : {4, 100, 6, 7, 4}) {
        SCOPED_TRACE(count);
        ASSERT_TRUE(vb.Create(count));
        ASSERT_NE(vb.data, nullptr);
        EXPECT_EQ(vb.count, count);
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(vb.data[i].x, 0);
            EXPECT_EQ(vb.data[i].color, 0xFFFFFFFFu);
        }
        // Dirties every vertex so that the next Create is caught if it hands back old contents.
        // The draw then takes the last four, which puts the final vertex at index 3.
        for (int i = 0; i < count; ++i)
            vb.data[i].x = 1;
        vb.Draw(count - 4, kTriangleStrip, 2);
        EXPECT_EQ(device->draws.back().vertices[3].x, 1);
    }
    vb.Release();
    EXPECT_EQ(vb.data, nullptr);
    EXPECT_EQ(vb.count, 0);
}

// The context keeps odd values as given, while the device stays at the last one it accepted. Blend
// 2 is refused here through SetBlendMode, yet it is the very mode SetGlyphBlend sets on the
// device. Switching glyphs off must give 1, not the 7 still stored in the context.
TEST_F(TRenderTest, BlendAndFilterOutsideTheirRangeAreOnlyStored)
{
    RenderContext->SetBlendMode(1);
    RenderContext->SetFilter(1);
    for (int mode : {2, 7}) {
        RenderContext->SetBlendMode(mode);
        EXPECT_EQ(RenderContext->state.blendMode, mode);
        EXPECT_EQ(device->current.blendMode, 1);
    }
    RenderContext->SetFilter(3);
    EXPECT_EQ(RenderContext->state.filter, 3);
    EXPECT_EQ(device->current.filter, 1);
    // Text switches the device to its glyph blend and back to the last mode
    // the device took, whatever odd mode was stored since.
    RenderContext->SetGlyphBlend(true);
    EXPECT_EQ(device->current.blendMode, 2);
    RenderContext->SetGlyphBlend(false);
    EXPECT_EQ(device->current.blendMode, 1);
}

TEST_F(TRenderTest, ResetTogglesTheModeAndClearFramePaintsOpaqueBlack)
{
    // A 1280 × 768 canvas centred on a 1920 × 1080 screen: (1920 - 1280) / 2 = 320 and (1080 -
    // 768) / 2 = 156.
    RenderContext->SetCanvasMapping(1, 1, TRect(320, 156, 1600, 924), 1920, 1080);
    RenderContext->Reset(true);
    EXPECT_TRUE(RenderContext->fullscreen);
    EXPECT_TRUE(device->lastResetFullscreen);
    EXPECT_FALSE(RenderContext->modeSwitching);
    // With false the device is reset again but keeps its mode, so full screen stays on and the
    // count reaches 2.
    RenderContext->Reset(false);
    EXPECT_TRUE(device->lastResetFullscreen);
    EXPECT_EQ(device->resets, 2);
    RenderContext->ClearFrame();
    EXPECT_EQ(device->clears.back(), 0xFF000000u);
    // A device lost while presenting has to reach the caller as a false result.
    device->loseOnPresent = true;
    EXPECT_FALSE(RenderContext->Present());
}

namespace {
// A window that notes the device's transforms when it draws and after its children.
class TSetupProbe : public TWindow {
public:
    void Draw() override { drawn = Device().current; }
    void DrawOverlay() override { overlay = Device().current; }
    // Asks the context each time instead of keeping a pointer, because the window test replaces
    // both context and device halfway through.
    static THeadlessDevice& Device() { return *static_cast<THeadlessDevice*>(RenderContext->GetDevice()); }
    THeadlessDevice::SDraw drawn, overlay;
};
}  // namespace

// A window's world offset is its position plus its parent's, less half a texel: 100 + 10 - 0.5 =
// 109.5 for the child. Elements 12 and 13 of a matrix hold the x and y translation. The camera
// starts at (640, 384), the middle of the 1280 × 768 canvas, which gives a view offset of 0;
// moving it 100 to the right shifts the view by -100.
TEST_F(TRenderTest, WindowSetupFollowsChildrenCameraMovesAndMappingChanges)
{
    auto* parent = new TSetupProbe;
    std::unique_ptr<TWindow> root(parent);
    parent->SetRect(TRect(100, 50, 600, 450));
    auto* child = new TSetupProbe;
    parent->AddChild(child);
    child->SetRect(TRect(10, 20, 110, 120));
    CVectorHandle pos("pos");
    pos.Set(TVec2(640, 384));
    parent->cameraPos = &pos;

    parent->RenderTree();
    // The child's own set-up is undone before the parent's overlay.
    EXPECT_EQ(child->drawn.world.m[12], 109.5f);
    EXPECT_EQ(parent->overlay.world.m[12], 99.5f);
    EXPECT_EQ(parent->overlay.world.m[13], 49.5f);
    EXPECT_EQ(parent->overlay.view.m[12], 0.0f);

    // Frame after frame with nothing else set in between: a moved camera, a
    // moved window and a canvas mapping written straight into the context show.
    pos.Set(TVec2(740, 384));
    parent->RenderTree();
    EXPECT_EQ(parent->drawn.view.m[12], -100.0f);
    EXPECT_EQ(parent->overlay.view.m[12], -100.0f);
    parent->MoveTo(200, 50);
    parent->RenderTree();
    EXPECT_EQ(parent->drawn.world.m[12], 199.5f);
    // Assigned directly and not through SetCanvasMapping, so no call announces the change and the
    // next RenderTree has to notice it by itself.
    RenderContext->viewport = TRect(-128, 0, 1152, 768);
    parent->RenderTree();
    const TMatrix4 canvas = RenderContext->GetCanvasProjection();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(parent->drawn.projection.m[i], canvas.m[i]) << i;

    // A new render context (often at the old one's address) gets the set-up too.
    TRender::Destroy();
    TRender::Create();
    // The fixture's device pointer went stale with the old context, so from here on the device is
    // reached only through the probe. The expected values equal those of the last frame, so a
    // set-up skipped as unchanged would leave the new device without them.
    RenderContext->CreateDevice(std::make_unique<THeadlessDevice>());
    parent->RenderTree();
    EXPECT_EQ(parent->drawn.world.m[12], 199.5f);
    EXPECT_EQ(parent->drawn.view.m[12], -100.0f);
}
