#include "control/server/RepaintPacing.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>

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

} // namespace

RepaintPacing &RepaintPacing::shared() {
    static QPointer<RepaintPacing> pacing;
    if (!pacing)
        pacing = new RepaintPacing(defaultQuietMs, defaultMaxHoldMs, QCoreApplication::instance());
    return *pacing;
}

RepaintPacing::RepaintPacing(int quietMs, int maxHoldMs, QObject *parent)
    : QObject(parent), quietMs_(quietMs), maxHoldMs_(maxHoldMs) {
    release_.setSingleShot(true);
    connect(&release_, &QTimer::timeout, this, [this] { releaseWhenQuiet(); });
}

void RepaintPacing::requestHandled() {
    if (!installed_ && QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(this);
        installed_ = true;
    }
    sinceRequest_.start();
}

bool RepaintPacing::holding() const {
    return sinceRequest_.isValid() && sinceRequest_.elapsed() < quietMs_ &&
           (held_.empty() || sinceHeld_.elapsed() < maxHoldMs_);
}

bool RepaintPacing::eventFilter(QObject *watched, QEvent *event) {
    if (releasing_ || !isWindowRepaint(watched, event) || !holding())
        return false;
    if (held_.empty())
        sinceHeld_.start();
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
        const qint64 untilQuiet = quietMs_ - sinceRequest_.elapsed();
        const qint64 untilLimit = maxHoldMs_ - sinceHeld_.elapsed();
        release_.start(int(std::max<qint64>(0, std::min(untilQuiet, untilLimit))));
        return;
    }
    const std::vector<QPointer<QObject>> windows = std::move(held_);
    held_.clear();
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
