#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pictavo::term {

// A decoded graphics-protocol image: PNG file bytes whose size has been read from the header
// (the pixels are decoded when shown), or 8-bit RGBA pixels with premultiplied alpha, row by row
// without padding.
struct KittyGraphicsPayload {
    enum class Kind : std::uint8_t { png, rgba };

    Kind kind = Kind::rgba;
    std::vector<std::uint8_t> bytes;
    std::int64_t width = 0;
    std::int64_t height = 0;

    // What the image costs once shown: its pixels, also for PNG data, whose encoded length says
    // nothing of the memory its decoding takes.
    std::int64_t byteSize() const { return width * height * 4; }
};

// Bounds on what a program may make the terminal decode.
namespace kittylimits {
// Decoded payload, decompressed data, file and shared-memory sizes.
inline constexpr std::size_t dataLimit = 419430400;
// Each side of an image, in pixels.
inline constexpr std::int64_t pixelLimit = 10000;
// A chunked transmission's base64 text: beyond it the data could not decode within the limit.
inline constexpr std::size_t pendingLimit = 4 * ((dataLimit + 2) / 3);
} // namespace kittylimits

} // namespace pictavo::term
