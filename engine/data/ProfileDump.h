#pragma once
#include <string>
#include <vector>

class TProfileSection;

// A readable text of one profile section, for people and tests: a line
// "[name]", then every int, float and string as "key = value" and every block
// as "key: N bytes", followed, for an element image, by the element printed
// as XML (indented by two spaces). The one-byte block "0" is the deleted mark
// of a view; a block that is no sound image says so.
std::string DumpProfileSection(const TProfileSection& section);

// The player names of the list "users" (";ann;bob;"), in order.
std::vector<std::string> SplitUserList(const std::string& users);
