#include "platform/Dispatch.h"

#include "platform/DebugLog.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <chrono>
#include <future>

#if defined(__SANITIZE_THREAD__)
// ThreadSanitizer's annotations (libtsan).
extern "C" void AnnotateIgnoreReadsBegin(const char *file, int line);
extern "C" void AnnotateIgnoreReadsEnd(const char *file, int line);
extern "C" void AnnotateIgnoreWritesBegin(const char *file, int line);
extern "C" void AnnotateIgnoreWritesEnd(const char *file, int line);
#endif

namespace pictavo {

namespace {

#if defined(__SANITIZE_THREAD__)
// What the posting thread does to hand work to the main thread's queue, unseen by
// ThreadSanitizer. Qt is not instrumented: the lock of its event queue, which orders the post
// before the call, is invisible to the sanitizer, and the queued call's storage, built and let go
// here, and read and cleared on the main thread, would show up as a race in every post from
// another thread. The work itself is built by the caller, where it stays seen.
struct UnseenPost {
    UnseenPost() {
        AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
        AnnotateIgnoreWritesBegin(__FILE__, __LINE__);
    }
    ~UnseenPost() {
        AnnotateIgnoreWritesEnd(__FILE__, __LINE__);
        AnnotateIgnoreReadsEnd(__FILE__, __LINE__);
    }
};
#else
struct UnseenPost {};
#endif

} // namespace

namespace Dispatch {

bool isMainThread() {
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void onMain(std::function<void()> work) {
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        DebugLog::log("dispatch: no application object; running main-thread work inline");
        work();
        return;
    }
    // What the work holds is let go on the main thread as soon as it has run. Qt's queued call
    // keeps a second reference to the work on the posting thread until the post returns; left
    // to that, a worker the main thread outran would destroy the captures there, and a capture
    // whose destructor touches widgets would do so off the main thread.
    [[maybe_unused]] const UnseenPost unseen;
    QMetaObject::invokeMethod(
        app,
        [work = std::move(work)]() mutable {
            work();
            work = nullptr;
        },
        Qt::QueuedConnection);
}

void onMainSync(const std::function<void()> &work) {
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || isMainThread()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(
        app, [&work] { work(); }, Qt::BlockingQueuedConnection);
}

void onMainAfter(double seconds, std::function<void()> work) {
    if (!QCoreApplication::instance()) {
        // Without an application there is no event loop to fire the timer: the work could only
        // be kept forever.
        DebugLog::log("dispatch: no application object; delayed main-thread work dropped");
        return;
    }
    const int ms = seconds <= 0 ? 0 : static_cast<int>(seconds * 1000.0 + 0.5);
    onMain([ms, work = std::move(work)]() mutable {
        QTimer::singleShot(ms, QCoreApplication::instance(), std::move(work));
    });
}

void background(std::function<void()> work) {
    QThreadPool::globalInstance()->start(std::move(work));
}

} // namespace Dispatch

SerialQueue::SerialQueue(std::string label, double idleSeconds)
    : label_(std::move(label)), idleSeconds_(idleSeconds) {}

SerialQueue::~SerialQueue() {
    std::thread thread;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        thread = std::move(thread_);
    }
    cv_.notify_all();
    if (thread.joinable())
        thread.join();
}

void SerialQueue::async(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(work));
    if (thread_.joinable() && !ended_) {
        cv_.notify_one();
        return;
    }
    // The thread left on its own (idle, its lock released): joined at once.
    if (thread_.joinable())
        thread_.join();
    ended_ = false;
    thread_ = std::thread([this] { loop(); });
    threadId_ = thread_.get_id();
}

void SerialQueue::sync(const std::function<void()> &work) {
    if (isCurrent()) {
        work();
        return;
    }
    std::promise<void> done;
    async([&] {
        work();
        done.set_value();
    });
    done.get_future().wait();
}

bool SerialQueue::isCurrent() const {
    return std::this_thread::get_id() == threadId_.load();
}

void SerialQueue::loop() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            cv_.wait_for(lock, std::chrono::duration<double>(idleSeconds_),
                         [this] { return stopping_ || !tasks_.empty(); });
            if (tasks_.empty()) {
                ended_ = true;
                threadId_ = std::thread::id();
                return;
            }
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
    }
}

} // namespace pictavo
