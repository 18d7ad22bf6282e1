#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The "diary" block (DIARY): the "name" of every child "PAGE", in order,
// appended to pages. False, with nothing appended, when the block is not an
// element image (a damaged or truncated block, the one-byte mark).
bool ReadDiaryBlock(const uint8_t* data, uint32_t size, std::vector<std::string>& pages);
