/*
 * Drives the watch from a worker thread that polls, sleeps for the period the watch asks for and
 * wakes early on a hint or a stop. One mutex guards the watch, the flags, the counters and the
 * screen frames. Changes are queued to the main thread, tagged with the generation of the run that
 * found them, and dropped there if a stop has raised the number since.
 */
#include "app/watcher/ControlCenterWatcher.h"

#include "platform/DebugLog.h"
#include "platform/PointerHook.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <chrono>

namespace pictavo {

namespace {

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// With no process found, poll() returns before it asks for windows or screens.
class X11ControlCenterSource : public ControlCenterWatch::Source {
public:
    std::optional<std::int64_t> findProcess() override { return std::nullopt; }
    std::optional<std::vector<ControlCenterWatch::SourceWindow>> windows() override {
        return std::nullopt;
    }
    std::vector<ControlCenterClassifier::Screen> screens() override { return {}; }
};

std::vector<ControlCenterClassifier::Screen> currentScreenFrames() {
    std::vector<ControlCenterClassifier::Screen> screens;
    for (QScreen *s : QGuiApplication::screens()) {
        const QRect g = s->geometry();
        screens.push_back({{double(g.x()), double(g.y()), double(g.width()), double(g.height())}});
    }
    return screens;
}

} // namespace

std::unique_ptr<ControlCenterWatch::Source> ControlCenterWatcher::x11Source() {
    return std::make_unique<X11ControlCenterSource>();
}

ControlCenterWatcher::ControlCenterWatcher(std::unique_ptr<ControlCenterWatch::Source> source,
                                           std::function<double()> clock)
    : source_(std::move(source)), clock_(clock ? std::move(clock) : steadySeconds),
      mainContext_(std::make_unique<QObject>()) {}

ControlCenterWatcher::~ControlCenterWatcher() {
    stop();
}

void ControlCenterWatcher::start() {
    if (thread_.joinable())
        return;
    std::uint64_t generation;
    {
        std::lock_guard lock(mutex_);
        stopping_ = false;
        hinted_ = false;
        watch_.reset();
        generation = ++generation_;
        // Screens are read here, on the main thread, and kept for notePress(), which then needs
        // only the mutex.
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            screensForHints_ = currentScreenFrames();
    }
    thread_ = std::thread([this, generation] { run(generation); });
    if (!pointerToken_ && qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        pointerToken_ = PointerHook::shared().subscribe([this](const PointerHook::Event &e) {
            if (e.kind == PointerHook::Event::Kind::press && (e.button == 1 || e.button == 3))
                notePress(e.position.x(), e.position.y());
        });
}

void ControlCenterWatcher::stop() {
    {
        // Set under the mutex so that the worker cannot check the flag, miss the notification and
        // sleep out its period.
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Reports already on their way to the main thread belong to the old generation and
        // are dropped there.
        ++generation_;
    }
    wake_.notify_all();
    // Joined with the mutex released, because the worker must take it again to leave its wait.
    if (thread_.joinable())
        thread_.join();
    std::lock_guard lock(mutex_);
    watch_.reset();
    if (pointerToken_) {
        PointerHook::shared().unsubscribe(pointerToken_);
        pointerToken_ = 0;
    }
}

bool ControlCenterWatcher::isRunning() const {
    return thread_.joinable();
}

bool ControlCenterWatcher::isOpen() const {
    std::lock_guard lock(mutex_);
    return watch_.isOpen();
}

int ControlCenterWatcher::pollCount() const {
    std::lock_guard lock(mutex_);
    return polls_;
}

void ControlCenterWatcher::notePress(double x, double y) {
    std::lock_guard lock(mutex_);
    if (stopping_ || !ControlCenterWatch::inMenuBarStrip(x, y, screensForHints_))
        return;
    // Just a flag: the worker turns it into a hint with its own clock reading, and several presses
    // before it wakes count as one.
    hinted_ = true;
    wake_.notify_all();
}

void ControlCenterWatcher::run(std::uint64_t generation) {
    // Held through each poll and released only while waiting, so isOpen() and pollCount() may
    // block for the length of a poll.
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (hinted_) {
            hinted_ = false;
            // Noted before the poll, so the period chosen below is already the fast one.
            watch_.noteUserActivity(clock_());
        }
        ++polls_;
        const auto report = watch_.poll(clock_(), *source_);
        if (report) {
            DebugLog::log(ControlCenterWatch::logLine(*report));
            // Destroying the context object discards calls still queued to it, so none runs on a
            // destroyed watcher.
            QMetaObject::invokeMethod(
                mainContext_.get(),
                [this, generation, open = report->open, rect = report->rect] {
                    {
                        // The guard ends before `onChange` runs, so the handler may itself call
                        // isOpen() or stop() without deadlock.
                        std::lock_guard guard(mutex_);
                        if (generation != generation_)
                            return;
                    }
                    if (onChange)
                        onChange(open, rect);
                },
                Qt::QueuedConnection);
        }
        const auto period = std::chrono::duration<double>(watch_.period());
        wake_.wait_for(lock, period, [this] { return stopping_ || hinted_; });
    }
}

} // namespace pictavo
