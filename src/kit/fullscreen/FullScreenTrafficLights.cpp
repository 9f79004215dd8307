/*
 * Holds the tracked window and lets go of it on detach; both calls assert that they run on the
 * application's main thread.
 */
#include "kit/fullscreen/FullScreenTrafficLights.h"

#include <QCoreApplication>
#include <QThread>

namespace pictavo {

void FullScreenTrafficLights::attach(QWidget *window) {
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    window_ = window;
}

void FullScreenTrafficLights::detach() {
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    entries_.clear();
    window_ = nullptr;
}

} // namespace pictavo
