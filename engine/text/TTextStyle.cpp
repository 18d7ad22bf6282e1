/*
 * Picks power-of-two texture sides for a text box, centres the box in that texture and lets a
 * fresh layout try to fit the text on one page.
 */
#include "engine/text/TTextStyle.h"

#include "engine/render/TRender.h"
#include "engine/text/TTextLayout.h"
#include "engine/text/TextEncoding.h"

int TextTextureSide(int box)
{
    int side = 16;
    // The side ends up strictly larger than the box: 100 gives 128, but 128 gives 256.
    while (box >= side && side < 2048)
        side *= 2;
    return side;
}

std::unique_ptr<TTextLayout> TTextStyle::LayoutText(const TFontPage& page, const std::string& text) const
{
    if (RenderContext && RenderContext->modeSwitching)
        return nullptr;
    auto layout = std::make_unique<TTextLayout>(*this);
    layout->textureWidth = TextTextureSide(width);
    layout->textureHeight = TextTextureSide(height);
    // The box is centred in the texture.
    layout->originX = (layout->textureWidth - width) / 2;
    layout->originY = (layout->textureHeight - height) / 2;
    if (!layout->Build(Utf8ToWide(text), page))
        return nullptr;
    return layout;
}
