#pragma once
#include <string>
#include <string_view>

// Glyph codes of the bitmap fonts are UTF-16 code units, while every string of
// the engine is UTF-8: these two functions are the only crossing between them.

// Each byte that does not start or continue a well-formed sequence (overlong
// forms, encoded surrogates and values above U+10FFFF included) becomes U+FFFD;
// code points above U+FFFF become surrogate pairs.
std::u16string Utf8ToWide(std::string_view text);
// The reverse; an unpaired surrogate becomes U+FFFD.
std::string WideToUtf8(std::u16string_view text);
