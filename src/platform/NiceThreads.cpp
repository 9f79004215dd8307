#include "platform/NiceThreads.h"

#include "platform/DebugLog.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <algorithm>
#include <cerrno>
#include <mutex>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace pictavo::NiceThreads {

namespace {

id_t niceThreadId() {
    return id_t(syscall(SYS_gettid));
}

Q_GLOBAL_STATIC(QThreadPool, behindMainPool)

// Lowers the calling pool thread once; a thread that expired and came back starts at the
// process's level again.
void lowerPoolThreadOnce() {
    thread_local bool lowered = false;
    if (!lowered) {
        lowered = true;
        lower(behindMainSteps);
    }
}

// Work still running when the application object goes would decode pictures while the GUI
// library tears down the pools and caches it draws on: at exit such a worker deadlocked in an image
// conversion or aborted. Queued work is dropped and running work finished first, as the
// application's destruction begins.
void drainAtExit() {
    if (QThreadPool *pool = behindMainPool()) {
        pool->clear();
        pool->waitForDone();
    }
}

void registerDrainOnce() {
    static std::once_flag once;
    std::call_once(once, [] { qAddPostRoutine(drainAtExit); });
}

} // namespace

int currentLevel() {
    errno = 0;
    const int level = getpriority(PRIO_PROCESS, niceThreadId());
    return errno == 0 ? level : 0;
}

void lower(int steps) {
    if (steps <= 0)
        return;
    const int target = std::min(19, currentLevel() + steps);
    if (setpriority(PRIO_PROCESS, niceThreadId(), target) != 0)
        DebugLog::log("threads: cannot lower a thread's priority");
}

void behindMain(std::function<void()> work) {
    registerDrainOnce();
    behindMainPool()->start([work = std::move(work)] {
        lowerPoolThreadOnce();
        work();
    });
}

} // namespace pictavo::NiceThreads
