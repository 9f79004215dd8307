#pragma once

#include "capture/recording/RecordingStream.h"

namespace pictavo {

// The recording of the X display: a thread grabs the area every 1/fps seconds (with the pointer
// drawn in when asked) and feeds an H.264 movie; the sound server's streams feed its AAC track.
// A grab the X server refuses or a write that fails stops the stream with an error. Stopping
// joins the capture thread; the movie is finished on a worker thread, which then reports.
namespace ScreenRecording {

std::shared_ptr<RecordingStream> start(const RecordingConfig &config, RecordingEvents events);

} // namespace ScreenRecording

} // namespace pictavo
