#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace pictavo::term {

class MonotonicClock;

// The application's terminals share one main thread and the machine's cores. While the user
// types into one of them, the others' bulk output is shown less often, and read and parsed only
// in the pause after each echo (neither read, parsed nor shown while a key's echo is awaited),
// so that the processor and the main thread are free to carry the next key and its echo to the
// screen. Each display coordinator is one participant,
// named by its address; times are its monotonic clock's.
class EchoPriority {
public:
    // A key's echo is waited for at most this long: a program that echoes nothing must not hold
    // the other terminals' pictures for longer.
    static constexpr std::uint64_t echoWaitNs = 50'000'000;
    // Output held for an echo stays held this much longer once the echo is drawn: the display
    // server has still to put it on the screen, and the held terminals woken at once would take
    // the processor from it.
    static constexpr std::uint64_t echoSettleNs = 2'000'000;
    // While the user types into another terminal (within `typingWindowNs` of its last key), a
    // terminal's output is read and parsed in the pause after each echo reaches the screen, for
    // this long, and held otherwise: the next key then finds the processor free instead of busy
    // with a flood of output. A flood so held goes on at no less than a read per `echoWaitNs`,
    // and at full speed once the user stops typing; a program's occasional output fits the
    // pseudo-terminal's buffer and never waits for the read.
    static constexpr std::uint64_t typingReadNs = 8'000'000;
    // While an echo is awaited, a held frame looks again this often.
    static constexpr std::uint64_t echoRecheckNs = 4'000'000;
    // The frame interval of bulk output in the other terminals while the user types into one.
    static constexpr std::uint64_t typingFrameNs = 100'000'000;
    // How long after the last key the user still counts as typing.
    static constexpr std::uint64_t typingWindowNs = 150'000'000;
    // While the user types, a bulk frame due between two keys is drawn in the pause just after
    // an echo is shown, the moment the next key is least likely to arrive and wait behind it:
    // within this long after the echo, looking again this often for the pause.
    static constexpr std::uint64_t afterEchoNs = 4'000'000;
    static constexpr std::uint64_t afterEchoRecheckNs = 1'000'000;
    // However the user types (a key held down in a program that echoes nothing included), a
    // bulk frame is never held longer than this past when it fell due.
    static constexpr std::uint64_t longestHoldNs = 250'000'000;

    static EchoPriority &application();

    // The user sent input through `participant` at `nowNs`: its echo is awaited from then.
    void noteInput(const void *participant, std::uint64_t nowNs);
    // `participant` drew its output at `nowNs`: the echo it awaited is shown.
    void noteDisplayed(const void *participant, std::uint64_t nowNs);
    // The participant goes away.
    void forget(const void *participant);
    // How much longer a bulk frame of `participant` should wait at `nowNs`, when its last frame
    // was drawn at `lastFrameNs` (0 for none) and this one fell due at `dueNs`: 0 to draw it
    // now.
    std::uint64_t bulkFrameDelay(const void *participant, std::uint64_t nowNs,
                                 std::uint64_t lastFrameNs, std::uint64_t dueNs) const;
    // How much longer `participant` should hold its next read or slice of output at `nowNs`:
    // until another participant's awaited echo is shown and `echoSettleNs` more (at most
    // `echoWaitNs` after that key), and while that participant's user types on, outside the
    // `typingReadNs` after each echo; 0 to go on now.
    std::uint64_t outputHoldNs(const void *participant, std::uint64_t nowNs) const;
    // Blocks the calling (reading or parser) thread while `outputHoldNs` holds `participant`'s
    // output, waking as soon as an echo is shown, and for at most `echoWaitNs` in all: a key
    // held down in a program that echoes nothing, or typing, slows the other terminals' output,
    // never stops it.
    void waitForOtherEchoes(const void *participant, const MonotonicClock &clock);

private:
    struct Typing {
        std::uint64_t lastInputNs = 0;
        bool echoAwaited = false;
        // When the echo of the last key was shown; 0 until it is.
        std::uint64_t echoShownNs = 0;
    };

    std::uint64_t outputHoldLocked(const void *participant, std::uint64_t nowNs) const;

    mutable std::mutex lock_;
    std::condition_variable echoShown_;
    std::unordered_map<const void *, Typing> typing_;
};

} // namespace pictavo::term
