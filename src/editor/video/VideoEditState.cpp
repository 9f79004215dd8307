/*
 * Removes solos and selections whose index is at or past the audio clip count: with two clips, 2
 * goes, 1 stays.
 */
#include "editor/video/VideoEditState.h"

namespace pictavo {

void VideoEditState::dropStaleAudioSelection() {
    const auto count = static_cast<std::int64_t>(audioClips.size());
    if (selectedAudio && *selectedAudio >= count)
        selectedAudio.reset();
    std::erase_if(soloedClips, [&](std::int64_t i) { return i >= count; });
    std::erase_if(selectedAudioSet, [&](std::int64_t i) { return i >= count; });
}

} // namespace pictavo
