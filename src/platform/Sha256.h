#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace pictavo::Sha256 {

// The SHA-256 digest of `bytes`.
std::array<std::uint8_t, 32> digest(std::string_view bytes);

} // namespace pictavo::Sha256
