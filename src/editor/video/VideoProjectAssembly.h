#pragma once

#include "document/payload/FramingState.h"
#include "document/payload/VideoExternalState.h"
#include "editor/video/VideoEditState.h"
#include "video/model/VideoProject.h"

#include <optional>
#include <vector>

namespace pictavo {

class VideoTrack;

// Moving a video edit between its three forms: the editor (annotations on the canvas, the track,
// VideoEditState), the saved project, and the small record each undo step carries.
namespace VideoProjectAssembly {

// The project of the edit as it stands. A blank track's project carries its base descriptor; a
// movie's does not (the movie is the base).
VideoProject assemble(const std::vector<Annotation> &annotations, const VideoTrack &track,
                      const VideoEditState &editor, std::int64_t cardLayerIndex,
                      const FramingState &framing, bool withBlankBase);

// Puts a restored project's base settings (removed ranges sorted and merged, so overlapping
// ranges from an older file cut their time once) on the track and the editor (annotations are the
// canvas's business). With `gradeMovedToClips` the base grade was handed to the clips, so the
// base shows neutral.
void applyProject(const VideoProject &project, bool gradeMovedToClips, VideoTrack &track,
                  VideoEditState &editor);

// The record an undo step carries.
VideoExternalState externalState(const VideoTrack &track, const VideoEditState &editor);
// Brings back what a record holds; a record without a base volume leaves it as it is, one whose
// audio clips do not decode changes nothing.
void applyExternalState(const VideoExternalState &state, VideoTrack &track, VideoEditState &editor);

} // namespace VideoProjectAssembly
} // namespace pictavo
