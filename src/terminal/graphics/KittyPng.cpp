/*
 * Wraps libpng's simplified reading interface. Size queries stop after the header and release the
 * image at once, while decode goes on to the pixels, which it allocates only after the range
 * check. After each successful begin the image must be released, either by png_image_free or by a
 * completed read.
 */
#include "terminal/graphics/KittyPng.h"

#include "platform/LargeBuffer.h"

#include "terminal/graphics/KittyGraphicsPayload.h"

#include <cstring>
#include <png.h>

namespace pictavo::term::kittypng {

namespace {

// Reads the header into `image`; the caller frees it.
bool begin(png_image &image, std::span<const std::uint8_t> png) {
    // libpng expects a cleared structure with the version filled in before reading begins.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // The length test comes first because the signature comparison reads eight bytes.
    if (png.size() < 8 || png_sig_cmp(png.data(), 0, 8) != 0)
        return false;
    return png_image_begin_read_from_memory(&image, png.data(), png.size()) != 0;
}

bool inRange(std::int64_t side) {
    return side >= 1 && side <= kittylimits::pixelLimit;
}

} // namespace

std::optional<std::pair<std::int64_t, std::int64_t>> pixelSize(std::span<const std::uint8_t> png) {
    png_image image;
    if (!begin(image, png))
        return std::nullopt;
    std::pair<std::int64_t, std::int64_t> size{image.width, image.height};
    png_image_free(&image);
    return size;
}

bool hasValidDimensions(std::span<const std::uint8_t> png) {
    const auto size = pixelSize(png);
    return size && inRange(size->first) && inRange(size->second);
}

std::optional<Rgba> decode(std::span<const std::uint8_t> png) {
    png_image image;
    if (!begin(image, png))
        return std::nullopt;
    // The header alone decides how much is allocated below, so it is checked first. At 10000
    // pixels a side the buffer takes 400000000 bytes.
    if (!inRange(image.width) || !inRange(image.height)) {
        png_image_free(&image);
        return std::nullopt;
    }
    // Must be set before PNG_IMAGE_SIZE, which computes from it: 2 by 3 pixels in this format take
    // 24 bytes.
    image.format = PNG_FORMAT_RGBA;
    Rgba out;
    out.width = image.width;
    out.height = image.height;
    reserveLarge(out.bytes, PNG_IMAGE_SIZE(image));
    out.bytes.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows. A successful read releases the image itself, so
    // the path below has no png_image_free.
    if (!png_image_finish_read(&image, nullptr, out.bytes.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    premultiply(out.bytes);
    return out;
}

void premultiply(std::span<std::uint8_t> rgba) {
    // Adding 127 rounds to the nearest value: colour 200 at alpha 128 gives (25600 + 127) / 255 =
    // 100. Alpha stays as it is, so a second pass would darken the pixels again; run it once per
    // buffer.
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const unsigned a = rgba[i + 3];
        if (a == 255)
            continue;
        for (int c = 0; c < 3; ++c)
            rgba[i + c] = static_cast<std::uint8_t>((rgba[i + c] * a + 127) / 255);
    }
}

} // namespace pictavo::term::kittypng
