#pragma once

#include "document/Annotation.h"
#include "video/model/AudioClip.h"
#include "video/model/RemovedRanges.h"
#include "video/model/VideoTransition.h"

#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace pictavo {

// Closing a removed stretch of time over the whole timeline, and finding the stretches nothing
// covers. Pure functions of the annotations, the audio clips and the track's values.
namespace TimelineRipple {

struct Result {
    std::vector<Annotation> annotations;
    std::vector<AudioClip> audioClips;
    // Annotations that reached past the range's start (removed ones included).
    int touched = 0;
    // The card's place among the new annotations: it stays above the same annotations.
    std::int64_t cardLayerIndex = 0;
    // For each old audio clip, the index of the clip (its first half) that stands for it now;
    // none when it was removed.
    std::vector<std::optional<std::int64_t>> audioIndexMap;
};

// Removes lo … hi from every annotation and audio clip and moves what follows earlier by
// hi − lo. `timelineDuration` stands for the out of an open-ended annotation. A video object
// that runs across the range splits in two; the second part gets an identity of its own.
Result ripple(const std::vector<Annotation> &annotations, const std::vector<AudioClip> &audio,
              double timelineDuration, double lo, double hi, std::int64_t cardLayerIndex);

// An audio-clip index set after a ripple: removed clips leave it, the others follow their clip.
std::set<std::int64_t> remapAudioIndices(const std::set<std::int64_t> &indices,
                                         const std::vector<std::optional<std::int64_t>> &map);

// The stretches of 0 … timelineDuration that no video object (HTML objects aside) and, when
// `baseKeptLength` is given, no base (0 … kept length) covers; gaps of 0.01 s or less are left
// out.
std::vector<std::pair<double, double>> gaps(const std::vector<Annotation> &annotations,
                                            double timelineDuration,
                                            std::optional<double> baseKeptLength);

// The transitions after the base's removed ranges changed from `before` to `after`: one on an
// old range moves to the new range that contains it (dropped when none does); one beyond the
// old ranges stays while its boundary still exists.
std::vector<VideoTransition> retargetTransitions(const std::vector<VideoTransition> &transitions,
                                                 const std::vector<removedranges::Range> &before,
                                                 const std::vector<removedranges::Range> &after);

} // namespace TimelineRipple
} // namespace pictavo
