#pragma once

#include "document/Annotation.h"
#include "video/model/AudioClip.h"

#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace pictavo {

// What the movie exports mix: the timeline's audio clips with their final volumes, then the
// sound of each video object on the canvas as a clip of its own.
struct EffectiveAudioClips {
    std::vector<AudioClip> clips;
    std::set<int> soloedClips; // indices into clips
    double masterVolume = 1;
    // A video object's movie path → the path of the audio exported from that movie.
    std::map<QString, QString> clipAudioSources;
    // The base track's durationSafe; none without a track (the objects' ends count from 0).
    std::optional<double> trackDuration;
    const std::vector<Annotation> *annotations = nullptr;
    // Whether a file exists at the path; empty: asks the file system.
    std::function<bool(const QString &)> fileExists;

    // Some clip or some object with sound is soloed: everything else falls silent.
    bool anySolo() const;

    // The clips in order, each with volume × masterVolume (0 when muted, or when another is
    // soloed and it is not), then one clip per object with sound on, a movie path, a source
    // time of 0 or more, a visible row and an existing audio file: from animTIn to animTOut
    // (the track's end when below 0), at least 0.05 s long, its fades and volume carried over.
    std::vector<AudioClip> compute() const;
};

} // namespace pictavo
