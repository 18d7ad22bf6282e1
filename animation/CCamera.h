#pragma once
#include <string>

#include "animation/CHandle.h"

// The view transform of the window that owns the animator (type "camera"): the
// window maps between screen and view through "camera.pos", "camera.scale" and
// "camera.angle", so animating them pans, zooms and turns the whole window. A
// plain handle node: the animator neither draws nor updates it.
class CCamera : public CHandle {
    QM_CLASS(CCamera, CHandle)
public:
    // Every handle 0 until LoadXml.
    explicit CCamera(const std::string& name);
    ~CCamera() override;

    void LoadBinary(SBinary&) override {}
    void LoadXml(TXmlNode& node) override;

    CVectorHandle pos;    // canvas point shown at the window's centre
    CFloatHandle scale;   // zoom
    CFloatHandle angle;   // radians
    CVectorHandle size;   // kept for descriptions
    CVectorHandle shift;  // kept for descriptions
};
