// A window's content and camera. A plain window has neither: it draws and
// advances nothing, and its view space is its window space.
#include "engine/window/TWindow.h"

void TWindow::Draw() {}

void TWindow::Update(float) {}

TMatrix4 TWindow::GetViewMatrix() const { return TMatrix4(); }

bool TWindow::HasCameraTransform() const { return false; }

void TWindow::ScreenToView(TPoint&) const {}

void TWindow::ScreenToViewF(TVec2&) const {}

void TWindow::ViewToScreen(TPoint&) const {}
