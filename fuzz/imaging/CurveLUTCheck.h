#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pictavo::fuzz {

// Reads control points (raw doubles: NaN, infinities, duplicate x and short or long entries
// included) and a table size from the bytes, builds the curve table and returns what is wrong
// with it: empty when every entry is finite, the table has the asked size, inner entries lie in
// 0 … 1 and the ends hold the end points' y.
std::string checkCurveLUT(const std::uint8_t *data, std::size_t size);

} // namespace pictavo::fuzz
