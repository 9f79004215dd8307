#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace pictavo {

// The window or device frame drawn around the screenshot card, stored as its integer code.
enum class FrameStyle : std::int64_t {
    none = 0,
    macWindow,
    winWindow,
    macbook,
    imac,
    iphone,
    android,
    ipad,
};

namespace FrameStyleInfo {
inline constexpr std::size_t count = 8;

constexpr std::int64_t rawValue(FrameStyle f) {
    return static_cast<std::int64_t>(f);
}
// Codes 0...7 give their frame; anything else none.
std::optional<FrameStyle> fromRaw(std::int64_t code);
// Every frame in code order.
const std::array<FrameStyle, count> &allCases();
// The label of the frame chooser: the Japanese source text for "none", product names otherwise.
QString title(FrameStyle f);
} // namespace FrameStyleInfo

} // namespace pictavo
