#include "animation/CCamera.h"

#include "engine/data/TXmlNode.h"
#include "engine/util/StringUtil.h"
#include "engine/util/TMath.h"

namespace {

// Both attributes given: their values truncated to integers; otherwise the fallback.
TVec2 ReadPair(TXmlNode& node, const char* xName, const char* yName, TVec2 fallback)
{
    std::string x = node.GetAttribute(xName);
    std::string y = node.GetAttribute(yName);
    if (x.empty() || y.empty())
        return fallback;
    return TVec2(static_cast<float>(StringToInt(x)), static_cast<float>(StringToInt(y)));
}

float ReadFloat(TXmlNode& node, const char* attrName, float fallback)
{
    std::string v = node.GetAttribute(attrName);
    return v.empty() ? fallback : static_cast<float>(ParseDouble(v));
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

CCamera::~CCamera() { ForgetChildren(); }

void CCamera::LoadXml(TXmlNode& node)
{
    const TVec2 canvasCentre(640, 384);
    size.Set(ReadPair(node, "size_x", "size_y", canvasCentre));
    pos.Set(ReadPair(node, "x", "y", canvasCentre));
    shift.Set(ReadPair(node, "shift_x", "shift_y", TVec2(0, 0)));
    scale.Set(ReadFloat(node, "scale", 1.0f));
    angle.Set(ReadFloat(node, "angle", 0.0f));
}
