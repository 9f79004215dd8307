#pragma once

#include <QSizeF>
#include <filesystem>
#include <optional>

namespace pictavo {

// What the interchange package needs to know of a media file it references: its length, the
// display size of its first video stream and whether it carries sound. Each is unknown (or
// false) when the file cannot be read; reading never fails otherwise.
struct MediaFacts {
    std::optional<double> duration; // seconds, as the container states it
    std::optional<QSizeF> size;     // display orientation; none without a picture
    bool hasAudio = false;

    // Reads the container's header and stream information. Only regular files are opened: a
    // pipe or a device would block or never end.
    static MediaFacts probe(const std::filesystem::path &path);
};

} // namespace pictavo
