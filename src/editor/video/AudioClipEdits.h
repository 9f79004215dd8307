#pragma once

#include "editor/video/VideoEditState.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace pictavo {

struct Annotation;

// The edits of the timeline's audio clips as pure functions of the edit state (the clip list, the
// base's link group, the solo set and the audio selection) and the canvas's annotations. They
// keep the solo set and the selected clip on the clips they named, and the base's link group
// alive exactly while a clip carries it. Recording undo and refreshing the mixer are the
// caller's. An index that names no clip changes nothing and answers false.
namespace AudioClipEdits {

// A clip left the list at `removed`: its solo and selection go, those above move down one.
void remapAfterRemove(VideoEditState &state, std::int64_t removed);
// A clip entered the list at `at`: solos and the selection at or above it move up one.
void remapAfterInsert(VideoEditState &state, std::int64_t at);
// The base forgets group `group` when it is its group and no audio clip carries it any more
// (annotations of that group do not keep it).
void cleanupBaseLinkIfEmpty(VideoEditState &state, std::int64_t group);
// The smallest group from 1 up that no audio clip, no annotation and the base use.
std::int64_t allocLinkGroup(const VideoEditState &state,
                            const std::vector<Annotation> &annotations);

// A copy right after the clip, starting where it ends (no later than `safeDuration`, the
// track's; without a track at the clip's own start), never linked; the copy becomes the
// selected clip.
bool duplicate(VideoEditState &state, std::int64_t index, std::optional<double> safeDuration);
// Removes the clip; the base's group goes with its last linked clip.
bool remove(VideoEditState &state, std::int64_t index);
// Removes the clip and pulls every clip that started at or after it earlier by its length (not
// below 0). The base keeps its group.
bool rippleRemove(VideoEditState &state, std::int64_t index);
// Links the clip to the base (the base gets a new group when it has none) or unlinks it.
bool setLink(VideoEditState &state, std::int64_t index, bool linked,
             const std::vector<Annotation> &annotations);
// The base's in point moved by `deltaIn` seconds: the clips linked to it move the other way
// (not below 0) so they stay with the picture. False when nothing moves.
bool propagateBaseTrim(VideoEditState &state, double deltaIn);
// Removes every selected audio clip (highest first, each remapping the solos), empties the
// selection and lets the base forget a group whose last clip went. False when none was removed.
bool removeSelected(VideoEditState &state);

// A volume envelope as stored: only [time, level] pairs of finite numbers, stably sorted by
// time.
std::vector<std::vector<double>> normalizedEnvelope(const std::vector<std::vector<double>> &points);

} // namespace AudioClipEdits
} // namespace pictavo
