#pragma once

#include "capture/recording/RecordingFrameSource.h"

namespace pictavo {

// A Wayland desktop's frames: the screen the ScreenCast portal shares, read as a PipeWire
// stream; each frame slot takes the newest picture the desktop sent. The desktop's restore
// token is kept in the settings, so that it asks the user once. Main thread. Throws
// ScreenShareError (with its toast's text) when the desktop refuses or the stream cannot be read.
std::unique_ptr<RecordingFrameSource> makePipeWireFrameSource(const RecordingConfig &config);

// The settings key of the desktop's restore token.
inline constexpr const char *screenCastRestoreTokenKey = "screenCastRestoreToken";

} // namespace pictavo
