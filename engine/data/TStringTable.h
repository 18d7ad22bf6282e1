#pragma once
#include <map>
#include <string>

// The localised texts of the game by key, read once at start-up from the
// spreadsheet "assets\strings.xml". A text "#other" stands for the text of the
// key "other". Filled and read on the main thread only.
class TStringTable {
public:
    // Aliases followed before a lookup gives up: a chain this long is a cycle.
    static constexpr int kMaxAliasHops = 64;

    // Inserts unless the key is present: the first definition wins.
    bool Insert(const std::string& key, const std::string& text);
    // The text of the key with aliases followed; "" when a key on the way is
    // missing or the aliases go round in a cycle.
    std::string Get(const std::string& key) const;
    // The stored text, aliases not followed; null when missing.
    const std::string* Find(const std::string& key) const;
    size_t Count() const { return entries.size(); }

private:
    std::map<std::string, std::string> entries;
};

// Fills the table: the entry "id1" -> "value1" first, then every Row of every
// Table of every Worksheet of every Workbook of the file (key = the first Cell's
// Data, text = the last Cell's Data). A missing or broken file leaves "id1" only.
void LoadStringTable(TStringTable& table, const std::string& path = "assets\\strings.xml");

// The table of the running game (owned by the engine's start-up), or null.
TStringTable* StringTable();
void SetStringTable(TStringTable* table);
// The text of a key in the game's table; "" when missing or without a table.
std::string GetString(const std::string& key);
