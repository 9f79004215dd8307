#pragma once

#include "video/model/AudioClip.h"
#include "video/model/VideoClip.h"
#include "video/model/VideoTransition.h"

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace pictavo {

// The part of a video edit that the editor holds beside the track: the audio lanes, the
// transitions and the base's clip chain, the mix's master gain and the base's link group, and
// the mixer's selection that must stay within the audio clips.
struct VideoEditState {
    std::vector<AudioClip> audioClips;
    std::vector<VideoTransition> transitions;
    std::vector<VideoClip> clips;
    double masterVolume = 1;
    std::int64_t baseLinkGroup = 0;
    std::set<std::int64_t> soloedClips;
    std::optional<std::int64_t> selectedAudio;
    std::set<std::int64_t> selectedAudioSet;

    // Forgets selections and solos that name an audio clip that is no longer there.
    void dropStaleAudioSelection();
};

} // namespace pictavo
