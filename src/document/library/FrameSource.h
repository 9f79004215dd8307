#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace pictavo {

// One picture that framing can put behind a screenshot: the desktop wallpaper, or an image
// the user added.
struct FrameSource {
    std::string id; // "desktop" for the wallpaper; the file name for a user image
    std::optional<std::filesystem::path> url; // absent for the wallpaper
    bool isDesktop = false;
};

} // namespace pictavo
