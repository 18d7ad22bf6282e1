// A window's content (an animator) and its camera: three handles of the
// animator's "camera" model that pan, zoom and turn everything the window draws
// and map points between window space and view space.
#include "engine/window/TWindow.h"

namespace {
constexpr float kCanvasCentreX = 640.0f;
constexpr float kCanvasCentreY = 384.0f;

// The camera as read from whatever handles exist: scale 1, angle 0, and no pan
// (pos and centre (0, 0)) for the missing ones, like the view matrix.
struct SCamera {
    TVec2 pos;
    TVec2 centre;
    float scale = 1;
    float angle = 0;
};

SCamera ReadCamera(const CVectorHandle* pos, const CFloatHandle* scale, const CFloatHandle* angle)
{
    SCamera c;
    if (scale)
        c.scale = scale->Get();
    if (angle)
        c.angle = angle->Get();
    if (pos) {
        c.pos = pos->Get();
        c.centre = TVec2(kCanvasCentreX, kCanvasCentreY);
    }
    return c;
}

// View space to window space: the camera's pos lands on the centre.
TMatrix4 ViewToWindowMatrix(const SCamera& c)
{
    TMatrix4 m;
    m.Translate(-c.pos.x, -c.pos.y);
    m.Scale(c.scale);
    m.Rotate(c.angle);
    m.Translate(c.centre.x, c.centre.y);
    return m;
}

TMatrix4 WindowToViewMatrix(const SCamera& c)
{
    TMatrix4 m;
    m.Translate(-c.centre.x, -c.centre.y);
    m.Rotate(-c.angle);
    m.Scale(1.0f / c.scale);
    m.Translate(c.pos.x, c.pos.y);
    return m;
}

TVec2 TransformPoint(const TMatrix4& m, float x, float y)
{
    TVec4 v = m.Transform(TVec4(x, y, 0, 1));
    return TVec2(v.x, v.y);
}
} // namespace

void TWindow::LoadAnimator(const std::string& fileName, TLayeredImage* layers)
{
    cameraPos = nullptr;
    cameraScale = nullptr;
    cameraAngle = nullptr;
    animator.Clear();
    animator.layeredImage = layers;
    animator.Load(fileName, false);
    BindCamera();
}

void TWindow::BindCamera()
{
    cameraPos = SafeCast<CVectorHandle>(animator.GetHandle("camera.pos"));
    cameraScale = SafeCast<CFloatHandle>(animator.GetHandle("camera.scale"));
    cameraAngle = SafeCast<CFloatHandle>(animator.GetHandle("camera.angle"));
}

void TWindow::Draw() { animator.Render(); }

void TWindow::Update(float dt)
{
    animator.UpdateModels(dt);
    animator.UpdateAnimations(dt);
}

TMatrix4 TWindow::GetViewMatrix() const
{
    // Without camera handles the matrix is the identity: nothing to multiply.
    if (!cameraPos && !cameraScale && !cameraAngle)
        return TMatrix4();
    return ViewToWindowMatrix(ReadCamera(cameraPos, cameraScale, cameraAngle));
}

void TWindow::ScreenToViewCorners(TVec2 corners[4]) const
{
    if (!cameraPos && !cameraScale && !cameraAngle)
        return;
    // One matrix for the four corners: the camera does not move in between.
    const TMatrix4 m = WindowToViewMatrix(ReadCamera(cameraPos, cameraScale, cameraAngle));
    for (int i = 0; i < 4; ++i)
        corners[i] = TransformPoint(m, corners[i].x, corners[i].y);
}

void TWindow::ScreenToViewF(TVec2& p) const
{
    if (!cameraPos && !cameraScale && !cameraAngle)
        return;
    p = TransformPoint(WindowToViewMatrix(ReadCamera(cameraPos, cameraScale, cameraAngle)), p.x, p.y);
}

void TWindow::ScreenToView(TPoint& p) const
{
    TVec2 v(static_cast<float>(p.x), static_cast<float>(p.y));
    ScreenToViewF(v);
    p = TPoint(TruncToInt(v.x), TruncToInt(v.y));
}

void TWindow::ViewToScreen(TPoint& p) const
{
    if (!cameraPos && !cameraScale && !cameraAngle)
        return;
    TVec2 v = TransformPoint(ViewToWindowMatrix(ReadCamera(cameraPos, cameraScale, cameraAngle)),
                             static_cast<float>(p.x), static_cast<float>(p.y));
    p = TPoint(TruncToInt(v.x), TruncToInt(v.y));
}
