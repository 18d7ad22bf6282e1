#pragma once
#include <cstdint>
#include <string>

#include "tests/support/TestSupport.h"

// A small game data folder of loose files under <sandbox>/src/assets: a
// description, a dynamic object, three 60-byte pictures, a logo picture and
// the overlay list; Pack() builds the archives into <sandbox>/packed/assets
// with 100-byte volumes, so each picture lands in a volume of its own.
struct TPackedDataFixture {
    TSandbox sandbox;
    std::string src = (sandbox.Dir().Path() / "src").string();
    std::string packed = (sandbox.Dir().Path() / "packed").string();

    TPackedDataFixture();
    // A PNG header of the given size padded with the fill byte to `length` bytes.
    static std::string Png(uint32_t w, uint32_t h, char fill, size_t length = 60);
    std::string Loose(const std::string& relative) const;
    void Pack() const;
};
