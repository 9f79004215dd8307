#pragma once

#include "terminal/parser/ParserHandler.h"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace pictavo::term {

class Terminal;

// A Sixel image (DCS ... q data ST): collects the string and, when it ends, decodes it to 8-bit
// RGBA and hands the pixels to the terminal's delegate as an image at the cursor. An image wider
// or taller than `maxSide` pixels, or larger than `maxBytes`, is dropped without being painted.
class SixelDcsHandler final : public DcsHandler {
public:
    static constexpr std::int64_t maxSide = 10000;
    static constexpr std::int64_t maxBytes = 419430400;

    explicit SixelDcsHandler(Terminal &terminal) : terminal_(terminal) {}

    void hook(ByteSpan collect, std::span<const std::int64_t> parameters,
              std::uint8_t flag) override;
    void put(ByteSpan data) override;
    void unhook() override;

    // The decoded image; absent when it exceeds the bounds.
    struct Image {
        std::vector<std::uint8_t> pixels;
        std::int64_t width = 0;
        std::int64_t height = 0;
    };
    // `ansiColors`: the live palette as 0xRRGGBBAA, for registers used without a definition. A
    // picture wider than `widthBound` pixels comes out that wide, its height in proportion, and
    // is never held at its full size.
    static std::optional<Image> decode(ByteSpan data, const std::vector<std::uint32_t> &ansiColors,
                                       std::optional<std::int64_t> widthBound = std::nullopt);
    // Hue 0 is blue, 120 red, 240 green; lightness and saturation in percent. 0xRRGGBB.
    static std::uint32_t hlsToRgb(std::int64_t hue, std::int64_t lum, std::int64_t sat);

private:
    Terminal &terminal_;
    std::vector<std::uint8_t> data_;
    bool overflow_ = false;
};

} // namespace pictavo::term
