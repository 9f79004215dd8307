#include "capture/CaptureFlowHooks.h"

#include "foundation/Toast.h"

namespace pictavo {

CaptureFlowHooks &CaptureFlowHooks::shared() {
    static CaptureFlowHooks hooks;
    return hooks;
}

void CaptureFlowHooks::showToast(const QString &message, double seconds) {
    if (const auto &hook = shared().toast)
        hook(message, seconds);
    else
        Toast::show(message, seconds);
}

bool CaptureFlowHooks::recording() {
    const auto &hook = shared().isRecording;
    return hook && hook();
}

} // namespace pictavo
