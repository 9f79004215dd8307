#pragma once

#include "capture/recording/RecordingPipeline.h"
#include "capture/recording/RecordingStream.h"

#include <memory>

namespace pictavo {

// Where a recording's frames come from: the X server's root window, or a screen the Wayland
// desktop shares. The recording above it (the pipeline's schedule, the movie, the sound) is the
// same for both.
class RecordingFrameSource {
public:
    virtual ~RecordingFrameSource() = default;
    // Sets the capture side of the pipeline's stages: `open` and `grab`, or `send`, `receive`
    // and `inFlight`. They run on the capture thread and may use this source until the pipeline
    // is gone.
    virtual void install(RecordingPipeline::Stages &stages) = 0;
    // One line for the diagnostic log once the recording ended (empty when nothing to add).
    virtual std::string summary() const { return {}; }

    // The source of this session: the X display, or on a Wayland session a screen the desktop
    // shares (asked for here, on the main thread). Throws Error when it cannot be had, with a
    // localised description for the user where the desktop refused.
    static std::unique_ptr<RecordingFrameSource> forSession(const RecordingConfig &config);
};

} // namespace pictavo
