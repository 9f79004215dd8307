#pragma once

#include <QImage>
#include <filesystem>
#include <optional>

namespace pictavo::NotchThumb {

// The largest sides the notch tab asks for: the latest capture and a row.
inline constexpr int heroPixels = 320;
inline constexpr int rowPixels = 120;

// A library file's thumbnail within maxPixel: a still decoded small and upright, an animated GIF
// or a movie (its poster, else its frame at 0.2 s) with a play badge. Kept in the library's
// thumbnail cache, so showing the tab again decodes nothing that has not changed. None when the
// file does not read.
std::optional<QImage> image(const std::filesystem::path &file, int maxPixel);

// What stands in for a thumbnail that cannot be made: white at 6 %.
const QImage &placeholder();

// Whether the file is a movie or a video project (its meta line starts with a play sign).
bool isMovie(const std::filesystem::path &file);

} // namespace pictavo::NotchThumb
