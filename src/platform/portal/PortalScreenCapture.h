#pragma once

// The capture layer's back end on a Wayland session (internal to src/platform: ScreenCapture and
// WindowList route here when Session says Wayland). Coordinates are the desktop picture's (see
// DesktopPicture.h). Main thread.

#include "platform/ScreenCapture.h"

namespace pictavo::PortalScreenCapture {

std::optional<std::vector<ScreenCapture::Monitor>> monitors(std::string *error);
// One picture from the Screenshot portal, cut to `rect`; `unsupported` (when given) is set when
// no Screenshot portal answers at all.
QImage grab(const QRect &rect, std::string *error, bool *unsupported = nullptr);
// Where the pointer last was over this program's windows (Wayland tells no client more).
std::optional<QPoint> pointer();

// Why each X-only service is missing here, in English for the diagnostic log.
extern const char *const kNoWindowPixels;
extern const char *const kNoRecordingGrabber;

} // namespace pictavo::PortalScreenCapture
