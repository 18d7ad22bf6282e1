#include "engine/assets/SheetPacker.h"

#include <lodepng.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/assets/TLayeredImage.h"
#include "engine/data/NumberRead.h"
#include "engine/util/Log.h"

namespace {

struct SBox {
    int x = 0, y = 0, w = 0, h = 0;
    bool Contains(const SBox& o) const
    {
        return o.x >= x && o.y >= y && o.x + o.w <= x + w && o.y + o.h <= y + h;
    }
    bool Overlaps(const SBox& o) const
    {
        return o.x < x + w && x < o.x + o.w && o.y < y + h && y < o.y + o.h;
    }
};

// One sheet being filled: its free rectangles (maximal, possibly overlapping).
struct SBin {
    std::vector<SBox> free;
    int usedW = 0, usedH = 0;
};

// A picture to place: a whole input or one half of a background.
struct SPiece {
    std::string id;
    const std::vector<uint8_t>* source = nullptr;
    std::vector<uint8_t> rotated;   // the stored right half of a background
    int srcX = 0, width = 0, height = 0, srcWidth = 0;
    bool splitHalf = false;   // one half of a background
};

// What is placed on a sheet as one rectangle: a piece, or both halves of a
// background that fit one sheet together, the turned right half right under
// the left one with no gap (each half is drawn on its own, from its own region).
struct SBlock {
    int width = 0, height = 0;
    std::vector<std::pair<size_t, int>> pieces;   // piece index and its top within the block
    bool splitHalf = false;
};

// Best short side fit: the free rectangle that leaves the least on its tighter side.
bool FindPlace(const SBin& bin, int w, int h, SBox& out)
{
    int bestShort = 1 << 30, bestLong = 1 << 30;
    for (const SBox& f : bin.free) {
        if (w > f.w || h > f.h)
            continue;
        int shortSide = std::min(f.w - w, f.h - h), longSide = std::max(f.w - w, f.h - h);
        if (shortSide < bestShort || (shortSide == bestShort && longSide < bestLong)) {
            bestShort = shortSide;
            bestLong = longSide;
            out = {f.x, f.y, w, h};
        }
    }
    return bestShort != (1 << 30);
}

void SplitFree(SBin& bin, const SBox& used)
{
    std::vector<SBox> next;
    for (const SBox& f : bin.free) {
        if (!f.Overlaps(used)) {
            next.push_back(f);
            continue;
        }
        if (used.x > f.x)
            next.push_back({f.x, f.y, used.x - f.x, f.h});
        if (used.x + used.w < f.x + f.w)
            next.push_back({used.x + used.w, f.y, f.x + f.w - used.x - used.w, f.h});
        if (used.y > f.y)
            next.push_back({f.x, f.y, f.w, used.y - f.y});
        if (used.y + used.h < f.y + f.h)
            next.push_back({f.x, used.y + used.h, f.w, f.y + f.h - used.y - used.h});
    }
    // Drop rectangles that another one contains (keeping one of equal pairs).
    bin.free.clear();
    for (size_t i = 0; i < next.size(); ++i) {
        bool contained = false;
        for (size_t j = 0; j < next.size() && !contained; ++j) {
            if (i != j && next[j].Contains(next[i]))
                contained = !next[i].Contains(next[j]) || j < i;
        }
        if (!contained)
            bin.free.push_back(next[i]);
    }
}

bool MakePieces(const std::vector<SSheetInput>& inputs, int maxSize, std::vector<SPiece>& pieces)
{
    std::set<std::string> names;
    for (const SSheetInput& in : inputs) {
        if (!names.insert(in.name).second) {
            LogError("sheetpack: duplicate name %s", in.name.c_str());
            return false;
        }
        if (in.rgba.empty())
            continue;
        if (in.height > maxSize || in.width > 2 * maxSize) {
            LogError("sheetpack: %s (%d x %d) fits no sheet", in.name.c_str(), in.width, in.height);
            return false;
        }
        int leftW = std::min(in.width, maxSize);
        bool split = in.width > maxSize;
        pieces.push_back({in.name, &in.rgba, {}, 0, leftW, in.height, in.width, split});
        if (split) {
            SPiece right{in.name + "+", nullptr, {}, 0, in.height, in.width - maxSize, in.height, true};
            std::vector<uint8_t> part(size_t(in.width - maxSize) * in.height * 4);
            for (int row = 0; row < in.height; ++row)
                std::memcpy(&part[size_t(row) * (in.width - maxSize) * 4],
                            &in.rgba[(size_t(row) * in.width + maxSize) * 4], size_t(in.width - maxSize) * 4);
            right.rotated = RotateClockwise(part, in.width - maxSize, in.height);
            pieces.push_back(std::move(right));
        }
    }
    return true;
}

void CopyPiece(const SPiece& p, const SBox& at, SSheet& sheet)
{
    const std::vector<uint8_t>& src = p.source ? *p.source : p.rotated;
    int srcWidth = p.source ? p.srcWidth : p.width;
    for (int row = 0; row < p.height; ++row)
        std::memcpy(&sheet.rgba[(size_t(at.y + row) * sheet.width + at.x) * 4],
                    &src[(size_t(row) * srcWidth + p.srcX) * 4], size_t(p.width) * 4);
}

std::string Escape(const std::string& s)
{
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

}   // namespace

std::vector<uint8_t> RotateClockwise(const std::vector<uint8_t>& rgba, int w, int h)
{
    // Source column x becomes row x; source row y becomes column h - 1 - y.
    std::vector<uint8_t> out(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            std::memcpy(&out[(size_t(x) * h + (h - 1 - y)) * 4], &rgba[(size_t(y) * w + x) * 4], 4);
    return out;
}

namespace {

// Where the pieces go: per piece its sheet and rectangle, the order they were
// placed in, and the size of each sheet.
struct SLayout {
    std::vector<std::pair<int, SBox>> places;
    std::vector<size_t> placingOrder;
    std::vector<std::pair<int, int>> sheetSizes;
    size_t area = 0;   // of all sheets
};

// The blocks of one sheet placed again, alone and in the same order, on a
// w x h sheet; false when one of them finds no room.
bool PlaceAlone(const std::vector<SBlock>& blocks, int padding, const std::vector<std::pair<size_t, SBox>>& held, int w,
                int h, std::vector<std::pair<size_t, SBox>>& out)
{
    SBin bin{{{0, 0, w + padding, h + padding}}};
    out.clear();
    for (const auto& [n, old] : held) {
        SBox at;
        if (!FindPlace(bin, blocks[n].width + padding, blocks[n].height + padding, at))
            return false;
        SplitFree(bin, at);
        out.push_back({n, at});
    }
    return true;
}

// A sheet filled as the first with room for its blocks spreads them over the
// whole bin; packed again alone, they may fit a smaller one. Sheets take any
// size up to maxSize, so the smallest area found wins: for each width (in
// steps, about a hundred of them) the lowest height that holds the blocks,
// found by halving. w and h come in as the first placement's extent and go
// out as the chosen one's; held then has the blocks where they lie on it.
void ShrinkSheet(const std::vector<SBlock>& blocks, int padding, int maxSize, std::vector<std::pair<size_t, SBox>>& held,
                 int& w, int& h)
{
    int minW = 1, minH = 1;
    for (const auto& [n, at] : held) {
        minW = std::max(minW, blocks[n].width);
        minH = std::max(minH, blocks[n].height);
    }
    const int step = std::max(4, (maxSize - minW) / 100);
    std::vector<std::pair<size_t, SBox>> tried, best = held;
    size_t bestArea = size_t(w) * size_t(h);
    for (int tryW = minW; tryW <= maxSize; tryW += step) {
        if (!PlaceAlone(blocks, padding, held, tryW, maxSize, tried))
            continue;
        int low = minH, high = maxSize;   // high holds the blocks
        while (low < high) {
            const int mid = low + (high - low) / 2;
            if (PlaceAlone(blocks, padding, held, tryW, mid, tried))
                high = mid;
            else
                low = mid + 1;
        }
        if (size_t(tryW) * size_t(high) < bestArea && PlaceAlone(blocks, padding, held, tryW, high, tried)) {
            bestArea = size_t(tryW) * size_t(high);
            best = tried;
        }
    }
    held = std::move(best);
    w = h = 0;
    for (const auto& [n, at] : held) {
        w = std::max(w, at.x + blocks[n].width);
        h = std::max(h, at.y + blocks[n].height);
    }
}

// Places the pieces on sheets of at most maxSize, largest first, each in the
// first sheet with room. With halvesTogether, the halves of a background that
// fit one sheet together go there as one block.
SLayout LayOut(const std::vector<SPiece>& pieces, const SSheetPackOptions& options, bool halvesTogether)
{
    std::vector<SBlock> blocks;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const SPiece& p = pieces[i];
        const bool rightHalf = i > 0 && p.splitHalf && p.source == nullptr;
        if (halvesTogether && rightHalf && blocks.back().height + p.height <= options.maxSize) {
            blocks.back().pieces.push_back({i, blocks.back().height});
            blocks.back().height += p.height;
        } else {
            blocks.push_back({p.width, p.height, {{i, 0}}, p.splitHalf});
        }
    }
    std::stable_sort(blocks.begin(), blocks.end(), [](const SBlock& a, const SBlock& b) {
        return std::max(a.width, a.height) > std::max(b.width, b.height);
    });
    // Each block takes its size plus the gap; the bin is one gap larger so
    // that blocks may touch the sheet's right and bottom edges.
    const int binSize = options.maxSize + options.padding;
    std::vector<SBin> bins;
    std::vector<bool> fullSize;
    std::vector<std::vector<std::pair<size_t, SBox>>> held;   // per bin: its blocks and where they lie
    for (size_t n = 0; n < blocks.size(); ++n) {
        const SBlock& k = blocks[n];
        SBox at;
        size_t b = 0;
        while (b < bins.size() && !FindPlace(bins[b], k.width + options.padding, k.height + options.padding, at))
            ++b;
        if (b == bins.size()) {
            bins.push_back({{{0, 0, binSize, binSize}}});
            fullSize.push_back(false);
            held.emplace_back();
            FindPlace(bins[b], k.width + options.padding, k.height + options.padding, at);
        }
        SplitFree(bins[b], at);
        bins[b].usedW = std::max(bins[b].usedW, at.x + k.width);
        bins[b].usedH = std::max(bins[b].usedH, at.y + k.height);
        // The background sprite takes texture coordinates over the full sheet
        // size, so a sheet holding a background half is never made smaller.
        fullSize[b] = fullSize[b] || k.splitHalf;
        held[b].push_back({n, at});
    }
    SLayout layout;
    layout.places.resize(pieces.size());
    for (size_t b = 0; b < bins.size(); ++b) {
        int w = fullSize[b] ? options.maxSize : bins[b].usedW;
        int h = fullSize[b] ? options.maxSize : bins[b].usedH;
        if (!fullSize[b])
            ShrinkSheet(blocks, options.padding, options.maxSize, held[b], w, h);
        for (const auto& [n, at] : held[b])
            for (const auto& [i, top] : blocks[n].pieces) {
                layout.places[i] = {int(b), {at.x, at.y + top, pieces[i].width, pieces[i].height}};
                layout.placingOrder.push_back(i);
            }
        layout.sheetSizes.push_back({w, h});
        layout.area += size_t(w) * size_t(h);
    }
    return layout;
}

}   // namespace

bool PackSheets(const std::vector<SSheetInput>& inputs, const SSheetPackOptions& options, SSheetPack& out)
{
    out = SSheetPack();
    std::vector<SPiece> pieces;
    if (!MakePieces(inputs, options.maxSize, pieces))
        return false;
    // Backgrounds' halves sharing a sheet mostly save one, but the blocks they
    // make can leave the other pictures less room: the smaller sheets win.
    SLayout layout = LayOut(pieces, options, true);
    SLayout apart = LayOut(pieces, options, false);
    if (apart.area < layout.area)
        layout = std::move(apart);
    const auto& places = layout.places;
    for (size_t b = 0; b < layout.sheetSizes.size(); ++b) {
        SSheet sheet;
        sheet.name = options.sheetPrefix + std::to_string(b);
        sheet.width = layout.sheetSizes[b].first;
        sheet.height = layout.sheetSizes[b].second;
        sheet.rgba.assign(size_t(sheet.width) * sheet.height * 4, 0);
        out.sheets.push_back(std::move(sheet));
    }
    for (size_t i : layout.placingOrder) {
        const SBox& at = places[i].second;
        CopyPiece(pieces[i], at, out.sheets[places[i].first]);
        out.regions.push_back({pieces[i].id, places[i].first, at.x, at.y, at.x + at.w, at.y + at.h});
    }
    std::stable_sort(out.regions.begin(), out.regions.end(),
                     [](const SSheetRegion& a, const SSheetRegion& b) { return a.sheet < b.sheet; });
    for (const SSheetInput& in : inputs) {
        if (in.hasLayer)
            out.layers.push_back({in.name, in.x, in.y, in.width, in.height});
    }
    return true;
}

std::string BatchXmlText(const SSheetPack& pack)
{
    std::ostringstream s;
    for (size_t b = 0; b < pack.sheets.size(); ++b) {
        const SSheet& sheet = pack.sheets[b];
        s << "<BATCH name=\"" << Escape(sheet.name) << "\" w=\"" << sheet.width << "\" h=\"" << sheet.height << "\">\n";
        for (const SSheetRegion& r : pack.regions) {
            if (r.sheet == int(b))
                s << "    <ITEM id=\"" << Escape(r.id) << "\" left=\"" << r.left << "\" top=\"" << r.top
                  << "\" right=\"" << r.right << "\" bottom=\"" << r.bottom << "\"/>\n";
        }
        s << "</BATCH>\n";
    }
    return s.str();
}

std::string LayersXmlText(const SSheetPack& pack)
{
    std::ostringstream s;
    for (const SSheetLayer& l : pack.layers)
        s << "<LAYER tex=\"" << Escape(l.tex) << "\" x=\"" << l.x << "\" y=\"" << l.y << "\" w=\"" << l.w
          << "\" h=\"" << l.h << "\"/>\n";
    return s.str();
}

bool WriteSheetFolder(const SSheetPack& pack, const std::string& folder)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(folder, ec);
    for (const SSheet& sheet : pack.sheets) {
        std::string path = (fs::path(folder) / (sheet.name + ".png")).string();
        unsigned error = lodepng::encode(path, sheet.rgba, unsigned(sheet.width), unsigned(sheet.height));
        if (error) {
            LogError("sheetpack: cannot write %s: %s", path.c_str(), lodepng_error_text(error));
            return false;
        }
    }
    const std::pair<const char*, std::string> texts[] = {{"batch.xml", BatchXmlText(pack)},
                                                         {"layers.xml", LayersXmlText(pack)}};
    for (const auto& [file, text] : texts) {
        std::ofstream outFile(fs::path(folder) / file, std::ios::binary);
        outFile << text;
        if (!outFile) {
            LogError("sheetpack: cannot write %s in %s", file, folder.c_str());
            return false;
        }
    }
    return true;
}

namespace {

bool LoadPicture(const std::filesystem::path& path, SSheetInput& in)
{
    unsigned w = 0, h = 0;
    unsigned error = lodepng::decode(in.rgba, w, h, path.string());
    if (error) {
        LogError("sheetpack: %s: %s", path.string().c_str(), lodepng_error_text(error));
        return false;
    }
    in.width = int(w);
    in.height = int(h);
    return true;
}

// Decimal digits after an optional sign.
bool IsWholeNumberText(const std::string& text)
{
    const size_t first = text[0] == '-' || text[0] == '+' ? 1 : 0;
    return text.size() > first && text.find_first_not_of("0123456789", first) == std::string::npos;
}

// One line of "layers.txt" (not blank, not a comment) into an input.
bool ParseSourceLine(const std::filesystem::path& folder, const std::string& line, SSheetInput& in)
{
    std::istringstream fields(line);
    std::vector<std::string> parts;
    for (std::string part; fields >> part;)
        parts.push_back(part);
    in.name = parts[0];
    const size_t count = parts.size() - 1;
    if ((count != 0 && count != 2 && count != 4) ||
        !std::all_of(parts.begin() + 1, parts.end(), IsWholeNumberText)) {
        LogError("sheetpack: layers.txt: bad line: %s", line.c_str());
        return false;
    }
    // x, y, w, h: corners and sizes as "layers.xml" holds them.
    static const char* const kFields[] = {"x", "y", "w", "h"};
    std::vector<int> numbers;
    for (size_t i = 1; i < parts.size(); ++i)
        numbers.push_back(ReadWhole("sheetpack", "layers.txt", NamedAttribute(in.name, kFields[i - 1]), parts[i],
                                    {-kMaxLayerCoordinate, kMaxLayerCoordinate}));
    in.hasLayer = !numbers.empty();
    if (in.hasLayer) {
        in.x = numbers[0];
        in.y = numbers[1];
    }
    if (numbers.size() == 4) {
        in.width = numbers[2];
        in.height = numbers[3];
        return true;
    }
    return LoadPicture(folder / (in.name + ".png"), in);
}

}   // namespace

bool ReadSheetSource(const std::string& folderName, std::vector<SSheetInput>& out)
{
    namespace fs = std::filesystem;
    out.clear();
    fs::path folder(folderName);
    std::set<std::string> listed;
    std::ifstream list(folder / "layers.txt");
    for (std::string line; std::getline(list, line);) {
        size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        SSheetInput in;
        if (!ParseSourceLine(folder, line, in))
            return false;
        listed.insert(in.name);
        out.push_back(std::move(in));
    }
    std::vector<std::string> rest;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::string stem = entry.path().stem().string();
        if (entry.path().extension() == ".png" && !listed.count(stem))
            rest.push_back(stem);
    }
    if (ec) {
        LogError("sheetpack: cannot read folder %s", folderName.c_str());
        return false;
    }
    std::sort(rest.begin(), rest.end());
    for (const std::string& name : rest) {
        SSheetInput in;
        in.name = name;
        if (!LoadPicture(folder / (name + ".png"), in))
            return false;
        out.push_back(std::move(in));
    }
    return true;
}
