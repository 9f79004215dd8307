#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace pictavo::term::kittypng {

// The pixel size from the PNG header, without range check; absent when the data is not a PNG.
std::optional<std::pair<std::int64_t, std::int64_t>> pixelSize(std::span<const std::uint8_t> png);

// Whether the PNG header gives a size of 1...10000 pixels a side.
bool hasValidDimensions(std::span<const std::uint8_t> png);

struct Rgba {
    std::vector<std::uint8_t> bytes;
    std::int64_t width = 0;
    std::int64_t height = 0;
};

// Decodes to 8-bit RGBA with premultiplied alpha; absent when the data does not decode or a
// side lies outside 1...10000 pixels.
std::optional<Rgba> decode(std::span<const std::uint8_t> png);

// Multiplies each pixel's colour by its alpha, in place.
void premultiply(std::span<std::uint8_t> rgba);

} // namespace pictavo::term::kittypng
