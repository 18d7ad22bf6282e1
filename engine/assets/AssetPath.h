#pragma once
#include <string>

// The path of a data file as the file system wants it: every backslash becomes
// '/', repeated separators collapse into one, and when the file does not exist
// under that spelling but exists under another case of its letters (the data
// was written on a system that ignores case), the existing spelling is
// returned. A path that exists in no spelling comes back normalised only.
std::string ResolveAssetPath(const std::string& path);

// Every '/' turned into a backslash, as archive index keys are written.
std::string ToIndexKey(const std::string& name);
