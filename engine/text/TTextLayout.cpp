/*
 * Lays a text out inside a box and draws it into a texture. Build splits the text into words,
 * gathers word indexes into lines and turns each line into glyph quads; RenderToTexture later
 * draws those quads from the font page's picture. Build returns false as soon as the text does not
 * fit, leaving the object half filled, and TFont::Layout then tries another page. Words are
 * measured during line breaking and the widths reused for alignment, so the same page must serve
 * all steps, drawing included.
 */
#include "engine/text/TTextLayout.h"

#include <algorithm>

#include "engine/assets/TAssetManager.h"
#include "engine/assets/TAssetMap.h"
#include "engine/render/TRender.h"
#include "engine/render/TTexture.h"
#include "engine/text/TFont.h"

namespace {

// The tag at `i`, given without its leading '<' (e.g. u"br>"), follows in text.
bool TagAt(const std::u16string& text, size_t i, std::u16string_view rest)
{
    // Near the end of the text compare takes only the units that are left, so a cut-off tag does
    // not match, and a '<' as last unit compares an empty rest.
    return text.compare(i + 1, rest.size(), rest) == 0;
}

} // namespace

// Inside the initialisers "style" is the parameter, which hides the member, so the box values do
// not depend on the member being set first.
TTextLayout::TTextLayout(const TTextStyle& style)
    : boxWidth(style.width), boxHeight(style.height), wrap(style.wrap), style(style)
{
}

bool TTextLayout::IsBreakTag(const STextWord& word)
{
    // Typed text cannot look like this by accident: SplitWords drops every other '<', so only a
    // real tag yields this word.
    return word.units == u"<br>";
}

void TTextLayout::SplitWords(const std::u16string& text)
{
    // "a b<br>c" becomes "a", " ", "b", "<br>", "c". Spaces are words of their own, so that a line
    // can break at them and lose them at its start.
    words.assign(1, STextWord{});
    // Closes the current word unless it is still empty, and starts `next`.
    auto startWord = [this](std::u16string next) {
        if (!words.back().units.empty())
            words.emplace_back();
        words.back().units = std::move(next);
    };
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c == u'<' && TagAt(text, i, u"br>")) {
            startWord(u"<br>");
            // Steps to the tag's last unit; the loop's own increment moves past it.
            i += 3;
            if (i + 1 < text.size())
                words.emplace_back();
        } else if (c == u'<' && TagAt(text, i, u"t>")) {
            // A tab is two spaces inside the word: it does not separate words.
            words.back().units += u"  ";
            i += 2;
        } else if (c == u'<') {
            // Any other '<' is dropped alone and the units behind it stay: "<x>" shows as "x>".
            continue;
        } else if (c == u' ' && i + 1 < text.size()) {
            // A space that ends the text does not come here; it is added to the last word.
            startWord(u" ");
            words.emplace_back();
        } else {
            words.back().units.push_back(c);
        }
    }
}

void TTextLayout::TrimLeadingSpaces(std::vector<int>& line)
{
    auto firstKept = std::find_if(line.begin(), line.end(),
                                  [this](int w) { return words[w].units != u" "; });
    // Only the indexes go. The words stay in place, so indexes held by other lines remain right.
    line.erase(line.begin(), firstKept);
}

bool TTextLayout::BreakLines(const TFontPage& page, int16_t lineStep)
{
    // The first line is counted but not compared with the box; the height test comes with each
    // further line. One line can therefore pass in a box lower than itself.
    totalHeight = lineStep;
    int lineWidth = 0;
    lines.assign(1, {});
    for (int index = 0; index < static_cast<int>(words.size()); ++index) {
        STextWord& word = words[index];
        if (IsBreakTag(word)) {
            // A wrapped line loses the spaces it began with, whatever ends it.
            if (!lineStartedByBreak)
                TrimLeadingSpaces(lines.back());
            // The tag's index goes into no line, so it is neither measured nor drawn.
            lines.emplace_back();
            totalHeight += lineStep;
            lineWidth = 0;
            lineStartedByBreak = 1;
            if (boxHeight < totalHeight)
                return false;
            continue;
        }
        word.width = page.MeasureWord(word.units);
        // With a box 100 wide and words of 60, 5 (a space) and 50, the widths run 60, 65, 115: the
        // third word opens a new line at 50, and maxLineWidth stays 65.
        if (lineWidth + word.width > boxWidth) {
            // A word wider than the box would not fit on a line of its own either, so wrapping
            // cannot help.
            if (!wrap || word.width > boxWidth)
                return false;
            // The first line and lines begun by "<br>" keep their leading spaces.
            if (!lineStartedByBreak)
                TrimLeadingSpaces(lines.back());
            lineStartedByBreak = 0;
            lines.push_back({index});
            lineWidth = word.width;
            totalHeight += lineStep;
            if (boxHeight < totalHeight)
                return false;
        } else {
            lineWidth += word.width;
            lines.back().push_back(index);
        }
        maxLineWidth = std::max(maxLineWidth, lineWidth);
    }
    // The last line is ended by neither a tag nor a wrap, so it is trimmed here.
    if (!lineStartedByBreak)
        TrimLeadingSpaces(lines.back());
    return true;
}

bool TTextLayout::Build(const std::u16string& text, const TFontPage& page)
{
    SplitWords(text);
    int lineHeight = page.GetLineHeight();
    // A line height of 24 with padding -4 gives 24 - 9.6 = 14.4, cut to a step of 14.
    auto lineStep = static_cast<int16_t>(TruncToInt(lineHeight + lineHeight * (style.linePadding * 0.1)));
    if (!BreakLines(page, lineStep))
        return false;
    // For a box 100 high and a block of 40, the pen starts at 0, 30 or 60 below the origin for
    // top, centre and bottom.
    auto block = static_cast<int16_t>(static_cast<int>(lines.size()) * lineStep);
    if (style.alignY == 0)
        penY = originY;
    else if (style.alignY == 1)
        penY = (boxHeight - block) / 2 + originY;
    else
        penY = boxHeight + originY - block;
    for (const std::vector<int>& line : lines)
        PlaceLine(line, page, lineStep);
    return true;
}

void TTextLayout::PlaceLine(const std::vector<int>& line, const TFontPage& page, int16_t lineStep)
{
    int lineWidth = 0;
    // Added up again because trimming may have removed words since the line was measured. Spaces
    // at the end still count and shift centred and right-aligned lines.
    for (int w : line)
        lineWidth += words[w].width;
    if (style.alignX == 0)
        penX = originX;
    else if (style.alignX == 1)
        penX = (boxWidth - lineWidth) / 2 + originX;
    else
        penX = boxWidth + originX - lineWidth;
    for (int w : line) {
        for (char16_t unit : words[w].units) {
            if (const TGlyph* glyph = page.FindGlyph(unit)) {
                MakeGlyphQuad(*glyph, penX, penY, style.color);
                penX += glyph->advance;
            }
        }
    }
    // The pen's height carries over to the next call, so lines must be placed from top to bottom.
    penY += lineStep;
}

void TTextLayout::MakeGlyphQuad(const TGlyph& glyph, int x, int y, uint32_t color)
{
    SGlyphQuad quad;
    quad.x = static_cast<float>(x);
    quad.y = static_cast<float>(y);
    quad.w = glyph.advance;
    quad.h = glyph.lineHeight;
    quad.uLeft = glyph.uLeft;
    quad.uRight = glyph.uRight;
    quad.vTop = glyph.vTop;
    quad.vBottom = glyph.vBottom;
    quad.color = color;
    quads.push_back(quad);
}

void TTextLayout::DrawAll()
{
    std::vector<SVertex> vertices;
    vertices.reserve(quads.size() * 6);
    for (const SGlyphQuad& q : quads) {
        SVertex bottomLeft{q.x, q.y + q.h, 0, q.color, q.uLeft, q.vBottom};
        SVertex topLeft{q.x, q.y, 0, q.color, q.uLeft, q.vTop};
        SVertex bottomRight{q.x + q.w, q.y + q.h, 0, q.color, q.uRight, q.vBottom};
        SVertex topRight{q.x + q.w, q.y, 0, q.color, q.uRight, q.vTop};
        // Each cell is two triangles that share the diagonal from bottom right to top left, which
        // makes the six vertices reserved per quad.
        vertices.insert(vertices.end(), {bottomLeft, topLeft, bottomRight, bottomRight, topLeft, topRight});
    }
    // Leaves before any render state is changed, for instance for an empty text.
    if (vertices.empty())
        return;
    // Glyph texels are copied, never filtered: cells sit on whole pixels.
    RenderContext->SetFilter(0);
    // The texture keeps the text's colour whole and its coverage in alpha:
    // drawn over other pictures later, the edges blend once, not twice.
    RenderContext->SetGlyphBlend(true);
    RenderContext->BeginScene(kTriangleList);
    RenderContext->DrawVertices(vertices.data(), static_cast<int>(vertices.size()), kTriangleList);
    RenderContext->EndScene();
    RenderContext->SetGlyphBlend(false);
}

void TTextLayout::RenderToTexture(TFontPage& page, TSafePointer<TTexture*>& target, const std::string& text)
{
    TAssetManager* assets = AssetManager();
    if (!page.textureLoaded && assets && assets->sharedMap) {
        page.texture = assets->sharedMap->GetTexture("fonts/" + page.textureName);
        // Set whatever GetTexture returned, so the fetch is not repeated for this page; the
        // drawing below tests the texture itself.
        page.textureLoaded = 1;
    }
    if (text.empty() && !target)
        return;
    std::string cacheName = style.textureId == "auto" ? text : style.textureId;
    // A target of the right size is drawn into again; another size, or none, gets a new texture.
    if (assets && (!target || target->width != textureWidth || target->height != textureHeight)) {
        target = assets->CreateTexture(textureWidth, textureHeight, kTextureTarget, cacheName);
        if (target)
            target->SetFlags(kAssetKeepFilter);
    }
    if (!target || !RenderContext)
        return;
    if (RenderContext->PushRenderTargetHandle(target->GetHandle(), kTextureTarget, textureWidth, textureHeight)) {
        if (page.texture) {
            page.texture->Bind();
            DrawAll();
        }
        // Belongs to the successful push, so it also runs when the page has no picture to draw
        // from.
        RenderContext->PopRenderTarget();
    }
}
