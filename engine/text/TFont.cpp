/*
 * Holds a bitmap font as pages of different sizes and picks the page a text is laid out on. Load
 * copies the parsed file into pages, using the page id as the size; Layout then tries pages
 * through the style's LayoutText, where null means that the text does not fit. The sorted id set
 * gives the order of sizes and the map gives the pages. Load fills both together, so an id from
 * the set has a page.
 */
#include "engine/text/TFont.h"

#include <cstdlib>

#include "engine/text/BftFormat.h"
#include "engine/text/TTextLayout.h"
#include "engine/text/TTextStyle.h"
#include "engine/render/TTexture.h"

TFontPage::TFontPage() = default;
TFontPage::~TFontPage() = default;

void TFontPage::Load(const SBftPage& source, int pageId)
{
    textureLoaded = 0;
    texture = nullptr;
    id = pageId;
    textureName = source.textureName;
    lineHeight = source.lineHeight;
    for (const SBftGlyph& g : source.glyphs) {
        TGlyph glyph{g.uLeft, g.uRight, g.vTop, g.vBottom, g.advance, lineHeight};
        glyphs.emplace(g.code, glyph);  // a repeated code keeps its first glyph
    }
}

const TGlyph* TFontPage::FindGlyph(uint16_t code) const
{
    auto it = glyphs.find(code);
    return it == glyphs.end() ? nullptr : &it->second;
}

int TFontPage::MeasureWord(const std::u16string& word) const
{
    int width = 0;
    for (char16_t unit : word) {
        // PlaceLine skips the same units, so measured and drawn widths agree.
        if (const TGlyph* glyph = FindGlyph(unit))
            width += glyph->advance;
    }
    return width;
}

void TFont::Load(const SBftFile& source, const std::string& fontName)
{
    for (const SBftPage& sourcePage : source.pages) {
        int pageId = static_cast<int>(sourcePage.id);
        if (pages.count(pageId))
            continue;
        auto page = std::make_unique<TFontPage>();
        page->Load(sourcePage, pageId);
        pageIds.insert(pageId);
        pages.emplace(pageId, std::move(page));
    }
    name = fontName;
}

const TFontPage* TFont::SmallestPage() const
{
    return pageIds.empty() ? nullptr : FindPage(*pageIds.begin());
}

TFontPage* TFont::FindPage(int pageId) const
{
    auto it = pages.find(pageId);
    return it == pages.end() ? nullptr : it->second.get();
}

std::unique_ptr<TTextLayout> TFont::Layout(TTextStyle& style, const std::string& text,
                                           TFontPage*& usedPage) const
{
    usedPage = nullptr;
    if (pageIds.empty())
        return nullptr;
    int wanted = style.size;
    // The size is clamped, but pages are still chosen by distance to the wish.
    if (wanted > *pageIds.rbegin())
        style.size = static_cast<int16_t>(*pageIds.rbegin());
    auto start = pageIds.begin();
    for (auto it = pageIds.begin(); it != pageIds.end(); ++it) {
        // The strict comparison gives a tie to the smaller page: with pages 12, 16 and 24 and a
        // wish of 20, 16 and 24 are both 4 away and 16 stays.
        if (std::abs(*it - wanted) < std::abs(*start - wanted))
            start = it;
    }
    std::unique_ptr<TTextLayout> layout;
    auto it = start;
    // Goes down one size after each failure and ends with a null layout once the smallest page has
    // failed too.
    for (;;) {
        layout = style.LayoutText(*FindPage(*it), text);
        if (layout || it == pageIds.begin())
            break;
        --it;
    }
    if (!layout)
        return nullptr;
    // Growing makes sense only if the first choice fitted; after a step down, the next larger page
    // is known to fail. The last layout that fitted is kept.
    if (style.autoSize && it == start) {
        for (auto larger = std::next(it); larger != pageIds.end(); ++larger) {
            auto bigger = style.LayoutText(*FindPage(*larger), text);
            if (!bigger)
                break;
            layout = std::move(bigger);
            it = larger;
        }
    }
    usedPage = FindPage(*it);
    return layout;
}
