/*
 * Holds back window repaint events while requests keep arriving, and sends them again after a
 * pause. requestHandled stamps the latest request, which eventFilter consults before it swallows
 * an update request and remembers its window. The single-shot timer then leads to
 * releaseWhenQuiet, which either waits again or repaints what is held.
 */
#include "control/server/RepaintPacing.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>

namespace pictavo {

namespace {

// A top-level window's repaint request: the widget's own, or that of its platform window.
bool isWindowRepaint(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::UpdateRequest)
        return false;
    if (watched->isWidgetType())
        return static_cast<QWidget *>(watched)->isWindow();
    return watched->isWindowType();
}

qint64 monotonicMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

RepaintPacing &RepaintPacing::shared() {
    // The application owns the object as its parent; QPointer turns null when it is destroyed, so
    // a later call creates a new one instead of using a dangling pointer.
    static QPointer<RepaintPacing> pacing;
    if (!pacing)
        pacing = new RepaintPacing(defaultQuietMs, defaultMaxHoldMs, QCoreApplication::instance());
    return *pacing;
}

RepaintPacing::RepaintPacing(int quietMs, int maxHoldMs, QObject *parent, Clock clock)
    : QObject(parent), quietMs_(quietMs), maxHoldMs_(maxHoldMs),
      clock_(clock ? std::move(clock) : Clock([] { return monotonicMs(); })) {
    release_.setSingleShot(true);
    connect(&release_, &QTimer::timeout, this, [this] { releaseWhenQuiet(); });
}

void RepaintPacing::requestHandled() {
    if (!installed_ && QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(this);
        installed_ = true;
    }
    requestAt_ = clock_();
}

bool RepaintPacing::holding() const {
    if (!requestAt_)
        return false;
    const qint64 now = clock_();
    // heldAt_ is left over from the last batch while held_ is empty, so the limit counts only once
    // a window is held.
    return now - *requestAt_ < quietMs_ && (held_.empty() || now - heldAt_ < maxHoldMs_);
}

bool RepaintPacing::eventFilter(QObject *watched, QEvent *event) {
    if (releasing_ || !isWindowRepaint(watched, event) || !holding())
        return false;
    if (held_.empty())
        heldAt_ = clock_();
    if (std::find(held_.begin(), held_.end(), watched) == held_.end())
        held_.emplace_back(watched);
    if (!release_.isActive())
        releaseWhenQuiet();
    // Dropped here, sent again on release: until then the window asks for no other repaint, and
    // the one sent then paints everything that changed meanwhile.
    return true;
}

void RepaintPacing::releaseWhenQuiet() {
    if (held_.empty())
        return;
    if (holding()) {
        const qint64 now = clock_();
        const qint64 untilQuiet = quietMs_ - (now - *requestAt_);
        const qint64 untilLimit = maxHoldMs_ - (now - heldAt_);
        // With the defaults, a request at 0 and a repaint at 2 start a 14 ms timer; if another
        // request came at 10, the timeout at 16 waits 10 ms more. The clock may pass a deadline
        // after holding() read it, hence the floor of 0.
        release_.start(int(std::max<qint64>(0, std::min(untilQuiet, untilLimit))));
        return;
    }
    const std::vector<QPointer<QObject>> windows = std::move(held_);
    held_.clear();
    // sendEvent passes through eventFilter again. When the limit ended the hold during steady
    // requests, the emptied held_ makes holding() true once more, and without this flag the
    // windows would be held again instead of painted.
    releasing_ = true;
    for (const QPointer<QObject> &window : windows) {
        if (!window)
            continue;
        QEvent repaint(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(window, &repaint);
    }
    releasing_ = false;
}

} // namespace pictavo
