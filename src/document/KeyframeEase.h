#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace pictavo {

// Easing of the keyframe segment that begins at a keyframe; stored as its integer.
enum class KeyframeEase : std::int64_t { linear = 0, easeIn, easeOut, easeInOut };

namespace KeyframeEaseInfo {
constexpr std::int64_t rawValue(KeyframeEase e) {
    return static_cast<std::int64_t>(e);
}
constexpr std::optional<KeyframeEase> fromRaw(std::int64_t code) {
    if (code < 0 || code > 3)
        return std::nullopt;
    return static_cast<KeyframeEase>(code);
}
inline constexpr std::array<KeyframeEase, 4> allCases{
    KeyframeEase::linear, KeyframeEase::easeIn, KeyframeEase::easeOut, KeyframeEase::easeInOut};
} // namespace KeyframeEaseInfo

} // namespace pictavo
