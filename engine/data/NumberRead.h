#pragma once
// The readers of every number a description holds: a puzzle's, a view's, an
// entity's, an animator's or a sheet's. Each number is held within the range
// its kind of value can live with, whatever the file says; what is changed is
// said in one line on standard error naming the reader, the attribute and the
// value used.
#include <string>

class TXmlNode;

// The range a kind of number from a description is held in. A call may narrow it.
struct SNumberRange {
    double least;
    double most;
};
// Counts of pieces, slots, pairs, steps and cells, and indices.
inline constexpr SNumberRange kCountRange{0, 1000};
// Random turns and repeats: bounds of the loops a build runs.
inline constexpr SNumberRange kTurnsRange{0, 10000};
// Times and fades, in seconds.
inline constexpr SNumberRange kTimeRange{0, 3600};
// Speeds, either way (pixels, degrees or values per second).
inline constexpr SNumberRange kSpeedRange{-10000, 10000};
// Sizes: radii, lengths, amplitudes, glow levels, scales.
inline constexpr SNumberRange kSizeRange{0, 10000};
// Coordinates and offsets in pixels, angles, draw orders, and values a dial or
// a wave takes: far beyond any view, yet sums and differences of them fit an int.
inline constexpr SNumberRange kCoordinateRange{-100000, 100000};
// A colour channel or an alpha byte.
inline constexpr SNumberRange kByteRange{0, 255};
// A share of a whole.
inline constexpr SNumberRange kUnitRange{0, 1};

// The number of a description's text, read by atof's rules (absent or
// malformed text reads 0), held within the range. A value that is no finite
// number is refused for 0 (held in the range); a value outside goes to the
// nearer end. A text that is not empty yet holds no number, or holds more than
// a number (spaces aside: "12px", "1,5"), is read all the same, as atof reads
// it. In each of these cases one line on standard error says "<reader>
// <name>:", the attribute, the text and the value used: once in the run of the
// program for the reader, name, attribute and text, however often they are read.
double ReadNumber(const char* reader, const std::string& name, const std::string& attribute, const std::string& text,
                  SNumberRange range);
// The same, truncated toward zero: a count, an index, a whole coordinate.
int ReadWhole(const char* reader, const std::string& name, const std::string& attribute, const std::string& text,
              SNumberRange range);
// A number above zero, held within the range: absent text gives the fallback
// quietly, any other text that is no such number gives it with the line.
double ReadPositive(const char* reader, const std::string& name, const std::string& attribute,
                    const std::string& text, SNumberRange range, double fallback);

// The readers for an attribute of an element: the attribute is named with the
// element's id when it has one other than the name.
double ReadNumber(const char* reader, const std::string& name, const TXmlNode& element, const char* attribute,
                  SNumberRange range);
int ReadWhole(const char* reader, const std::string& name, const TXmlNode& element, const char* attribute,
              SNumberRange range);
// Absent attributes give the fallback quietly, present ones are read as ReadNumber does.
double ReadNumberOr(const char* reader, const std::string& name, const TXmlNode& element, const char* attribute,
                    SNumberRange range, double fallback);

// The name of an element's attribute or an entity's value in a line: with the id when there is one.
std::string NamedAttribute(const std::string& id, const std::string& attribute);
