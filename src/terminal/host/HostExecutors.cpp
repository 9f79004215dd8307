/*
 * Supplies the places where parser work can run, the gate that limits parallel parsing, and the
 * choice between a parser thread and the main thread. A queued executor and its detached thread
 * share one State: submit and schedule add closures under its mutex and wake the loop, which runs
 * them one by one. ParseAdmission counts tickets, and each acquire needs one matching release, or
 * a waiter may never start.
 */
#include "terminal/host/HostExecutors.h"

#include "platform/Defaults.h"
#include "platform/Dispatch.h"

#include <atomic>
#include <cstdlib>
#include <sched.h>

namespace pictavo::term {

struct QueuedParserExecutor::State {
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<std::function<void()>> work;
    // Closures due at the same instant keep the order in which they were scheduled.
    std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> timers;
    bool stopping = false;

    void loop() {
        std::unique_lock lock(mutex);
        for (;;) {
            if (stopping)
                return;
            const auto now = std::chrono::steady_clock::now();
            std::function<void()> next;
            // A due timer goes before queued work, and one closure is taken per pass so that
            // stopping is checked again in between.
            if (!timers.empty() && timers.begin()->first <= now) {
                next = std::move(timers.begin()->second);
                timers.erase(timers.begin());
            } else if (!work.empty()) {
                next = std::move(work.front());
                work.pop_front();
            }
            if (next) {
                // The closure runs without the mutex because it may itself call submit or
                // schedule, which lock it.
                lock.unlock();
                next();
                // Destroyed before locking again: its captures may hold the last reference to the
                // executor, whose destructor takes this mutex.
                next = nullptr;
                lock.lock();
                continue;
            }
            // A new timer or new work notifies the loop, so a wait for a timer 5 s away is cut
            // short when one due in 1 s arrives.
            if (timers.empty())
                cv.wait(lock);
            else
                cv.wait_until(lock, timers.begin()->first);
        }
    }
};

QueuedParserExecutor::QueuedParserExecutor(std::string label)
    : label_(std::move(label)), state_(std::make_shared<State>()) {
    // The thread captures the state, not the executor, so it can finish its last closure after the
    // executor is gone.
    std::thread thread([state = state_] { state->loop(); });
    // Read before detach, after which the thread object no longer has an id.
    threadId_ = thread.get_id();
    thread.detach();
}

QueuedParserExecutor::~QueuedParserExecutor() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->cv.notify_all();
}

void QueuedParserExecutor::submit(std::function<void()> work) {
    {
        std::lock_guard lock(state_->mutex);
        state_->work.push_back(std::move(work));
    }
    state_->cv.notify_one();
}

void QueuedParserExecutor::schedule(double seconds, std::function<void()> work) {
    // Zero, negative and NaN delays all become due at once.
    const auto due = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(seconds > 0 ? seconds : 0));
    {
        std::lock_guard lock(state_->mutex);
        state_->timers.emplace(due, std::move(work));
    }
    state_->cv.notify_one();
}

bool QueuedParserExecutor::isOnExecutor() const {
    return std::this_thread::get_id() == threadId_;
}

void InlineMainExecutor::schedule(double seconds, std::function<void()> work) {
    Dispatch::onMainAfter(seconds, std::move(work));
}

bool InlineMainExecutor::isOnExecutor() const {
    return Dispatch::isMainThread();
}

int ParseAdmission::ticketsFor(int processorCount) {
    // 8 processors give 4 tickets, 5 give 2, and an unknown count of 0 also gives 2.
    return processorCount > 3 ? processorCount / 2 : 2;
}

ParseAdmission &ParseAdmission::shared() {
    static ParseAdmission admission([] {
        cpu_set_t set;
        CPU_ZERO(&set);
        int count = 0;
        // Counts the processors this process may run on, so one confined to 4 of 64 cores gets 2
        // tickets and not 32.
        if (::sched_getaffinity(0, sizeof set, &set) == 0)
            count = CPU_COUNT(&set);
        if (count <= 0)
            count = int(std::thread::hardware_concurrency());
        return ticketsFor(count);
    }());
    return admission;
}

void ParseAdmission::acquire(std::function<void()> start) {
    {
        std::lock_guard lock(mutex_);
        if (available_ <= 0) {
            waiters_.push_back(std::move(start));
            return;
        }
        --available_;
    }
    // Called outside the lock, since the work may release its ticket before it returns.
    start();
}

void ParseAdmission::release() {
    std::function<void()> next;
    {
        std::lock_guard lock(mutex_);
        if (waiters_.empty()) {
            ++available_;
            return;
        }
        // available_ stays unchanged here, so a newcomer cannot take the ticket ahead of the
        // waiter.
        next = std::move(waiters_.front());
        waiters_.pop_front();
    }
    next(); // the ticket passes straight to the first waiter
}

int ParseAdmission::available() const {
    std::lock_guard lock(mutex_);
    return available_;
}

std::size_t ParseAdmission::waiting() const {
    std::lock_guard lock(mutex_);
    return waiters_.size();
}

namespace {
std::atomic<bool> underTestHarness{false};
}

bool parserThreadChoice(const std::optional<std::string> &environment,
                        std::optional<bool> storedDefault, bool underTest) {
    // A set variable ends the search whatever it holds: both 0 and true mean no.
    if (environment)
        return *environment == "1";
    if (storedDefault)
        return *storedDefault;
    return !underTest;
}

bool parserThreadEnabled() {
    std::optional<std::string> environment;
    if (const char *value = std::getenv("KELVRA_PARSER_THREAD"))
        environment = value;
    std::optional<bool> stored;
    Defaults &defaults = Defaults::standard();
    // Asking has first keeps a missing key apart from a stored false, so the test harness rule can
    // still apply.
    if (defaults.has("parserThread"))
        stored = defaults.boolReading("parserThread");
    return parserThreadChoice(environment, stored, underTestHarness.load());
}

void setUnderTestHarness(bool underTest) {
    underTestHarness = underTest;
}

} // namespace pictavo::term
