#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <variant>
#include <vector>

namespace pictavo::term {

// Completed with true when a drain fence passes.
struct DrainToken {
    std::function<void(bool)> completion;
};

// Work that must come after everything submitted before it.
struct ControlKind {
    struct Ordered {
        std::function<void()> work; // changes the terminal; runs under the host lock
    };
    struct DrainFence {
        std::shared_ptr<DrainToken> token;
    };
    struct ReplayEnd {};
    struct GenerationBump {};
    std::variant<Ordered, DrainFence, ReplayEnd, GenerationBump> kind;
};

struct InputOp {
    struct Bytes {
        std::vector<std::uint8_t> bytes;
        std::function<void()> onDone; // once the whole chunk is parsed
    };
    struct Control {
        ControlKind kind;
        std::uint64_t target = 0; // starts once every operation up to this one completed
    };
    struct User {
        std::function<void()> work;
    };
    std::variant<Bytes, Control, User> op;
};

// The ordered queue through which every change to a terminal passes. Byte chunks are parsed one
// at a time in order; a control operation waits for its target and for earlier controls, and
// later bytes wait for it; user operations go at once unless an earlier drain fence waits.
class TerminalInputStream {
public:
    using Runner = std::function<void(std::uint64_t seq, InputOp op)>;

    // The operation's sequence number, or none when the stream is closed.
    std::optional<std::uint64_t> submit(InputOp op);
    std::optional<std::uint64_t> submitControlAfterAll(ControlKind kind);
    // Takes the next sequence number for bytes the caller parses itself, now, when nothing is
    // queued or running: later operations wait for its `markDone(seq, true)` as for queued bytes.
    // None while the stream is busy or closed.
    std::optional<std::uint64_t> claimIfIdle();
    void markDone(std::uint64_t seq, bool clearActiveBytes);
    // Ends a control operation: it no longer holds back the barrier, then it completes.
    void markControlDone(std::uint64_t seq);

    void setRunner(Runner runner);
    void close();
    bool isBusy() const;
    std::uint64_t completedThrough() const;

private:
    struct Pending {
        std::uint64_t seq;
        InputOp op;
    };
    std::optional<std::uint64_t> enqueue(const std::function<InputOp(std::uint64_t seq)> &make);
    void pump();

    mutable std::mutex lock_;
    std::uint64_t nextSeq_ = 1;
    std::vector<Pending> pending_;
    int pendingControls_ = 0;
    int pendingUsers_ = 0;
    std::uint64_t completedThrough_ = 0;
    std::set<std::uint64_t> inFlight_;
    std::set<std::uint64_t> inFlightControls_;
    std::optional<std::uint64_t> activeBytesSeq_;
    bool closed_ = false;
    Runner runner_;
};

} // namespace pictavo::term
