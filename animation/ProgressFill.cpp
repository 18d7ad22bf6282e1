#include "animation/ProgressFill.h"

#include "animation/CHandle.h"
#include "engine/data/NumberRead.h"
#include "engine/data/TXmlNode.h"
#include "engine/render/TRender.h"
#include "engine/render/TSprite.h"
#include "engine/render/TTexture.h"
#include "engine/util/StringUtil.h"

namespace {
// The shown fraction stays within the picture: a degree past 1 would uncover
// the neighbours on its sheet, and a huge or undefined one overflows.
float ClampDegree(float degree) { return !(degree > 0) ? 0 : degree > 1 ? 1 : degree; }
} // namespace

SProgressSprite ProgressSpriteFill(const TRect& full, float degree, TVec2 pos, bool vertical)
{
    degree = ClampDegree(degree);
    int w = full.Width();
    int h = full.Height();
    SProgressSprite out;
    // The part shown is whole pixels of the picture, and it is placed by
    // those: placed by the fraction itself it would slide by up to half a
    // pixel between the steps of a slow fill, blurring its edge and drawing
    // every frame anew while the picture shows the same rows.
    if (vertical) {
        const int shown = TruncToInt(degree * h);
        out.position = TVec2(pos.x, pos.y + h / 2 - shown * 0.5f);
        out.source = TRect(full.left, full.bottom - shown, full.right, full.bottom);
    } else {
        const int shown = TruncToInt(degree * w);
        out.position = TVec2(pos.x - w / 2 + shown * 0.5f, pos.y);
        out.source = TRect(full.left, full.top, full.left + shown, full.bottom);
    }
    return out;
}

TRect ProgressClipRect(const TRect& full, float degree, TVec2 pos, bool vertical)
{
    degree = ClampDegree(degree);
    int w = full.Width();
    int h = full.Height();
    int x0 = TruncToInt(pos.x - w / 2);
    if (vertical) {
        int y1 = TruncToInt(pos.y + h / 2);
        return TRect(x0, TruncToInt(y1 - h * degree), x0 + w, y1);
    }
    int y0 = TruncToInt(pos.y - h / 2);
    return TRect(x0, y0, TruncToInt(x0 + w * degree), y0 + h);
}

TRect ProgressFullRect(const TSprite& sprite)
{
    TRect r;
    sprite.GetSourceRect(r.left, r.top, r.right, r.bottom);
    if (r.Width() < 2)
        r = TRect(0, 0, sprite.GetWidth(), sprite.GetHeight());
    return r;
}

void ReadProgressAttributes(TXmlNode& node, bool& vertical, CFloatHandle& degree)
{
    vertical = node.GetAttribute("vert") != "true";
    // The line names the model the degree belongs to.
    const std::string model = degree.GetParent() ? degree.GetParent()->GetName() : degree.GetName();
    if (!node.GetAttribute("degree").empty())
        degree.Set(static_cast<float>(ReadNumber("model", model, node, "degree", kUnitRange)));
}
