#pragma once

#include "capture/recording/RecordingFrameSource.h"

namespace pictavo {

// The X display's frames: the area grabbed over XShm on the capture thread's own connection,
// several grabs in flight, the pointer image drawn in when asked.
std::unique_ptr<RecordingFrameSource> makeX11FrameSource(const RecordingConfig &config);

} // namespace pictavo
