#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace pictavo::term {

// Where a terminal host's parser work runs.
class TerminalExecutor {
public:
    virtual ~TerminalExecutor() = default;
    // Runs `work` on the executor (asynchronously where it has a thread of its own).
    virtual void submit(std::function<void()> work) = 0;
    // Runs `work` on the executor once `seconds` have passed.
    virtual void schedule(double seconds, std::function<void()> work) = 0;
    virtual bool isOnExecutor() const = 0;
};

// A serial parser thread with a timer list. Work and due timers run one at a time; the thread
// stops once the executor is released (work not yet started is dropped).
class QueuedParserExecutor final : public TerminalExecutor {
public:
    explicit QueuedParserExecutor(std::string label);
    ~QueuedParserExecutor() override;

    void submit(std::function<void()> work) override;
    void schedule(double seconds, std::function<void()> work) override;
    bool isOnExecutor() const override;
    const std::string &label() const { return label_; }

    struct State;

private:
    std::string label_;
    // Shared with the thread, which may outlive the executor when work on it releases the host.
    std::shared_ptr<State> state_;
    std::thread::id threadId_;
};

// Everything on the main thread: submitted work runs at once, on the calling thread.
class InlineMainExecutor final : public TerminalExecutor {
public:
    void submit(std::function<void()> work) override { work(); }
    void schedule(double seconds, std::function<void()> work) override;
    bool isOnExecutor() const override;
};

// The process-wide gate that bounds how many terminals parse at once: about half the cores,
// at least two. Waiting slices start in arrival order on the thread that frees a ticket.
class ParseAdmission {
public:
    static ParseAdmission &shared();
    static int ticketsFor(int processorCount);

    explicit ParseAdmission(int tickets) : available_(tickets) {}
    // Starts `start` now when a ticket is free (taking it), else once one is handed over.
    void acquire(std::function<void()> start);
    void release();
    int available() const;
    std::size_t waiting() const;

private:
    mutable std::mutex mutex_;
    int available_;
    std::deque<std::function<void()>> waiters_;
};

// A ticket taken from the shared admission: handed back when the last holder lets go of it.
struct ParseTicket {
    ParseTicket() = default;
    ParseTicket(const ParseTicket &) = delete;
    ParseTicket &operator=(const ParseTicket &) = delete;
    ~ParseTicket() { ParseAdmission::shared().release(); }
};

// Whether parsing runs on a parser thread: "KELVRA_PARSER_THREAD" decides when set (exactly
// "1" means yes), else the "parserThread" default when stored, else yes unless running under the
// test harness.
bool parserThreadChoice(const std::optional<std::string> &environment,
                        std::optional<bool> storedDefault, bool underTestHarness);
// The choice for this process, from its environment and the standard defaults.
bool parserThreadEnabled();
// Set by test mains that want the inline (main-thread) executor unless asked otherwise.
void setUnderTestHarness(bool underTest);

} // namespace pictavo::term
