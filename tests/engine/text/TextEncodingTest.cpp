#include <gtest/gtest.h>

#include "engine/text/TextEncoding.h"

TEST(TextEncoding, Utf8BecomesUtf16Units)
{
    struct SCase {
        std::string utf8;
        std::u16string wide;
    } cases[] = {
        {"", u""},
        {"Abc", u"Abc"},
        {"\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},                // above U+FFFF: a surrogate pair
        {"a\xFFz", u"a\uFFFDz"},                            // a byte that never starts a sequence
        {"\xC3", u"\uFFFD"},                                 // cut short at the end
        {"\xE2\x82" "A", u"\uFFFD\uFFFDA"},                  // cut short before a letter
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                       // overlong slash
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},             // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},   // above U+10FFFF
    };
    for (const SCase& c : cases)
        EXPECT_EQ(Utf8ToWide(c.utf8), c.wide) << c.utf8;
}

TEST(TextEncoding, Utf16RoundTripsAndLoneSurrogatesAreReplaced)
{
    std::string text = "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80";
    EXPECT_EQ(WideToUtf8(Utf8ToWide(text)), text);
    EXPECT_EQ(WideToUtf8(u"a\xD800" "b"), "a\xEF\xBF\xBD" "b");
}
