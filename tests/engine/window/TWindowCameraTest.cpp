/*
 * Checks that a window's camera maps points and drawing alike, and that ApplyCamera hands the
 * renderer a fresh setup exactly when one is needed. The camera is a node in the window's
 * animator, so tests move it through its handles or let an animation drive it. A recording
 * renderer stores the matrices and clip corners it is given, and its setup count tells the window
 * whether anyone else has used it in between.
 */
#include <gtest/gtest.h>

#include "animation/CAnimator.h"
#include "engine/window/IWindowRenderer.h"
#include "engine/window/TWindow.h"

namespace {
// A camera node as an animator file makes it: "camera" with pos, scale, angle.
class TCameraNode : public CHandle {
public:
    // Each handle is attached under its own name, which is how a path such as "camera.scale" finds
    // it.
    TCameraNode(TVec2 p, float s, float a) : CHandle("camera"), pos("pos"), scale("scale"), angle("angle")
    {
        pos.AttachTo(*this);
        scale.AttachTo(*this);
        angle.AttachTo(*this);
        pos.Set(p);
        scale.Set(s);
        angle.Set(a);
    }
    // The handles are members, destroyed after this body but before the CHandle base, so the child
    // list has to drop them while they still exist.
    ~TCameraNode() override { ForgetChildren(); }
    CVectorHandle pos;
    CFloatHandle scale;
    CFloatHandle angle;
};

void AddCamera(TWindow& w, TVec2 pos, float scale, float angle = 0)
{
    w.animator.AddModelBack(new TCameraNode(pos, scale, angle));
    // Binding comes after the node is added, because it has to find that node; the tests then
    // reach the handles through cameraPos and cameraScale.
    w.BindCamera();
}
} // namespace

TEST(TWindowCamera, NoCameraMapsUnchanged)
{
    TWindow w;
    TPoint p(13, 17);
    w.ScreenToView(p);
    EXPECT_EQ(p, TPoint(13, 17));
    w.ViewToScreen(p);
    EXPECT_EQ(p, TPoint(13, 17));
    EXPECT_FALSE(w.HasCameraTransform());
}

TEST(TWindowCamera, CentredCameraIsIdentity)
{
    TWindow w;
    // The camera position is the canvas point shown at the screen centre, and (640, 384) is the
    // centre of the canvas, so nothing shifts.
    AddCamera(w, TVec2(640, 384), 1);
    EXPECT_FALSE(w.HasCameraTransform());
    TPoint p(100, 200);
    w.ScreenToView(p);
    EXPECT_EQ(p, TPoint(100, 200));
    TMatrix4 m = w.GetViewMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(m.m[i], TMatrix4().m[i]);
}

TEST(TWindowCamera, PanShiftsClicks)
{
    TWindow w;
    AddCamera(w, TVec2(740, 384), 1);
    // A pan alone does not count as a transform, although it does move points: screen x 640
    // becomes 740 here.
    EXPECT_FALSE(w.HasCameraTransform());
    TPoint p(640, 384);
    w.ScreenToView(p);
    EXPECT_EQ(p, TPoint(740, 384));
    TVec4 shown = w.GetViewMatrix().Transform(TVec4(740, 384, 0, 1));
    EXPECT_FLOAT_EQ(shown.x, 640);
}

TEST(TWindowCamera, ZoomMapsBothWays)
{
    TWindow w;
    AddCamera(w, TVec2(640, 384), 2);
    EXPECT_TRUE(w.HasCameraTransform());
    // Offsets from the centre are divided by the scale: 640 + 20 / 2 is 650 and 384 + 10 / 2 is
    // 389. The way back multiplies by it.
    TPoint p(660, 394);
    w.ScreenToView(p);
    EXPECT_EQ(p, TPoint(650, 389));
    w.ViewToScreen(p);
    EXPECT_EQ(p, TPoint(660, 394));
    // The float version keeps the half pixel that an integer point could not hold: 640 + 21 / 2 is
    // 650.5.
    TVec2 f(661, 395);
    w.ScreenToViewF(f);
    EXPECT_FLOAT_EQ(f.x, 650.5f);
    EXPECT_FLOAT_EQ(f.y, 389.5f);
}

TEST(TWindowCamera, TinyZoomOrTurnCountsAsTransform)
{
    TWindow zoom;
    // There is no tolerance around scale 1, so even a change this small must be reported.
    AddCamera(zoom, TVec2(0, 0), 1.0001f);
    EXPECT_TRUE(zoom.HasCameraTransform());
    TWindow turn;
    AddCamera(turn, TVec2(640, 384), 1, 0.5f);
    EXPECT_TRUE(turn.HasCameraTransform());
    TPoint p(700, 384);
    turn.ViewToScreen(p);
    turn.ScreenToView(p);
    // One pixel of slack, because both conversions store their result in an integer point.
    EXPECT_NEAR(p.x, 700, 1);
    EXPECT_NEAR(p.y, 384, 1);
}

TEST(TWindowCamera, DefaultUpdateRunsTheAnimator)
{
    TWindow w;
    AddCamera(w, TVec2(640, 384), 1);
    CAnimator::CAnim* a = w.animator.AddAnimation("zoom");
    auto* f = static_cast<CAnimFunction1D*>(a->AddFunction("f", "1d"));
    f->SetHandlePath("camera.scale");
    // The keys run from scale 1 at time 0 to scale 2 at time 1, so the single Update(1) below ends
    // on 2.
    f->spline.AddKey(0, 1);
    f->spline.AddKey(1, 2);
    f->linear = true;
    w.animator.SetAnimation("zoom");
    w.Update(1);
    EXPECT_FLOAT_EQ(w.cameraScale->Get(), 2);
    TPoint p(660, 394);
    w.ScreenToView(p);
    EXPECT_EQ(p, TPoint(650, 389));
}

namespace {
// A render context that records what windows hand it; "Touch" stands for
// anyone else setting it up in between (the window drawn before).
class TRecordingRenderer : public IWindowRenderer {
public:
    bool IsRenderingToTexture() const override { return toTexture; }
    TMatrix4 GetWindowProjection() const override { return TMatrix4(); }
    void SetTransforms(const TMatrix4& w, const TMatrix4&, const TMatrix4& v) override
    {
        // Both setters and Touch() raise this count, while transformSets counts transforms alone;
        // a window can thus notice foreign setups and a test can count the window's own.
        ++count;
        ++transformSets;
        world = w;
        view = v;
    }
    void SetClip(const TVec2 c[4]) override
    {
        ++count;
        for (int i = 0; i < 4; ++i)
            clip[i] = c[i];
    }
    unsigned GetSetupCount() const override { return count; }
    void Touch() { ++count; }

    bool toTexture = false;
    unsigned count = 0;
    int transformSets = 0;
    TMatrix4 world, view;
    TVec2 clip[4];
};

// Compares exactly, since a matrix computed again from the same inputs should match to the last
// bit.
bool SameMatrix(const TMatrix4& a, const TMatrix4& b)
{
    for (int i = 0; i < 16; ++i)
        if (a.m[i] != b.m[i])
            return false;
    return true;
}

// Installs the recorder as the window renderer for one test.
struct SRendererScope {
    explicit SRendererScope(IWindowRenderer* r) : saved(WindowRenderer) { WindowRenderer = r; }
    ~SRendererScope() { WindowRenderer = saved; }
    IWindowRenderer* saved;
};
} // namespace

// The setup a window hands over is never stale: a camera moved, a window
// moved or a texture target entered since the last setup shows at once,
// whether or not anyone else set the renderer up in between; with nothing
// changed and nobody in between nothing is set twice.
TEST(TWindowCamera, SetupFollowsEveryChangedInput)
{
    TRecordingRenderer renderer;
    // Declared before the window, so the window is destroyed while the recorder is still
    // installed.
    SRendererScope scope(&renderer);
    TWindow w;
    w.SetRect(TRect(10, 20, 410, 320));
    AddCamera(w, TVec2(640, 384), 1);

    w.ApplyCamera();
    ASSERT_EQ(renderer.transformSets, 1);
    const TMatrix4 firstView = renderer.view;
    w.ApplyCamera();
    EXPECT_EQ(renderer.transformSets, 1) << "nothing changed, nobody in between";

    renderer.Touch();
    w.ApplyCamera();
    EXPECT_EQ(renderer.transformSets, 2) << "someone else set the renderer up";
    EXPECT_TRUE(SameMatrix(renderer.view, firstView));

    struct SStep {
        const char* what;
        bool touched;
    };
    // The untouched step leaves the renderer's count alone, so the window must notice the camera's
    // move by itself.
    for (const SStep step : {SStep{"camera moved alone", false}, SStep{"camera moved, renderer touched", true}}) {
        SCOPED_TRACE(step.what);
        w.cameraPos->Set(w.cameraPos->Get() + TVec2(100, 0));
        if (step.touched)
            renderer.Touch();
        const int sets = renderer.transformSets;
        w.ApplyCamera();
        EXPECT_EQ(renderer.transformSets, sets + 1);
        EXPECT_TRUE(SameMatrix(renderer.view, w.GetViewMatrix()));
        // The window's corner (10, 20) less half a pixel, carried through the camera, is the first
        // clip corner.
        TVec2 corner(9.5f, 19.5f);
        w.ScreenToViewF(corner);
        EXPECT_EQ(renderer.clip[0], corner);
    }

    w.cameraScale->Set(2);
    w.ApplyCamera();
    EXPECT_TRUE(SameMatrix(renderer.view, w.GetViewMatrix()));

    w.MoveTo(-30, 40);
    w.ApplyCamera();
    TMatrix4 world;
    // The world matrix keeps the true position, -30 less half a pixel, even though the clip below
    // is clamped.
    world.Translate(-30.5f, 39.5f);
    EXPECT_TRUE(SameMatrix(renderer.world, world));
    // The left edge at -30.5 lies off the canvas and is clamped to 0.01 before the camera is
    // applied. With the camera at 840 and scale 2 that gives 840 + (0.01 - 640) / 2, or 520.005.
    TVec2 clamped(0.01f, 39.5f);
    w.ScreenToViewF(clamped);
    EXPECT_EQ(renderer.clip[0], clamped);

    // Only the kind of target changes here, and the setup must still be renewed: the unclamped
    // edge gives 840 + (-30.5 - 640) / 2, or 504.75.
    renderer.toTexture = true;
    w.ApplyCamera();
    TVec2 unclamped(-30.5f, 39.5f);
    w.ScreenToViewF(unclamped);
    EXPECT_EQ(renderer.clip[0], unclamped) << "a texture target is not clamped to the canvas";
}
