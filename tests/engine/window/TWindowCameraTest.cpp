#include <gtest/gtest.h>

#include "animation/CAnimator.h"
#include "engine/window/TWindow.h"

namespace {
// A camera node as an animator file makes it: "camera" with pos, scale, angle.
class TCameraNode : public CHandle {
public:
    TCameraNode(TVec2 p, float s, float a) : CHandle("camera"), pos("pos"), scale("scale"), angle("angle")
    {
        pos.AttachTo(*this);
        scale.AttachTo(*this);
        angle.AttachTo(*this);
        pos.Set(p);
        scale.Set(s);
        angle.Set(a);
    }
    ~TCameraNode() override { ForgetChildren(); }
    CVectorHandle pos;
    CFloatHandle scale;
    CFloatHandle angle;
};

void AddCamera(TWindow& w, TVec2 pos, float scale, float angle = 0)
{
    w.animator.AddModelBack(new TCameraNode(pos, scale, angle));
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
    TPoint p(660, 394);
    w.ScreenToView(p);
    EXPECT_EQ(p, TPoint(650, 389));
    w.ViewToScreen(p);
    EXPECT_EQ(p, TPoint(660, 394));
    TVec2 f(661, 395);
    w.ScreenToViewF(f);
    EXPECT_FLOAT_EQ(f.x, 650.5f);
    EXPECT_FLOAT_EQ(f.y, 389.5f);
}

TEST(TWindowCamera, TinyZoomOrTurnCountsAsTransform)
{
    TWindow zoom;
    AddCamera(zoom, TVec2(0, 0), 1.0001f);
    EXPECT_TRUE(zoom.HasCameraTransform());
    TWindow turn;
    AddCamera(turn, TVec2(640, 384), 1, 0.5f);
    EXPECT_TRUE(turn.HasCameraTransform());
    TPoint p(700, 384);
    turn.ViewToScreen(p);
    turn.ScreenToView(p);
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
