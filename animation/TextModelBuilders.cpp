/*
 * Builds text models from plain arguments by writing them as attributes of a temporary MODEL node
 * and passing that to the model's own LoadXml, so no separate set-up path is needed. Both public
 * functions forward to one builder and differ only in the texture id.
 */
#include "animation/TextModelBuilders.h"

#include "engine/data/TXmlNode.h"
#include "engine/text/CText.h"
#include "engine/util/StringUtil.h"

namespace {

// Six decimals, so 0.5 becomes "0.500000"; neighbouring colour steps of 1/255 (about 0.003922)
// stay distinct.
std::string Number(double v)
{
    return Format("%f", v);
}

CText* Build(CAnimator* owner, const std::string& name, const std::string& text, const std::string& font,
             float size, uint32_t color, const std::string& alignX, const std::string& alignY,
             float linePadding, float w, float h, bool autoTexture)
{
    auto* model = new CText(owner, name);
    TXmlNode description("MODEL");
    description.AddAttribute("w", Number(w));
    description.AddAttribute("h", Number(h));
    description.AddAttribute("text", text);
    description.AddAttribute("line_padding", Number(linePadding));
    description.AddAttribute("size", Number(size));
    description.AddAttribute("align_x", alignX);
    description.AddAttribute("align_y", alignY);
    description.AddAttribute("font", font);
    // Each channel is shifted down, masked to a byte and scaled to 0..1: 0xFF8000 gives red 1,
    // green 128/255 = 0.501961 and blue 0. The divisor must stay a floating-point 255.0, as
    // integer division would turn every value below 255 into 0.
    description.AddAttribute("red", Number(((color >> 16) & 0xFF) / 255.0));
    description.AddAttribute("green", Number(((color >> 8) & 0xFF) / 255.0));
    description.AddAttribute("blue", Number((color & 0xFF) / 255.0));
    // Without autoTexture the attribute is left out altogether, not written empty.
    if (autoTexture)
        description.AddAttribute("texture_id", "auto");
    description.Flush();
    model->LoadXml(description);
    return model;
}

} // namespace

CText* MakeTextModel(CAnimator* owner, const std::string& name, const std::string& text, const std::string& font,
                     float size, uint32_t color, const std::string& alignX, const std::string& alignY,
                     float linePadding, float w, float h)
{
    return Build(owner, name, text, font, size, color, alignX, alignY, linePadding, w, h, false);
}

CText* MakeTextModelAuto(CAnimator* owner, const std::string& name, const std::string& text,
                         const std::string& font, float size, uint32_t color, const std::string& alignX,
                         const std::string& alignY, float linePadding, float w, float h)
{
    return Build(owner, name, text, font, size, color, alignX, alignY, linePadding, w, h, true);
}
