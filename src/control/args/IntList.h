#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace pictavo {

// Reads a list-of-indices argument ("indices" and the like). Accepts an array of integers, an
// array of numbers (each truncated toward zero; true and false count as 1 and 0), an array mixing
// numbers and decimal-integer strings, or a string such as "[1, 2,3]" or "1,,2". Anything else,
// any entry that does not read, and any number beyond ±1e9 give none. An absent value (null
// pointer) gives none; an empty array an empty list.
std::optional<std::vector<std::int64_t>> intList(const nlohmann::json *value);

} // namespace pictavo
