#pragma once

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace pictavo::term {

// The application's terminals share one main thread. While the user types into one of them,
// the others' bulk output is shown less often, and not at all while a key's echo is still
// awaited, so that the main thread is free to draw the echo when it comes. Each display
// coordinator is one participant, named by its address; times are its monotonic clock's.
class EchoPriority {
public:
    // A key's echo is waited for at most this long: a program that echoes nothing must not hold
    // the other terminals' pictures for longer.
    static constexpr std::uint64_t echoWaitNs = 50'000'000;
    // While an echo is awaited, a held frame looks again this often.
    static constexpr std::uint64_t echoRecheckNs = 4'000'000;
    // The frame interval of bulk output in the other terminals while the user types into one.
    static constexpr std::uint64_t typingFrameNs = 100'000'000;
    // How long after the last key the user still counts as typing.
    static constexpr std::uint64_t typingWindowNs = 150'000'000;

    static EchoPriority &application();

    // The user sent input through `participant` at `nowNs`: its echo is awaited from then.
    void noteInput(const void *participant, std::uint64_t nowNs);
    // `participant` drew its output: the echo it awaited is shown.
    void noteDisplayed(const void *participant);
    // The participant goes away.
    void forget(const void *participant);
    // How much longer a bulk frame of `participant`, due at `nowNs`, should wait when its last
    // frame was drawn at `lastFrameNs` (0 for none): 0 to draw it now.
    std::uint64_t bulkFrameDelay(const void *participant, std::uint64_t nowNs,
                                 std::uint64_t lastFrameNs) const;

private:
    struct Typing {
        std::uint64_t lastInputNs = 0;
        bool echoAwaited = false;
    };

    mutable std::mutex lock_;
    std::unordered_map<const void *, Typing> typing_;
};

} // namespace pictavo::term
