#pragma once

#include <cstdint>
#include <optional>

namespace pictavo {

// What the canvas draws behind the screenshot card, stored as its integer code.
enum class BGKind : std::int64_t {
    none = 0,       // nothing of its own (a checkerboard on screen where the card lets it through)
    gradient,       // mesh gradient: the custom mesh, else an entry of the mesh gradient list
    solid,          // the background colour
    wallpaper,      // a background image with blur and brightness, filling the canvas
    blurred,        // drawn exactly like wallpaper
    transparent,    // a checkerboard on screen, nothing in exports
    linearGradient, // custom stops when there are at least two, else an entry of the list
};

namespace BGKindInfo {
constexpr std::int64_t rawValue(BGKind k) {
    return static_cast<std::int64_t>(k);
}
// Codes 0...6 give their kind; anything else none.
std::optional<BGKind> fromRaw(std::int64_t code);
} // namespace BGKindInfo

} // namespace pictavo
