#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// The image data of a PNG (the zlib stream of its IDAT chunks) for rows that are all filtered by
// "up", compressed in horizontal bands on several threads at once. Each band starts from the last
// 32 KiB of the band above as its dictionary and ends on a byte boundary, so the bands join into
// one stream that any inflater reads, nearly as small as one compressed in a single pass.
namespace pictavo::PngBandDeflate {

// Images with fewer pixels go through one pass: starting threads would cost more than it saves.
inline constexpr std::uint64_t minPixels = std::uint64_t(1) << 20;

// The zlib stream (header, deflate data, Adler-32) of the 8-bit RGBA rows, each led by the filter
// byte of "up". `level` is zlib's 0-9, below 0 its default. At most `threads` bands are made; 0
// picks one per processor, up to 8. None when zlib fails.
std::optional<std::string> upFilteredStream(const std::uint8_t *rgba, std::uint32_t width,
                                            std::uint32_t height, std::size_t stride, int level,
                                            unsigned threads = 0);

} // namespace pictavo::PngBandDeflate
