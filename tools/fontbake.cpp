// Bakes bitmap fonts: renders the glyphs of a TrueType font with FreeType into
// one PNG page per size and writes the ".bft" file that describes them.
//
//   fontbake --ttf FILE --name NAME --sizes 18,24,32 [--chars 32-126,160-255]
//            [--line-padding N] --out DIR
//
// Writes DIR/NAME.bft and DIR/NAME_<size>.png. Each glyph becomes a cell as wide
// as its advance and as high as the line, with the baseline at the ascender;
// ink outside the cell is cut off, since cells are drawn without bearings.
// The cell height is also the page's line height, which text styles scale by
// their line padding (tenths of it) to step from line to line: a font meant
// for styles with padding N (the game's "JakobC" styles use -4) is baked with
// --line-padding N, so that its cells are tall enough for the scaled step to
// be a whole line (the room below the ink stays empty).
#include <ft2build.h>
#include FT_FREETYPE_H

#include <lodepng.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/text/BftFormat.h"

namespace {

struct SOptions {
    std::string ttf, name, out;
    std::vector<int> sizes;
    std::vector<std::pair<int, int>> ranges{{32, 126}, {160, 255}};
    int linePadding = 0;  // tenths of the cell height, -9 to 0
};

struct SCell {
    int code = 0, advance = 0;
    std::vector<uint8_t> alpha;  // advance × lineHeight coverage
};

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

bool ParseArgs(int argc, char** argv, SOptions& options)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string key = argv[i], value = argv[i + 1];
        if (key == "--ttf") {
            options.ttf = value;
        } else if (key == "--name") {
            options.name = value;
        } else if (key == "--out") {
            options.out = value;
        } else if (key == "--sizes") {
            for (const std::string& s : Split(value, ','))
                options.sizes.push_back(std::atoi(s.c_str()));
        } else if (key == "--line-padding") {
            options.linePadding = std::atoi(value.c_str());
            if (options.linePadding < -9 || options.linePadding > 0)
                return false;
        } else if (key == "--chars") {
            options.ranges.clear();
            for (const std::string& r : Split(value, ',')) {
                std::vector<std::string> ends = Split(r, '-');
                int first = std::atoi(ends[0].c_str());
                options.ranges.emplace_back(first, ends.size() > 1 ? std::atoi(ends[1].c_str()) : first);
            }
        } else {
            return false;
        }
    }
    return !options.ttf.empty() && !options.name.empty() && !options.out.empty() && !options.sizes.empty();
}

// Renders one code point into a cell; false when the font has no glyph for it.
bool RenderCell(FT_Face face, int code, int ascender, int lineHeight, SCell& cell)
{
    if (FT_Get_Char_Index(face, code) == 0 || FT_Load_Char(face, code, FT_LOAD_RENDER) != 0)
        return false;
    const FT_GlyphSlot slot = face->glyph;
    cell.code = code;
    cell.advance = static_cast<int>(std::lround(slot->advance.x / 64.0));
    cell.alpha.assign(static_cast<size_t>(cell.advance) * lineHeight, 0);
    const FT_Bitmap& bitmap = slot->bitmap;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        int y = ascender - slot->bitmap_top + static_cast<int>(row);
        for (unsigned col = 0; col < bitmap.width; ++col) {
            int x = slot->bitmap_left + static_cast<int>(col);
            if (x >= 0 && x < cell.advance && y >= 0 && y < lineHeight)
                cell.alpha[static_cast<size_t>(y) * cell.advance + x] = bitmap.buffer[row * bitmap.pitch + col];
        }
    }
    return true;
}

// Shelf packing with a pixel of gap; returns the page height needed for `width`.
int Pack(const std::vector<SCell>& cells, int width, int lineHeight, std::vector<std::pair<int, int>>& at)
{
    at.clear();
    int x = 0, y = 0;
    for (const SCell& cell : cells) {
        if (x + cell.advance > width) {
            x = 0;
            y += lineHeight + 1;
        }
        at.emplace_back(x, y);
        x += cell.advance + 1;
    }
    int height = 16;
    while (height < y + lineHeight)
        height *= 2;
    return height;
}

bool BakeSize(FT_Face face, const SOptions& options, int size, SBftPage& page)
{
    if (FT_Set_Pixel_Sizes(face, 0, size) != 0)
        return false;
    int ascender = static_cast<int>(std::ceil(face->size->metrics.ascender / 64.0));
    int descender = static_cast<int>(std::floor(face->size->metrics.descender / 64.0));
    const int ink = ascender - descender;
    // The game's line step: trunc(h + h * (padding * 0.1)) must cover the ink.
    int lineHeight = ink;
    while (static_cast<int>(lineHeight + lineHeight * (options.linePadding * 0.1)) < ink)
        ++lineHeight;
    std::vector<SCell> cells;
    for (auto [first, last] : options.ranges) {
        for (int code = first; code <= last; ++code) {
            SCell cell;
            if (RenderCell(face, code, ascender, lineHeight, cell))
                cells.push_back(std::move(cell));
        }
    }
    std::vector<std::pair<int, int>> at;
    int width = 64, height = 0;
    while ((height = Pack(cells, width, lineHeight, at)) > width)
        width *= 2;
    // White ink; the coverage is the alpha, so the vertex colour tints the text.
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 0);
    for (size_t i = 0; i < cells.size(); ++i) {
        const SCell& cell = cells[i];
        for (int y = 0; y < lineHeight; ++y) {
            for (int x = 0; x < cell.advance; ++x) {
                uint8_t* px = &rgba[((static_cast<size_t>(at[i].second) + y) * width + at[i].first + x) * 4];
                px[0] = px[1] = px[2] = 255;
                px[3] = cell.alpha[static_cast<size_t>(y) * cell.advance + x];
            }
        }
        SBftGlyph glyph;
        glyph.code = static_cast<uint16_t>(cell.code);
        glyph.advance = static_cast<uint16_t>(cell.advance);
        glyph.uLeft = static_cast<float>(at[i].first) / width;
        glyph.uRight = static_cast<float>(at[i].first + cell.advance) / width;
        glyph.vTop = static_cast<float>(at[i].second) / height;
        glyph.vBottom = static_cast<float>(at[i].second + lineHeight) / height;
        page.glyphs.push_back(glyph);
    }
    page.id = static_cast<uint32_t>(size);
    page.lineHeight = static_cast<uint16_t>(lineHeight);
    page.textureName = options.name + "_" + std::to_string(size) + ".png";
    std::string pngPath = options.out + "/" + page.textureName;
    if (lodepng::encode(pngPath, rgba, width, height) != 0) {
        std::fprintf(stderr, "fontbake: cannot write %s\n", pngPath.c_str());
        return false;
    }
    std::printf("%s: %zu glyphs, line height %d, page %dx%d\n", page.textureName.c_str(), cells.size(),
                lineHeight, width, height);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    SOptions options;
    if (!ParseArgs(argc, argv, options)) {
        std::fprintf(stderr, "usage: fontbake --ttf FILE --name NAME --sizes 18,24,32 "
                             "[--chars 32-126,160-255] [--line-padding -9..0] --out DIR\n");
        return 2;
    }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, options.ttf.c_str(), 0, &face) != 0) {
        std::fprintf(stderr, "fontbake: cannot open %s\n", options.ttf.c_str());
        return 1;
    }
    SBftFile font;
    bool ok = true;
    for (int size : options.sizes) {
        font.pages.emplace_back();
        ok = ok && BakeSize(face, options, size, font.pages.back());
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    std::vector<uint8_t> bytes;
    WriteBft(bytes, font);
    std::string path = options.out + "/" + options.name + ".bft";
    FILE* file = ok ? std::fopen(path.c_str(), "wb") : nullptr;
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        std::fprintf(stderr, "fontbake: cannot write %s\n", path.c_str());
        if (file)
            std::fclose(file);
        return 1;
    }
    std::fclose(file);
    return 0;
}
