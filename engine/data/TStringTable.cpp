/*
 * Loads a spreadsheet's rows into a key-to-text map and answers lookups from it. LoadStringTable
 * descends to the Row elements, and ReadRow turns each one into a single Insert. Get resolves
 * aliases at lookup time, so a row may refer to a key defined further down. The free GetString
 * uses the table last given to SetStringTable.
 */
#include "engine/data/TStringTable.h"

#include <filesystem>
#include <system_error>

#include "engine/data/XmlNode.h"
#include "engine/data/XmlSource.h"
#include "engine/util/Log.h"

namespace {

TStringTable* gStringTable = nullptr;

// Each level of the spreadsheet: the children of node named name.
template <class F>
void ForEachChild(XmlNode& node, const char* name, F&& visit)
{
    XmlNode* child = nullptr;
    while (node.NextChild(&child))
        if (child->GetName() == name)
            visit(*child);
}

void ReadRow(TStringTable& table, XmlNode& row)
{
    std::string key;
    std::string text;
    // Cleared only after the whole first Cell is visited, so a first Cell without Data leaves the
    // key empty. Later Cells overwrite the text: a, b, c stores a -> c.
    bool first = true;
    ForEachChild(row, "Cell", [&](XmlNode& cell) {
        ForEachChild(cell, "Data", [&](XmlNode& data) { (first ? key : text) = data.GetText(); });
        first = false;
    });
    table.Insert(key, text);
}

} // namespace

bool TStringTable::Insert(const std::string& key, const std::string& text)
{
    return entries.emplace(key, text).second;
}

const std::string* TStringTable::Find(const std::string& key) const
{
    auto it = entries.find(key);
    return it == entries.end() ? nullptr : &it->second;
}

std::string TStringTable::Get(const std::string& key) const
{
    const std::string* text = Find(key);
    // An alias chain is followed a bounded number of times, so a cycle in the data gives "".
    for (int hop = 0; text && hop <= kMaxAliasHops; ++hop) {
        if (text->empty() || (*text)[0] != '#')
            return *text;
        // With a -> "#b" and b -> "Hi", Get("a") looks up "b" here and returns "Hi" on the next
        // pass.
        text = Find(text->substr(1));
    }
    return std::string();
}

void LoadStringTable(TStringTable& table, const std::string& path)
{
    table.Insert("id1", "value1");
    XmlNode document;
    const std::string file = NativeFilePath(path);
    if (!document.LoadFile(file)) {
        // A damaged file has said why already; a missing one says so here.
        std::error_code ec;
        if (!std::filesystem::exists(file, ec))
            LogError("strings: string table not found: %s", file.c_str());
        return;
    }
    ForEachChild(document, "Workbook", [&](XmlNode& workbook) {
        ForEachChild(workbook, "Worksheet", [&](XmlNode& sheet) {
            ForEachChild(sheet, "Table", [&](XmlNode& tableNode) {
                ForEachChild(tableNode, "Row", [&](XmlNode& row) { ReadRow(table, row); });
            });
        });
    });
}

TStringTable* StringTable() { return gStringTable; }

// Only the pointer is kept: the table must outlive its use here, or be replaced by null first.
void SetStringTable(TStringTable* table) { gStringTable = table; }

std::string GetString(const std::string& key) { return gStringTable ? gStringTable->Get(key) : std::string(); }
