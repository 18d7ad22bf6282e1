#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/text/TFont.h"
#include "engine/text/TTextLayout.h"
#include "engine/text/TTextStyle.h"

// The loaded bitmap fonts by name and the registered text styles by name.
// Created at engine start (global FontManager) and deleted at shutdown.
class TFontManager {
public:
    TFontManager();
    ~TFontManager();

    // Loads every "*.bft" file of the folder, in sorted file-name order. A font is
    // named by its file name up to the first dot; of two files giving one name
    // the first stays. Missing, empty or damaged files are skipped with a
    // message. Returns the number of fonts added.
    int LoadFonts(const std::string& folder = "assets/fonts");
    // Adds one font from a file image; false (and nothing added) when the image
    // is damaged or the name is taken.
    bool AddFont(const std::string& fontName, const uint8_t* data, size_t size);

    // A name already registered keeps its first style.
    void AddStyle(const std::string& styleName, const TTextStyle& style);
    // The registered style, else "default", else a plain default style.
    TTextStyle* GetStyle(const std::string& styleName);
    // True when the font of exactly that name has the code on its smallest page.
    bool HasGlyph(uint16_t code, const std::string& fontName) const;
    TFont* FindFont(const std::string& fontName) const;

    // Lays `text` out with the style's font and its fall-backs: "Cambria" reads
    // "Radirizo", italic and bold append "_i" and "_b", and a missing font (or a
    // "Radirizo" page under 16 pixels) gives "JakobC" at a fifth more size, at most
    // 33, with line padding -4. The fall-back changes go to a copy: the style
    // itself only receives the measured size and line height (and the size clamp
    // of a font rendered without fall-back). Null when nothing fits or no font
    // is usable; `usedPage` is the page drawn from.
    std::unique_ptr<TTextLayout> LayoutStyled(const std::string& text, TTextStyle& style,
                                              TFontPage*& usedPage);
    // LayoutStyled, then draws the text into `target` (creating or replacing it).
    // False when nothing fitted: the target keeps its picture and the style its
    // measurements.
    bool Resolve(TSafePointer<TTexture*>& target, const std::string& text, TTextStyle& style);

    std::map<std::string, std::unique_ptr<TFont>> fonts;
    std::map<std::string, TTextStyle> styles;

private:
    // The font name a style asks for, before fall-backs.
    static std::string StyleFontName(const TTextStyle& style);
    // Lays out with the fall-back font on a copy of `style`.
    std::unique_ptr<TTextLayout> LayoutFallback(const std::string& text, TTextStyle& style,
                                                TFontPage*& usedPage);

    TTextStyle plainStyle;
};

extern TFontManager* FontManager;
void CreateFontManager();
void DestroyFontManager();
