#pragma once

#include <cstdint>
#include <string_view>

namespace pictavo::term {

// The pixel format of a glyph atlas: coverage only for ordinary glyphs, premultiplied colour for
// glyphs that bring their own colours (emoji).
enum class GlyphAtlasFormat { grayscale, bgra };

constexpr std::int64_t bytesPerPixel(GlyphAtlasFormat format) {
    return format == GlyphAtlasFormat::grayscale ? 1 : 4;
}

// The format's name in log texts.
constexpr std::string_view formatName(GlyphAtlasFormat format) {
    return format == GlyphAtlasFormat::grayscale ? "grayscale" : "bgra";
}

} // namespace pictavo::term
