#pragma once

#include <array>
#include <filesystem>
#include <string_view>
#include <vector>

namespace pictavo {

// The user's background pictures, kept as files in "Pictavo/wallpapers" under Application
// Support.
class FrameSourceStore {
public:
    static constexpr std::array<std::string_view, 6> acceptedExtensions{"png",  "jpg",  "jpeg",
                                                                        "heic", "tiff", "gif"};

    // The folder, created (with its parents) when missing.
    static std::filesystem::path dir();
    // The pictures in the folder, hidden files and other types left out, sorted by name in
    // code point order.
    static std::vector<std::filesystem::path> userImageURLs();
    // Copies a picture in under a name made from its contents: "wp-<hash>-<file name>". The
    // same picture added again is found and not copied twice; another picture never replaces
    // one already there. False when the file is not an accepted picture or cannot be copied.
    static bool addImage(const std::filesystem::path &from);
    // Deletes a picture of the folder; anything outside it is left alone.
    static void remove(const std::filesystem::path &url);
};

} // namespace pictavo
