#pragma once

#include <filesystem>
#include <functional>
#include <optional>

namespace pictavo {

// What a drop on the canvas asks of its editor (installed by the editor; any may be empty).
struct DropCallbacks {
    // A dropped sound file; without it the sound is not taken.
    std::function<void(const std::filesystem::path &)> onDropAudio;
    // The file of the document being edited.
    std::function<std::optional<std::filesystem::path>()> documentURLProvider;
};

} // namespace pictavo
