#include "platform/Dispatch.h"

#include "platform/DebugLog.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <future>

namespace pictavo {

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

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)) {
    thread_ = std::thread([this] { loop(); });
}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    cv_.notify_all();
    thread_.join();
}

void SerialQueue::async(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(work));
    }
    cv_.notify_one();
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
    return std::this_thread::get_id() == thread_.get_id();
}

void SerialQueue::loop() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            cv_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            if (tasks_.empty())
                return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
    }
}

} // namespace pictavo
