/*
 * Pins the edge cases of text replacement, number parsing, truncation to integers and formatting.
 * The number test runs under a decimal-comma locale held by a scope object, which puts the saved
 * locale back on destruction, so that parsing and formatting are shown to ignore LC_NUMERIC.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

#include "engine/util/StringUtil.h"
#include "engine/util/TMath.h"

namespace {
// Switches the numeric locale to a decimal-comma one for the scope, and back.
class TCommaLocale {
public:
    TCommaLocale()
    {
        const char* old = std::setlocale(LC_NUMERIC, nullptr);
        // Copied at once, because a later setlocale call may overwrite the string that the pointer
        // refers to.
        saved = old ? old : "C";
        // A name may be accepted without giving a comma, so the decimal point is checked too; if
        // none fits, the old locale returns and Active() is false.
        for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "fr_FR"})
            if (std::setlocale(LC_NUMERIC, name) && std::localeconv()->decimal_point[0] == ',')
                return;
        std::setlocale(LC_NUMERIC, saved.c_str());
    }
    ~TCommaLocale() { std::setlocale(LC_NUMERIC, saved.c_str()); }
    bool Active() const { return std::localeconv()->decimal_point[0] == ','; }

private:
    std::string saved;
};
} // namespace

// The search has to resume after the inserted text; rescanning it would find X again in "XX" and
// never end.
TEST(StringUtil, ReplaceAllStopsWhenReplacementContainsSearch)
{
    std::string a = "aXbXc";
    ReplaceAll(a, "X", "-");
    EXPECT_EQ(a, "a-b-c");
    std::string b = "aXbX";
    ReplaceAll(b, "X", "XX");
    EXPECT_EQ(b, "aXXbX");
}

TEST(StringUtil, NumbersReadLikeAtofInTheCLocale)
{
    struct Case {
        const char* text;
        double value;
        int truncated;
    } cases[] = {
        {"0.5", 0.5, 0}, {"-2.75", -2.75, -2}, {"  12abc", 12, 12}, {"", 0, 0}, {"abc", 0, 0}, {"1e3", 1000, 1000},
        // Out of range saturates.
        {"1e30", 1e30, 2147483647}, {"-1e30", -1e30, -2147483647 - 1},
    };
    // A user locale with a decimal comma must not change how "0.5" reads. The
    // test set-up installs one (Debian "locales-all"); without it the test
    // would prove nothing, so it fails.
    TCommaLocale comma;
    ASSERT_TRUE(comma.Active()) << "no decimal-comma locale is installed (Debian package locales-all)";
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(ParseDouble(c.text), c.value) << c.text;
        EXPECT_EQ(StringToInt(c.text), c.truncated) << c.text;
    }
    EXPECT_EQ(Format("%.2f", 0.5), "0.50");
}

TEST(TMath, TruncationSaturatesAndTakesNanAsZero)
{
    const double nan = std::nan("");
    // Fractions are cut toward zero, where rounding down would give -3.
    EXPECT_EQ(TruncToInt(-2.9), -2);
    EXPECT_EQ(TruncToInt(3e9), 2147483647);
    EXPECT_EQ(TruncToInt(nan), 0);
    EXPECT_EQ(TruncToInt16(-2.9), -2);
    EXPECT_EQ(TruncToInt16(40000), 32767);
    EXPECT_EQ(TruncToInt16(-1e30), -32768);
    EXPECT_EQ(TruncToInt16(nan), 0);
}

TEST(StringUtil, FormatStringKeepsOutWhenTooLong)
{
    std::string out = "old";
    EXPECT_EQ(FormatString(out, "%s-%i", "a", 5), "a-5");
    EXPECT_EQ(out, "a-5");
    // A result of 1023 characters is still stored; one of 1024 leaves out at its former value.
    std::string big(1023, 'x');
    EXPECT_EQ(FormatString(out, "%s", big.c_str()), big);
    std::string tooBig(1024, 'y');
    out = "kept";
    FormatString(out, "%s", tooBig.c_str());
    EXPECT_EQ(out, "kept");
    EXPECT_EQ(FindSubstring("abc", ""), 0);
    EXPECT_EQ(FindSubstring("abc", "c"), 2);
    EXPECT_EQ(FindSubstring("abc", "d"), -1);
    EXPECT_EQ(StringFromCString(nullptr), "");
}
