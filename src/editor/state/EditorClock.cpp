/*
 * Runs work after a delay, through the replaceable `schedule` hook when one is set and otherwise
 * through a single-shot Qt timer.
 */
#include "editor/state/EditorClock.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <cmath>

namespace pictavo {

EditorClock &EditorClock::shared() {
    static EditorClock clock;
    return clock;
}

void EditorClock::after(double seconds, QObject *context, std::function<void()> work) {
    EditorClock &clock = shared();
    if (clock.schedule) {
        // The queue the tests drain knows nothing of Qt objects: guard the context here.
        QPointer<QObject> guard(context);
        // The guard is null both for no context and for a destroyed one; this flag tells them
        // apart, so work without a context still runs.
        const bool hasContext = context != nullptr;
        clock.schedule(seconds, context, [guard, hasContext, work = std::move(work)] {
            if (!hasContext || guard)
                work();
        });
        return;
    }
    QObject *target = context ? context : QCoreApplication::instance();
    QTimer::singleShot(int(std::lround(seconds * 1000)), target, std::move(work));
}

} // namespace pictavo
