#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pictavo::term {

// A terminal colour with 16-bit components; an 8-bit step v is stored as v × 257. A value type:
// the palettes are arrays of these.
struct Color {
    std::uint16_t red = 0;
    std::uint16_t green = 0;
    std::uint16_t blue = 0;

    constexpr Color() = default;
    constexpr Color(std::uint16_t r, std::uint16_t g, std::uint16_t b)
        : red(r), green(g), blue(b) {}
    // From 8-bit steps.
    static constexpr Color fromBytes(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        return Color(std::uint16_t(r * 257), std::uint16_t(g * 257), std::uint16_t(b * 257));
    }

    static const Color &defaultForeground();
    static const Color &defaultBackground();
    // The sixteen default ANSI colours.
    static const std::vector<Color> &terminalAppColors();

    // The initial colours, then the 6×6×6 cube and the 24-step grey ramp.
    static std::vector<Color> generateXtermPalette(const std::vector<Color> &initialColors);
    // Colours 16-255 blended in CIE L*a*b* between the first eight initial colours, with the
    // background and foreground at the dark and light corners (swapped for a light theme unless
    // `harmonious`). Fewer than eight initial colours give the xterm palette.
    static std::vector<Color> generateBase16LabPalette(const std::vector<Color> &initialColors,
                                                       std::optional<Color> backgroundColor,
                                                       std::optional<Color> foregroundColor,
                                                       bool harmonious);

    // An X colour string: "#rgb", "#rrggbb", "#rrrgggbbb", "#rrrrggggbbbb" or
    // "rgb:r/g/b" with 1-4 hexadecimal digits per component.
    static std::optional<Color> parseColor(std::span<const std::uint8_t> spec);
    static std::optional<Color> parseColor(std::string_view spec);
    // "rgb:rrrr/gggg/bbbb" in lower-case hexadecimal.
    std::string formatAsXcolor() const;

    constexpr bool operator==(const Color &) const = default;
};

} // namespace pictavo::term
