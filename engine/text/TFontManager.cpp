/*
 * Owns the loaded fonts and named styles and turns a text with a style into a drawn texture.
 * LoadFonts feeds each file through AddFont. Resolve is the way in for drawing: LayoutStyled works
 * out the font name, has that font lay the text out or goes to the fall-back font, and the
 * finished layout then renders into the caller's texture. Measurements return through the caller's
 * style. The global pointer is null until CreateFontManager runs and after DestroyFontManager, so
 * users test it first.
 */
#include "engine/text/TFontManager.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "engine/text/BftFormat.h"
#include "engine/util/Log.h"
#include "engine/util/StartupTimes.h"

TFontManager* FontManager = nullptr;

namespace {

constexpr const char* kFallbackFont = "JakobC";
constexpr char kFontFolder[] = "fonts/";
constexpr int kFallbackMaxSize = 33;

// The changes that come with the fall-back font.
void ApplyFallback(TTextStyle& style)
{
    // Padding -4 leaves six tenths of the line height as line step. Size 21 becomes 25 (25.2 cut),
    // and 30 would become 36 but is held at 33.
    style.linePadding = -4;
    style.size = static_cast<int16_t>(std::min(static_cast<int>(style.size * 1.2), kFallbackMaxSize));
}

void StoreMeasures(TTextStyle& style, const TTextLayout& layout, const TFontPage& page)
{
    // This is the page's bare line height; CText::GetLineStep adds the padding itself.
    style.lineHeight = page.GetLineHeight();
    style.measuredWidth = static_cast<int16_t>(layout.maxLineWidth);
    style.measuredHeight = static_cast<int16_t>(layout.totalHeight);
}

} // namespace

void CreateFontManager()
{
    delete FontManager;
    FontManager = new TFontManager();
}

void DestroyFontManager()
{
    delete FontManager;
    // CText::Layout tests this pointer, so it must not keep the address of the deleted manager.
    FontManager = nullptr;
}

TFontManager::TFontManager() = default;
TFontManager::~TFontManager() = default;

int TFontManager::LoadFonts(const std::string& folder)
{
    TStartupScope timed(kStartupFonts);
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // The error_code forms do not throw for a file system error: a missing folder ends the loop at
    // once and is reported below as having no fonts.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->path().extension() == ".bft" && it->is_regular_file(error))
            files.push_back(it->path());
    }
    if (files.empty()) {
        LogError("fonts: no font files in %s", folder.c_str());
        return 0;
    }
    // Directory order is unspecified, and the first font of a name stays. Sorting makes the choice
    // repeatable: "A.b.bft" and "A.bft" both give "A", and the first of them is kept.
    std::sort(files.begin(), files.end());
    int added = 0;
    for (const std::filesystem::path& path : files) {
        std::string fileName = path.filename().string();
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (AddFont(fileName.substr(0, fileName.find('.')), bytes.data(), bytes.size()))
            ++added;
    }
    return added;
}

bool TFontManager::AddFont(const std::string& fontName, const uint8_t* data, size_t size)
{
    // A taken name is turned down before the image is parsed. The font enters the map only when
    // complete, so a failed read leaves nothing behind.
    if (fonts.count(fontName))
        return false;
    SBftFile file;
    if (!ReadBft(data, size, file, fontName.c_str()))
        return false;
    auto font = std::make_unique<TFont>();
    font->Load(file, fontName);
    fonts.emplace(fontName, std::move(font));
    return true;
}

void TFontManager::AddStyle(const std::string& styleName, const TTextStyle& style)
{
    styles.emplace(styleName, style);
}

TTextStyle* TFontManager::GetStyle(const std::string& styleName)
{
    auto it = styles.find(styleName);
    if (it == styles.end())
        it = styles.find("default");
    // This is the shared entry, not a copy: a change made through the pointer is seen by everyone
    // who asks for that style later.
    if (it != styles.end())
        return &it->second;
    // Handed out afresh each time, so a caller that changed it changes no one else.
    plainStyle = TTextStyle();
    return &plainStyle;
}

TFont* TFontManager::FindFont(const std::string& fontName) const
{
    auto it = fonts.find(fontName);
    return it == fonts.end() ? nullptr : it->second.get();
}

bool TFontManager::HasGlyph(uint16_t code, const std::string& fontName) const
{
    const TFont* font = FindFont(fontName);
    const TFontPage* page = font ? font->SmallestPage() : nullptr;
    return page && page->FindGlyph(code);
}

std::string TFontManager::StyleFontName(const TTextStyle& style)
{
    std::string fontName = style.fontName == "Cambria" ? "Radirizo" : style.fontName;
    // A font named by its file ("fonts/mtcorsiva.mvec") is the font loaded from
    // that folder under the file's name up to its first dot.
    if (fontName.rfind(kFontFolder, 0) == 0) {
        // sizeof counts the closing zero, hence the 1 taken off: six characters go, and
        // "mtcorsiva.mvec" is then cut to "mtcorsiva".
        fontName.erase(0, sizeof(kFontFolder) - 1);
        fontName = fontName.substr(0, fontName.find('.'));
    }
    // The order matters for the lookup: a style with both flags asks for the name ending in
    // "_i_b".
    if (style.italic)
        fontName += "_i";
    if (style.bold)
        fontName += "_b";
    return fontName;
}

std::unique_ptr<TTextLayout> TFontManager::LayoutFallback(const std::string& text, TTextStyle& style,
                                                          TFontPage*& usedPage)
{
    usedPage = nullptr;
    const TFont* font = FindFont(kFallbackFont);
    if (!font) {
        LogErrorOnce("fonts: fall-back font %s is missing; text not drawn", kFallbackFont);
        return nullptr;
    }
    TTextStyle work = style;
    ApplyFallback(work);
    // A layout that is not null comes with a page, so usedPage can be dereferenced below.
    auto layout = font->Layout(work, text, usedPage);
    if (layout)
        StoreMeasures(style, *layout, *usedPage);
    return layout;
}

std::unique_ptr<TTextLayout> TFontManager::LayoutStyled(const std::string& text, TTextStyle& style,
                                                        TFontPage*& usedPage)
{
    std::string fontName = StyleFontName(style);
    const TFont* font = FindFont(fontName);
    // Only a missing font leads here. A font that exists but has no fitting page gives null below,
    // without trying the fall-back.
    if (!font)
        return LayoutFallback(text, style, usedPage);
    auto layout = font->Layout(style, text, usedPage);
    if (!layout)
        return nullptr;
    // Stored before the fall-back is tried, so these values hold if it does not fit; if it does,
    // LayoutFallback overwrites them.
    StoreMeasures(style, *layout, *usedPage);
    // The small sizes of this family are hard to read: show them in the fall-back.
    if (usedPage->GetLineHeight() < 16 && fontName == "Radirizo" && FindFont(kFallbackFont)) {
        // LayoutFallback sets its page argument to null at the start; a separate variable keeps
        // usedPage valid for the first layout if the fall-back fails.
        TFontPage* fallbackPage = nullptr;
        if (auto fallback = LayoutFallback(text, style, fallbackPage)) {
            usedPage = fallbackPage;
            return fallback;
        }
    }
    return layout;
}

bool TFontManager::Resolve(TSafePointer<TTexture*>& target, const std::string& text, TTextStyle& style)
{
    TFontPage* page = nullptr;
    std::unique_ptr<TTextLayout> layout = LayoutStyled(text, style, page);
    if (!layout)
        return false;
    layout->RenderToTexture(*page, target, text);
    return true;
}
