#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace pictavo {

// One standalone audio clip of the video editor, as far as the control server's replies show
// it. Times are seconds on the timeline (`start`) and in the source file (`srcIn`).
struct AudioClipFields {
    QString path;       // the audio file
    QString customName; // the name the user gave it, or empty
    double start = 0;
    double duration = 0;
    double srcIn = 0;
    double volume = 1;
    double fadeIn = 0;
    double fadeOut = 0;
    bool muted = false;
    bool locked = false;
    bool hidden = false;
    std::int64_t linkGroup = 0;
};

// The video model's side, installed by video mode: the editor's audio clips in timeline order.
// Without it there are no clips to report.
struct AudioClipSource {
    std::function<std::vector<AudioClipFields>()> clips;
};

namespace AudioClipDict {

// The 16 keys the audio-clip commands reply with for the clip at `index`: "index", "path" (the
// file name), "fullPath", "name" (the custom name, else the file name), "start", "duration",
// "end", "srcIn", "srcOut", "volume", "fadeIn", "fadeOut", "muted", "locked", "hidden",
// "linkGroup".
nlohmann::ordered_json of(const AudioClipFields &clip, std::int64_t index);

// Every clip of the source in order, each by of(); none while video mode has installed no
// source.
std::optional<nlohmann::ordered_json> list(const AudioClipSource &source);

// The last component of a slash-separated path: trailing slashes do not count, "/" stays "/".
QString lastPathComponent(const QString &path);

} // namespace AudioClipDict
} // namespace pictavo
