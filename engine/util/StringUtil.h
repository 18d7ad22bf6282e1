#pragma once
#include <string>

// Numbers in descriptions and scripts are read with atof's rules in the C
// locale, whatever the user's locale: absent or malformed text gives 0.
double ParseDouble(const char* s);
double ParseDouble(const std::string& s);
// The same, also giving how many bytes of s the number takes (leading spaces
// included): 0 when s starts with no number.
double ParseDouble(const std::string& s, size_t& used);
// atof truncated toward zero.
int StringToInt(const std::string& s);
float StringToFloat(const std::string& s);

// Appends the decimal text of n and yields s.
std::string& AppendInt(std::string& s, int n);
std::string IntToString(int n);
std::string CharToString(char c);
// The C string, or "" for null.
std::string StringFromCString(const char* p);
// Position of the first occurrence of needle (0 for an empty needle), or -1.
int FindSubstring(const std::string& s, const std::string& needle);
// printf into a 1024-byte buffer: assigns out and returns a copy when the text
// fits in 1023 characters; otherwise out stays unchanged and "" is returned.
std::string FormatString(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// A formatted string in the C locale, with no length limit.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Replaces the first occurrence repeatedly (searching again from the start)
// until none is left; when the replacement contains the search text only the
// first occurrence is replaced, so the loop cannot run forever.
void ReplaceAll(std::string& target, const std::string& search, const std::string& replacement);

// Lower-case copy of an ASCII string.
std::string ToLowerAscii(std::string s);
