#pragma once

#include <QImage>
#include <QSize>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace pictavo {

// Small pictures of image files (library sidebar, status menu, movie posters) whose work is
// bounded by the thumbnail, not by what the file claims. The size the header tells is probed
// before any pixel is decoded and held to the capture pixel limit; within it, a picture is
// decoded scaled (JPEG by its decoder, PNG a row at a time), and any other format is decoded at
// full size only up to fullDecodePixels. Nothing is ever allocated beyond that budget, whatever
// the header claims, so a few bytes claiming a huge canvas cost neither memory nor time. Pure of
// the user interface and safe on any thread.
namespace ThumbnailRead {

// Pixels a picture may be decoded at in full before it is scaled down (64 MB of ARGB).
inline constexpr std::int64_t fullDecodePixels = 16'000'000;

struct Thumb {
    QImage image;    // at most maxPixel on its longer side
    QSize pixelSize; // the picture's own size, as its header tells
    int frames = 1;  // images in the file (a GIF: 1, or 2 when it holds several)
};

// The first image of a regular file scaled to fit maxPixel (never enlarged); none when the file
// is not a picture, is truncated, claims more pixels than a capture may hold, or would need
// more than the budget to decode.
std::optional<Thumb> read(const std::filesystem::path &file, int maxPixel);

// How many rows the scaled PNG decoding has read on this thread so far: checks that a file's
// work follows the rows it holds, not the rows its header claims, read it before and after.
std::uint64_t pngRowsReadOnThisThread();

} // namespace ThumbnailRead
} // namespace pictavo
