#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pictavo::term {

// Standard base64 ("+/" alphabet, "=" padding, no line breaks).
std::string base64Encode(std::span<const std::uint8_t> bytes);

// Strict decoding: only the standard alphabet, a length that is a multiple of 4, padding only at
// the end of the last group. Whitespace or any other byte makes it fail. The empty text decodes
// to no bytes.
std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text);

} // namespace pictavo::term
