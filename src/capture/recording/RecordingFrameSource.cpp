#include "capture/recording/RecordingFrameSource.h"

#include "capture/recording/PipeWireFrameSource.h"
#include "capture/recording/X11FrameSource.h"
#include "platform/Session.h"

namespace pictavo {

std::unique_ptr<RecordingFrameSource>
RecordingFrameSource::forSession(const RecordingConfig &config) {
    // No Wayland client reads the screen itself: the desktop shares it, or nothing does.
    if (Session::isWayland())
        return makePipeWireFrameSource(config);
    return makeX11FrameSource(config);
}

} // namespace pictavo
