#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pictavo::fuzz {

// One fuzz input for PVColor::parse: the bytes are parsed as text, and re-read as a list of
// tagged values (one tag byte, then eight bytes of a double). Each answer is checked against
// an independent description of what may be accepted. Returns an empty string when every
// check holds, else what failed.
std::string checkPVColorParse(const std::uint8_t *data, std::size_t size);

} // namespace pictavo::fuzz
