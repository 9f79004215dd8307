#pragma once

#include "video/playback/ExactFrames.h"
#include "video/sources/MovieDecoder.h"

#include <QImage>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace pictavo {

// The exact frames of one movie fetched on a thread of its own, so that a seek or a scrub never
// waits for a decode: the decoder stays open and positioned, a request far away seeks to the
// keyframe before it and decodes forward only as far as the frame asked for, the latest request
// wins (an older one still decoding is dropped), and a few frames after the last answer are
// decoded ahead, so playing on and stepping find them ready. Requests, the ready frames and the
// wait run on the caller's thread; answers come from the fetcher's threads.
//
// The fetcher's decoding yields to the GUI thread (playing on must not take its ticks), but the
// first picture after a seek is what a scrubbing user waits for: a second decoder of its own, on
// a thread that does not yield, decodes the keyframe before a far time while the exact frame
// decodes, and its picture is always delivered before the exact one.
class FrameFetcher {
public:
    struct Answer {
        std::uint64_t request = 0;
        double seconds = 0; // the time asked for
        double pts = 0;     // the frame's own time
        QImage image;
        bool exact = true; // false: the keyframe shown while the exact frame decodes
    };
    // Called on the fetcher's thread for every answer, the quick ones included.
    using Deliver = std::function<void(const Answer &)>;

    // Frames decoded ahead of the last answer, and how many before it stay ready.
    static constexpr std::size_t aheadFrames = 4;
    static constexpr std::size_t behindFrames = 2;
    // Each fetcher decodes on a thread of its own, several objects at once: few decoder threads
    // each give the first picture after a seek soonest, while a second still speeds the decode
    // forward to the exact frame.
    static constexpr int decoderThreads = 2;
    // Decoded frames the fetcher's decoder keeps for going back a little.
    static constexpr std::size_t keptBytes = std::size_t(48) << 20;

    // Null when the movie cannot be opened. `slack`: how far past a time a frame still counts
    // as showing there.
    static std::unique_ptr<FrameFetcher> open(const std::filesystem::path &movie, double slack,
                                              Deliver deliver);
    // Made over frames already opened (tests). `quick`: the decoder of the first picture after
    // a seek; without one the frames' own decode gives it.
    FrameFetcher(std::unique_ptr<ExactFrames> frames, double slack, Deliver deliver,
                 std::unique_ptr<MovieDecoder> quick = nullptr);
    ~FrameFetcher();
    FrameFetcher(const FrameFetcher &) = delete;
    FrameFetcher &operator=(const FrameFetcher &) = delete;

    // Asks for the frame showing at `seconds`; the answer comes through Deliver (first perhaps
    // a quick one, then the exact one) unless a later request overtakes it. Its number.
    std::uint64_t request(double seconds);
    // The frame showing at `seconds` when it is among the frames decoded ahead; none otherwise.
    // A hit moves the read position: the fetcher decodes on to stay ahead of it.
    std::optional<Answer> ready(double seconds);
    // Waits up to `timeoutMs` for the exact answer to `request` (or a later one); none on time
    // out or when it was overtaken.
    std::optional<Answer> awaitExact(std::uint64_t request, int timeoutMs);
    // Requests made and decodes dropped for a later request (tests and the bench).
    std::uint64_t lastRequest() const;
    int dropped() const;

private:
    void run();
    void runQuick();
    bool quickDone(std::uint64_t id) const; // lock held
    ExactFrames::Watch watchFor(std::uint64_t id);
    void serve(std::unique_lock<std::mutex> &lock);
    void decodeAhead(std::unique_lock<std::mutex> &lock);
    bool wantsAhead() const;                                        // lock held
    void keep(const Answer &frame, std::optional<double> previous); // lock held

    std::unique_ptr<ExactFrames> frames_;
    double slack_;
    Deliver deliver_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable answered_;
    bool quit_ = false;
    std::uint64_t requested_ = 0; // the latest request's number
    std::uint64_t settled_ = 0;   // the latest request answered (or that found no frame)
    std::optional<double> pending_;
    std::optional<Answer> lastExact_;
    // Consecutive frames around the last answer, oldest first; the last is the movie's last
    // when readyEnds_.
    std::deque<Answer> ready_;
    bool readyEnds_ = false;
    bool aheadStuck_ = false; // the decoder cannot go on from the last ready frame
    double readPos_ = 0;      // the time of the ready frame asked for last
    int dropped_ = 0;
    // The first picture after a seek: the request it is wanted for (0: none) and the last one
    // it was dealt with for (delivered, given up or overtaken); the exact answer waits for it.
    std::unique_ptr<MovieDecoder> quick_;
    std::optional<std::pair<std::uint64_t, double>> quickWanted_;
    std::uint64_t quickSettled_ = 0;
    std::condition_variable quickWake_;
    std::thread thread_;
    std::thread quickThread_;
};

} // namespace pictavo
