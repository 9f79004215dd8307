#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace pictavo::CloudFiles {

// The picture the cloud's lists show for a movie: its first frame as the player shows it (turned
// upright by the movie's display matrix), within 480 × 480 keeping its aspect, as JPEG of quality
// 80; for a GIF its first frame at full size. None when no picture can be had. Any thread.
std::optional<std::string> makeVideoThumbJPEG(const std::filesystem::path &file);

} // namespace pictavo::CloudFiles
