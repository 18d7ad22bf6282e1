/*
 * Converts a grid map between its binary form, SGridMapData and a line-based text form.
 * ReadGridMap takes the bytes after the length prefix, while WriteGridMap puts that prefix in
 * front, so its output has to lose the first four bytes before it can be read back.
 * ParseGridDescription hands each line to a TDescriptionParser, which fills the caller's grid in
 * place and needs the kind, rectangle and size before cells. The reader and the parser refuse the
 * same unusable headers through HeaderFault; the writer checks nothing.
 */
#include "scene/particles/GridMapFormat.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "engine/util/Log.h"

namespace {

// Built byte by byte, so neither the host's byte order nor the alignment of p matters. The copy
// keeps the bit pattern: FF FF gives 65535, which comes out as -1.
int16_t ReadI16(const uint8_t* p)
{
    uint16_t v = static_cast<uint16_t>(p[0] | (p[1] << 8));
    int16_t out;
    std::memcpy(&out, &v, 2);
    return out;
}

// The inverse of ReadI16: -2 is 0xFFFE and goes out as FE, FF.
void PutI16(std::vector<uint8_t>& out, int16_t value)
{
    uint16_t v;
    std::memcpy(&v, &value, 2);
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The header's complaint, or null when it describes a usable grid.
const char* HeaderFault(const SGridMapData& g)
{
    // Only a zero extent is refused; a rectangle whose x1 lies below x0 passes.
    if (g.x1 == g.x0 || g.y1 == g.y0)
        return "its rectangle has no width or no height";
    // The counts are signed in the file, so a stored FF FF reads as -1 and stops here.
    if (g.columns <= 0 || g.rows <= 0)
        return "it has no columns or no rows";
    return nullptr;
}

} // namespace

bool ReadGridMap(const uint8_t* data, uint32_t size, bool vectors, SGridMapData& out, const std::string& label)
{
    // Reset first, and assigned again only at the very end, so a refused file leaves an empty
    // grid.
    out = SGridMapData();
    if (!data || size < kGridHeaderBytes) {
        LogError("grid map: %s is shorter than its header (%u bytes)", label.c_str(), size);
        return false;
    }
    SGridMapData g;
    g.x0 = ReadI16(data);
    g.x1 = ReadI16(data + 2);
    g.y0 = ReadI16(data + 4);
    g.y1 = ReadI16(data + 6);
    g.columns = ReadI16(data + 8);
    g.rows = ReadI16(data + 10);
    g.vectors = vectors;
    // This has to precede the cell count: a negative column count cast to unsigned would become
    // enormous.
    if (const char* fault = HeaderFault(g)) {
        LogError("grid map: %s is refused: %s", label.c_str(), fault);
        return false;
    }
    // Worked out in 64 bits: 32767 x 32767 vector cells need 4,294,705,156 bytes, more than a
    // signed 32-bit integer holds.
    uint64_t cells = static_cast<uint64_t>(g.columns) * static_cast<uint64_t>(g.rows);
    uint64_t need = cells * (vectors ? 4u : 1u);
    // The subtraction can't wrap, because size was checked against the header above. A 3 x 2
    // vector grid needs 24 bytes, so size must be at least 36; bytes beyond the cells are ignored.
    if (need > size - kGridHeaderBytes) {
        LogError("grid map: %s holds %u bytes of cells where %d x %d need %llu", label.c_str(),
                 size - kGridHeaderBytes, g.columns, g.rows, static_cast<unsigned long long>(need));
        return false;
    }
    const uint8_t* cellData = data + kGridHeaderBytes;
    if (vectors) {
        g.targets.resize(static_cast<size_t>(cells) * 2);
        for (size_t i = 0; i < g.targets.size(); ++i)
            g.targets[i] = ReadI16(cellData + 2 * i);
    } else {
        g.bytes.assign(cellData, cellData + cells);
    }
    out = std::move(g);
    return true;
}

// The length comes from the cells actually stored, not from columns and rows. A 3 x 2 byte grid
// gets the length 12 + 6 = 18 and makes a file of 22 bytes, as the prefix doesn't count itself.
std::vector<uint8_t> WriteGridMap(const SGridMapData& grid)
{
    const size_t cellBytes = grid.vectors ? grid.targets.size() * 2 : grid.bytes.size();
    std::vector<uint8_t> file;
    file.reserve(4 + kGridHeaderBytes + cellBytes);
    PutU32(file, static_cast<uint32_t>(kGridHeaderBytes + cellBytes));
    for (int16_t v : {grid.x0, grid.x1, grid.y0, grid.y1, grid.columns, grid.rows})
        PutI16(file, v);
    if (grid.vectors)
        for (int16_t v : grid.targets)
            PutI16(file, v);
    else
        for (uint8_t v : grid.bytes)
            file.push_back(v);
    return file;
}

namespace {

// Largest grid the text form makes: far beyond any picture's needs.
constexpr int kMaxDescribedCells = 1 << 24;

// Reads the line's remaining numbers; false when one is not an integer in [lo, hi].
bool ReadInts(std::istringstream& in, std::vector<long>& out, long lo, long hi)
{
    out.clear();
    std::string word;
    while (in >> word) {
        // strtol reports overflow through errno but doesn't clear it on success, so an old error
        // would condemn a good number.
        errno = 0;
        char* end = nullptr;
        long v = std::strtol(word.c_str(), &end, 10);
        // A number must use up its whole word: "12x" leaves end at the x and is refused.
        if (errno != 0 || *end != '\0' || v < lo || v > hi)
            return false;
        out.push_back(v);
    }
    return true;
}

class TDescriptionParser {
public:
    explicit TDescriptionParser(SGridMapData& g) : grid(g) {}

    // One line's directive; false with `error` set.
    bool Line(const std::string& keyword, std::istringstream& rest, std::string& error);
    bool Finish(std::string& error);

private:
    bool Shape(const std::string& keyword, const std::vector<long>& v, std::string& error);
    bool Cells(const std::string& keyword, const std::vector<long>& v, std::string& error);
    void SetCell(size_t index, const std::vector<long>& v, size_t from);
    // Gives the grid its columns × rows cells, new ones 0.
    void SizeCells();

    // The caller's grid, written directly: it must outlive the parser, and after an error it keeps
    // what earlier lines set.
    SGridMapData& grid;
    bool haveKind = false, haveRect = false, haveSize = false;
};

bool TDescriptionParser::Line(const std::string& keyword, std::istringstream& rest, std::string& error)
{
    // Handled before the numbers are read, since its argument is a word.
    if (keyword == "kind") {
        std::string kind;
        rest >> kind;
        if (kind != "bytes" && kind != "points" && kind != "vectors") {
            error = "kind must be bytes, points or vectors";
            return false;
        }
        grid.vectors = kind == "vectors";
        haveKind = true;
        return true;
    }
    std::vector<long> v;
    // These are the limits of int16_t, so the narrowing casts further on lose nothing.
    if (!ReadInts(rest, v, -32768, 32767)) {
        error = "values must be integers from -32768 to 32767";
        return false;
    }
    if (keyword == "rect" || keyword == "size")
        return Shape(keyword, v, error);
    if (keyword == "fill" || keyword == "cell" || keyword == "row")
        return Cells(keyword, v, error);
    error = "unknown directive \"" + keyword + "\"";
    return false;
}

bool TDescriptionParser::Shape(const std::string& keyword, const std::vector<long>& v, std::string& error)
{
    // Cells are stored by index, so a new column count would move them: cell (1, 1) is number 4
    // with three columns but 5 with four.
    if (!grid.bytes.empty() || !grid.targets.empty()) {
        error = keyword + " must come before the cells";
        return false;
    }
    if (keyword == "rect") {
        if (v.size() != 4) {
            error = "rect takes X0 X1 Y0 Y1";
            return false;
        }
        grid.x0 = static_cast<int16_t>(v[0]);
        grid.x1 = static_cast<int16_t>(v[1]);
        grid.y0 = static_cast<int16_t>(v[2]);
        grid.y1 = static_cast<int16_t>(v[3]);
        haveRect = true;
        return true;
    }
    // The count of values is tested first, which makes v[0] and v[1] safe to read. The product is
    // at most 32767 x 32767 and fits a 32-bit long.
    if (v.size() != 2 || v[0] < 1 || v[1] < 1 || v[0] * v[1] > kMaxDescribedCells) {
        error = "size takes COLUMNS ROWS, each at least 1";
        return false;
    }
    grid.columns = static_cast<int16_t>(v[0]);
    grid.rows = static_cast<int16_t>(v[1]);
    haveSize = true;
    return true;
}

// The value starts at v[from]; the caller has already checked the index and the number of values.
void TDescriptionParser::SetCell(size_t index, const std::vector<long>& v, size_t from)
{
    if (grid.vectors) {
        grid.targets[2 * index] = static_cast<int16_t>(v[from]);
        grid.targets[2 * index + 1] = static_cast<int16_t>(v[from + 1]);
    } else {
        grid.bytes[index] = static_cast<uint8_t>(v[from]);
    }
}

// Resizing to the same count keeps the cells already set, so every cell directive may call this
// again.
void TDescriptionParser::SizeCells()
{
    const size_t count = static_cast<size_t>(grid.CellCount());
    if (grid.vectors)
        grid.targets.resize(count * 2, 0);
    else
        grid.bytes.resize(count, 0);
}

bool TDescriptionParser::Cells(const std::string& keyword, const std::vector<long>& v, std::string& error)
{
    if (!haveKind || !haveRect || !haveSize) {
        error = "kind, rect and size must come before the cells";
        return false;
    }
    SizeCells();
    const size_t count = static_cast<size_t>(grid.CellCount());
    size_t width = grid.vectors ? 2 : 1;
    // Where the cell values begin: fill has nothing before them, cell has a column and a row, row
    // has its row number.
    size_t firstValue = keyword == "fill" ? 0 : keyword == "cell" ? 2 : 1;
    for (size_t i = firstValue; !grid.vectors && i < v.size(); ++i)
        if (v[i] < 0 || v[i] > 255) {
            error = "cell values of a byte grid run from 0 to 255";
            return false;
        }
    if (keyword == "fill") {
        if (v.size() != width) {
            error = grid.vectors ? "fill takes CX CY" : "fill takes V";
            return false;
        }
        // Overwrites cells set by earlier lines, so exceptions to a fill must follow it.
        for (size_t i = 0; i < count; ++i)
            SetCell(i, v, 0);
        return true;
    }
    if (keyword == "cell") {
        if (v.size() != 2 + width || v[0] < 0 || v[0] >= grid.columns || v[1] < 0 || v[1] >= grid.rows) {
            error = "cell takes a column and a row inside the grid and its value";
            return false;
        }
        // With three columns, "cell 2 1 7" puts 7 at index 3 * 1 + 2 = 5.
        SetCell(static_cast<size_t>(grid.columns * v[1] + v[0]), v, 2);
        return true;
    }
    if (grid.vectors || v.size() != static_cast<size_t>(grid.columns) + 1 || v[0] < 0 || v[0] >= grid.rows) {
        error = "row takes a row inside the grid and one byte per column";
        return false;
    }
    // v[0] is the row number, so column c takes its value from v[c + 1].
    for (int c = 0; c < grid.columns; ++c)
        grid.bytes[static_cast<size_t>(grid.columns * v[0] + c)] = static_cast<uint8_t>(v[static_cast<size_t>(c) + 1]);
    return true;
}

bool TDescriptionParser::Finish(std::string& error)
{
    if (!haveKind || !haveRect || !haveSize) {
        error = "kind, rect and size are required";
        return false;
    }
    // A zero extent in rect is caught here, not when its line is read.
    if (const char* fault = HeaderFault(grid)) {
        error = std::string("the grid is unusable: ") + fault;
        return false;
    }
    // A description without cell directives is valid and gives a grid of zeros.
    SizeCells();
    return true;
}

} // namespace

bool ParseGridDescription(const std::string& text, SGridMapData& out, std::string& error)
{
    out = SGridMapData();
    TDescriptionParser parser(out);
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // Without a '#', find returns npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string keyword;
        // Blank and comment-only lines are skipped but already counted, so reported line numbers
        // match the text.
        if (!(words >> keyword))
            continue;
        if (!parser.Line(keyword, words, error)) {
            error = "line " + std::to_string(number) + ": " + error;
            return false;
        }
    }
    return parser.Finish(error);
}
