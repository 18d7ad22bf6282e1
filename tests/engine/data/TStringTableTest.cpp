/*
 * Checks a table that maps keys to texts, its loading from a spreadsheet saved as XML, and the
 * global lookup that reads whichever table was set last. Small helpers build a workbook from rows
 * and write it where the loader looks, so a test states only its cells. A text starting with '#'
 * is an alias, and Get follows it to the key named after the sign. Lookups that lead nowhere give
 * an empty text, not an error.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/data/TStringTable.h"
#include "tests/support/TestSupport.h"

namespace {

std::string Row(const std::string& cells) { return "<Row>" + cells + "</Row>\n"; }
std::string Cell(const std::string& text) { return "<Cell><Data ss:Type=\"String\">" + text + "</Data></Cell>"; }

// A workbook as an office program saves it, around the given rows.
std::string Workbook(const std::string& rows)
{
    return "<?xml version=\"1.0\"?>\n"
           "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
           "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
           "<Styles><Style ss:ID=\"Default\"/></Styles>\n"
           "<Worksheet ss:Name=\"Texts\"><Table>\n" +
           rows + "</Table></Worksheet>\n</Workbook>\n";
}

TStringTable LoadFrom(const TSandbox& sandbox, const std::string& rows)
{
    sandbox.Dir().Write("assets/strings.xml", Workbook(rows));
    TStringTable table;
    LoadStringTable(table);
    return table;
}

} // namespace

TEST(TStringTable, RowsGiveKeyFromFirstCellAndTextFromLastDataCell)
{
    TSandbox sandbox;
    // The first entry for a key wins: "a" keeps "x" although a later row says "y". For the same
    // reason the row for "id1" cannot replace "value1", which the loader puts in ahead of the
    // rows. The empty cell after "last" has no data and is passed over.
    TStringTable table = LoadFrom(sandbox, Row(Cell("a") + Cell("x")) + Row(Cell("a") + Cell("y")) +
                                               Row(Cell("b") + Cell("mid") + Cell("c")) +
                                               Row(Cell("d") + Cell("last") + "<Cell/>") + Row(Cell("single")) +
                                               Row("<Cell/>" + Cell("no key")) + Row(Cell("id1") + Cell("other")) +
                                               Row(Cell("caf\xC3\xA9") + Cell("\xE2\x9C\x93")));
    struct TCase {
        const char* key;
        const char* text;
    } cases[] = {{"a", "x"},       {"b", "c"},       {"d", "last"}, {"single", ""},
                 {"", "no key"},   {"id1", "value1"}, {"missing", ""}, {"caf\xC3\xA9", "\xE2\x9C\x93"}};
    for (const TCase& c : cases)
        EXPECT_EQ(table.Get(c.key), c.text) << c.key;
}

TEST(TStringTable, AliasesResolveAndCyclesGiveEmptyText)
{
    TSandbox sandbox;
    TStringTable table = LoadFrom(sandbox, Row(Cell("a") + Cell("#b")) + Row(Cell("b") + Cell("hello")) +
                                               Row(Cell("lost") + Cell("#c")) + Row(Cell("self") + Cell("#self")) +
                                               Row(Cell("p") + Cell("#q")) + Row(Cell("q") + Cell("#p")) +
                                               Row(Cell("") + Cell("empty key")) + Row(Cell("hash") + Cell("#")));
    EXPECT_EQ(table.Get("a"), "hello");
    EXPECT_EQ(table.Get("lost"), "");
    EXPECT_EQ(table.Get("self"), "");
    // "p" and "q" name each other, so following them has to be cut off instead of running forever.
    EXPECT_EQ(table.Get("p"), "");
    // A lone "#" is an alias for the empty key, which has a text here.
    EXPECT_EQ(table.Get("hash"), "empty key");
}

TEST(TStringTable, LongAliasChainWithinTheBoundResolves)
{
    TStringTable table;
    // The chain needs exactly as many hops as the bound allows: with a bound of 3 it would be k0,
    // k1, k2, k3, and k3 holds the text. Stopping one hop earlier would give an empty result.
    for (int i = 0; i < TStringTable::kMaxAliasHops; ++i)
        table.Insert("k" + std::to_string(i), "#k" + std::to_string(i + 1));
    table.Insert("k" + std::to_string(TStringTable::kMaxAliasHops), "end");
    EXPECT_EQ(table.Get("k0"), "end");
}

TEST(TStringTable, MissingOrBrokenFileLeavesTheFirstEntryOnly)
{
    TSandbox sandbox;
    TStringTable missing;
    LoadStringTable(missing);
    EXPECT_EQ(missing.Count(), 1u);
    EXPECT_EQ(missing.Get("id1"), "value1");

    // The tags are never closed, so the document does not parse and only the built-in entry
    // remains.
    sandbox.Dir().Write("assets/strings.xml", "<Workbook><Worksheet><Table><Row><Cell>");
    TStringTable broken;
    LoadStringTable(broken);
    EXPECT_EQ(broken.Count(), 1u);
}

TEST(TStringTable, GetStringReadsTheGameTable)
{
    // With no table set the lookup gives an empty text, so this check depends on earlier tests
    // leaving none behind.
    EXPECT_EQ(GetString("id1"), "");
    TStringTable table;
    table.Insert("title", "Quillmoor");
    SetStringTable(&table);
    EXPECT_EQ(GetString("title"), "Quillmoor");
    // The table is a local variable, so it is detached before it is destroyed and later lookups do
    // not reach it.
    SetStringTable(nullptr);
}
