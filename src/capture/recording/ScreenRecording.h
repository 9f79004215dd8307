#pragma once

#include "capture/recording/RecordingStream.h"

namespace pictavo {

// The recording of the screen: a capture thread takes the area from the session's frame source
// (RecordingFrameSource: the X display, or the screen a Wayland desktop shares) every 1/fps
// seconds (with the pointer drawn in when asked) and an encoder thread writes the frames into an
// H.264 movie at the moments they were taken (RecordingPipeline); the sound server's streams feed
// its AAC track. A grab the source refuses or a write that fails stops the stream with an error.
// Stopping ends the capture thread; the waiting frames and the trailer are written on a worker
// thread, which then reports.
namespace ScreenRecording {

std::shared_ptr<RecordingStream> start(const RecordingConfig &config, RecordingEvents events);

} // namespace ScreenRecording

} // namespace pictavo
