#pragma once

#include <cstdint>
#include <optional>

namespace pictavo {

// The older preset look of a text, stored as its integer code; current documents hold the same
// look in the font, box and outline fields.
enum class TextStyle : std::int64_t {
    standard = 0,
    rounded,
    outlined,
    mono,
    box,
    monoBox,
    roundedBox,
};

namespace TextStyleInfo {
constexpr std::int64_t rawValue(TextStyle s) {
    return static_cast<std::int64_t>(s);
}
constexpr std::optional<TextStyle> fromRaw(std::int64_t code) {
    if (code < 0 || code > 6)
        return std::nullopt;
    return static_cast<TextStyle>(code);
}
constexpr bool hasBox(TextStyle s) {
    return s == TextStyle::box || s == TextStyle::monoBox || s == TextStyle::roundedBox;
}
constexpr bool boxRounded(TextStyle s) {
    return s == TextStyle::roundedBox;
}
constexpr bool outlined(TextStyle s) {
    return s == TextStyle::outlined;
}
} // namespace TextStyleInfo

} // namespace pictavo
