#pragma once

#include <QString>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>

namespace pictavo {

// One standalone audio clip of the video timeline. Times are seconds: `start` and `duration`
// on the timeline, `srcIn` into the source file.
struct AudioClip {
    QString path; // the audio (or movie) file
    double start = 0;
    double duration = 0;
    double srcIn = 0;
    double volume = 1; // gain, 1 = unity
    double fadeIn = 0;
    double fadeOut = 0;
    bool muted = false;
    QString customName; // the name the user gave it; empty = none
    bool locked = false;
    bool hidden = false;
    double rowH = 20;           // timeline row height, points
    std::int64_t linkGroup = 0; // 0 = none

    bool operator==(const AudioClip &) const = default;

    // The display name: customName, else the file name of `path` with its extension.
    QString name() const;

    // "path", "start", "duration", "volume", "fadeIn", "fadeOut" and "muted" always; the rest
    // only when they differ from the defaults. Throws EncodeError for a non-finite number.
    nlohmann::ordered_json toJson() const;
    // "path" is required; the rest are optional. Throws DecodeError naming the key.
    static AudioClip fromJson(const nlohmann::json &value);
};

} // namespace pictavo
