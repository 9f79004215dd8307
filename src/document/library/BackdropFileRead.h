#pragma once

#include <QImage>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// Reads a picture file that the framing backgrounds show: the wallpaper the desktop's settings
// name and the user's own background pictures, both files from outside the program. A file is
// read only when it is a regular file of at most `maxFileBytes`, in a format a wallpaper comes
// in (told by its first bytes; no other image plugin is ever asked), and with at most
// `maxPixels` pixels; the decoder never allocates more than that many pixels of 4 bytes.
namespace pictavo::BackdropFileRead {

inline constexpr std::int64_t maxFileBytes = std::int64_t(256) << 20;
// An 8K screen (7680 x 4320) or three 4K screens side by side, with room to spare.
inline constexpr std::int64_t maxPixels = 40'000'000;
inline constexpr int maxSide = 32768;

// The picture, or nothing with `why` (English, for the diagnostic log) saying what was wrong.
std::optional<QImage> read(const std::filesystem::path &file, std::string *why = nullptr);

} // namespace pictavo::BackdropFileRead
