#pragma once

#include <QObject>
#include <functional>

namespace pictavo {

// The delayed work of editors: a pending terminal's lapse, the follow-up after a switch, the
// badge timer of the history sidebar. Work given a context is dropped once the context is gone.
// Tests replace `schedule` with a queue of their own and run it as they advance their clock.
struct EditorClock {
    std::function<void(double seconds, QObject *context, std::function<void()> work)> schedule;

    static EditorClock &shared();
    static void after(double seconds, QObject *context, std::function<void()> work);
};

} // namespace pictavo
