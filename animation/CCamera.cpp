/*
 * Gives a camera its five child handles and fills them from a description, with defaults for what
 * is left out. The constructor attaches the handles and LoadXml sets each of them, so loading
 * again overwrites earlier values.
 */
#include "animation/CCamera.h"

#include "engine/data/NumberRead.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/StringUtil.h"
#include "engine/util/TMath.h"

namespace {

// Both attributes given: their values truncated to integers; otherwise the fallback.
TVec2 ReadPair(const std::string& camera, TXmlNode& node, const char* xName, const char* yName, TVec2 fallback)
{
    // A pair counts only when complete: x="100" without y gives the whole fallback (640, 384), not
    // (100, 384).
    if (node.GetAttribute(xName).empty() || node.GetAttribute(yName).empty())
        return fallback;
    return TVec2(static_cast<float>(ReadWhole("model", camera, node, xName, kCoordinateRange)),
                 static_cast<float>(ReadWhole("model", camera, node, yName, kCoordinateRange)));
}

float ReadFloat(const std::string& camera, TXmlNode& node, const char* attrName, SNumberRange range, float fallback)
{
    return static_cast<float>(ReadNumberOr("model", camera, node, attrName, range, fallback));
}

} // namespace

CCamera::CCamera(const std::string& name_)
    : CHandle(name_), pos("pos"), scale("scale"), angle("angle"), size("size"), shift("shift")
{
    pos.AttachTo(*this);
    scale.AttachTo(*this);
    angle.AttachTo(*this);
    size.AttachTo(*this);
    shift.AttachTo(*this);
}

// The handles are members and are destroyed before the CHandle base, so the base lets go of them
// here, while they still exist.
CCamera::~CCamera() { ForgetChildren(); }

void CCamera::LoadXml(TXmlNode& node)
{
    const TVec2 canvasCentre(640, 384);
    size.Set(ReadPair(name, node, "size_x", "size_y", canvasCentre));
    pos.Set(ReadPair(name, node, "x", "y", canvasCentre));
    shift.Set(ReadPair(name, node, "shift_x", "shift_y", TVec2(0, 0)));
    scale.Set(ReadFloat(name, node, "scale", kSizeRange, 1.0f));
    angle.Set(ReadFloat(name, node, "angle", kCoordinateRange, 0.0f));
}
