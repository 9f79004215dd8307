/*
 * Keeps one process-wide hook table and looks each hook up at call time, so one installed later
 * takes effect from the next call.
 */
#include "capture/CaptureFlowHooks.h"

#include "foundation/Toast.h"

#include <QCoreApplication>
#include <QTimer>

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
    // With no hook the test ends here; calling an empty std::function would throw.
    return hook && hook();
}

void CaptureFlowHooks::runLater(int ms, std::function<void()> step) {
    if (const auto &hook = shared().later)
        hook(ms, std::move(step));
    else
        QTimer::singleShot(ms, QCoreApplication::instance(), std::move(step));
}

} // namespace pictavo
