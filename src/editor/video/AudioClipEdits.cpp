/*
 * Inserts, removes, links and shifts audio clips in a VideoEditState. Clips are named by their
 * index in audioClips, so duplicate(), remove() and rippleRemove() change the list first and then
 * remap the soloed and selected indices. A shared linkGroup number ties clips to the base, and 0
 * means unlinked. The edits that take an index return false and change nothing when it is out of
 * range.
 */
#include "editor/video/AudioClipEdits.h"

#include "document/Annotation.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace pictavo::AudioClipEdits {

namespace {

bool valid(const VideoEditState &state, std::int64_t index) {
    return index >= 0 && std::size_t(index) < state.audioClips.size();
}

bool groupInUse(const VideoEditState &state, std::int64_t group) {
    return std::any_of(state.audioClips.begin(), state.audioClips.end(),
                       [group](const AudioClip &c) { return c.linkGroup == group; });
}

} // namespace

// Call it after the erase. With clip 2 removed, solos {1, 2, 4} become {1, 3}, and a selection on
// clip 2 is cleared.
void remapAfterRemove(VideoEditState &state, std::int64_t removed) {
    std::set<std::int64_t> solos;
    for (const std::int64_t i : state.soloedClips) {
        if (i < removed)
            solos.insert(i);
        else if (i > removed)
            solos.insert(i - 1);
    }
    state.soloedClips = std::move(solos);
    if (state.selectedAudio) {
        if (*state.selectedAudio == removed)
            state.selectedAudio.reset();
        else if (*state.selectedAudio > removed)
            --*state.selectedAudio;
    }
}

void remapAfterInsert(VideoEditState &state, std::int64_t at) {
    std::set<std::int64_t> solos;
    // With an insert at 2, solos {1, 2} become {1, 3}; the new clip itself is not soloed.
    for (const std::int64_t i : state.soloedClips)
        solos.insert(i >= at ? i + 1 : i);
    state.soloedClips = std::move(solos);
    if (state.selectedAudio && *state.selectedAudio >= at)
        ++*state.selectedAudio;
}

void cleanupBaseLinkIfEmpty(VideoEditState &state, std::int64_t group) {
    if (group == 0 || group != state.baseLinkGroup || groupInUse(state, group))
        return;
    state.baseLinkGroup = 0;
}

std::int64_t allocLinkGroup(const VideoEditState &state,
                            const std::vector<Annotation> &annotations) {
    std::set<std::int64_t> used;
    for (const AudioClip &c : state.audioClips)
        used.insert(c.linkGroup);
    for (const Annotation &a : annotations)
        used.insert(a.linkGroup);
    used.insert(state.baseLinkGroup);
    // Takes the smallest free number from 1 up: with 0, 1 and 3 in use, the result is 2.
    std::int64_t g = 1;
    while (used.count(g))
        ++g;
    return g;
}

bool duplicate(VideoEditState &state, std::int64_t index, std::optional<double> safeDuration) {
    if (!valid(state, index))
        return false;
    AudioClip copy = state.audioClips[std::size_t(index)];
    // The copy follows the original but starts no later than the limit: start 4, duration 3 and
    // limit 6 give 6. Without a limit it keeps the original's start.
    if (safeDuration)
        copy.start = std::min(copy.start + copy.duration, *safeDuration);
    copy.linkGroup = 0;
    state.audioClips.insert(state.audioClips.begin() + index + 1, std::move(copy));
    remapAfterInsert(state, index + 1);
    state.selectedAudio = index + 1;
    return true;
}

bool remove(VideoEditState &state, std::int64_t index) {
    if (!valid(state, index))
        return false;
    // Read before the erase, since the clip is gone when the link is cleaned up.
    const std::int64_t group = state.audioClips[std::size_t(index)].linkGroup;
    state.audioClips.erase(state.audioClips.begin() + index);
    remapAfterRemove(state, index);
    cleanupBaseLinkIfEmpty(state, group);
    return true;
}

bool rippleRemove(VideoEditState &state, std::int64_t index) {
    if (!valid(state, index))
        return false;
    const double s = state.audioClips[std::size_t(index)].start;
    const double d = state.audioClips[std::size_t(index)].duration;
    state.audioClips.erase(state.audioClips.begin() + index);
    if (d > 0.001) {
        // Closes the gap: removing a clip at 5 that lasts 2 moves one at 8 to 6 and leaves one at
        // 4. The small tolerance lets clips with practically the same start move too.
        for (AudioClip &c : state.audioClips)
            if (c.start >= s - 1e-6)
                c.start = std::max(c.start - d, 0.0);
    }
    remapAfterRemove(state, index);
    return true;
}

bool setLink(VideoEditState &state, std::int64_t index, bool linked,
             const std::vector<Annotation> &annotations) {
    if (!valid(state, index))
        return false;
    AudioClip &clip = state.audioClips[std::size_t(index)];
    if (linked) {
        if (state.baseLinkGroup == 0)
            state.baseLinkGroup = allocLinkGroup(state, annotations);
        clip.linkGroup = state.baseLinkGroup;
    } else {
        const std::int64_t group = clip.linkGroup;
        // Cleared before the cleanup, or this clip would still count as a user of the group.
        clip.linkGroup = 0;
        cleanupBaseLinkIfEmpty(state, group);
    }
    return true;
}

bool propagateBaseTrim(VideoEditState &state, double deltaIn) {
    // Written as a negated comparison so that NaN is turned away as well as tiny trims.
    if (state.baseLinkGroup == 0 || !(std::abs(deltaIn) > 1e-6))
        return false;
    bool moved = false;
    for (AudioClip &c : state.audioClips) {
        if (c.linkGroup != state.baseLinkGroup)
            continue;
        // A trim of 1.5 moves a start of 4 to 2.5 and a start of 1 to 0; a negative trim moves
        // clips later.
        c.start = std::max(c.start - deltaIn, 0.0);
        moved = true;
    }
    return moved;
}

bool removeSelected(VideoEditState &state) {
    bool removed = false;
    const std::set<std::int64_t> selected = state.selectedAudioSet;
    // Goes from the highest index down, so an erase does not shift the clips still to be removed.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        if (!valid(state, *it))
            continue;
        // Each removal shifts the solos above it, so a solo stays on the clip it named.
        remove(state, *it);
        removed = true;
    }
    state.selectedAudioSet.clear();
    state.selectedAudio.reset();
    return removed;
}

std::vector<std::vector<double>>
normalizedEnvelope(const std::vector<std::vector<double>> &points) {
    std::vector<std::vector<double>> kept;
    for (const auto &p : points)
        if (p.size() == 2 && std::isfinite(p[0]) && std::isfinite(p[1]))
            kept.push_back(p); // a time that is no number would break the sort
    // Points at the same time keep their given order, so a step between two values survives.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const auto &a, const auto &b) { return a[0] < b[0]; });
    return kept;
}

} // namespace pictavo::AudioClipEdits
