#pragma once

#include "video/sources/MovieDecoder.h"

#include <QImage>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace pictavo {

// Exact frames of a movie at any time, for a paused track, reverse play, scrubbing and the clip
// map. A time a little after the last one decodes on without a seek; any other seeks to the
// keyframe before it and decodes forward. The decoded frames of that run stay (up to
// maxCachedBytes, the oldest go first), so reverse play and scrubbing back decode a frame once.
class ExactFrames {
public:
    // How far past a time a frame still counts as showing there: rounding of the clock only.
    static constexpr double tolerance = 0.001;
    // Times up to this far past the last decoded frame are decoded on rather than sought.
    static constexpr double forwardWindow = 2.0;
    static constexpr std::size_t maxCachedBytes = std::size_t(256) << 20;

    // `maxBytes`: the decoded frames kept (at least the last two whatever their size);
    // `slack`: how far past a time a frame still counts as showing there.
    explicit ExactFrames(std::unique_ptr<MovieDecoder> decoder,
                         std::size_t maxBytes = maxCachedBytes, double slack = tolerance);

    // A frame with its time and the time of the frame decoded just before it in the same run
    // (none after a seek): two answers follow each other when one's `previous` is the other's
    // `pts`.
    struct Shown {
        double pts = 0;
        std::optional<double> previous;
        QImage image;
    };
    // Frames of a movie without alpha come as Format_RGB32 images over the same pixels: drawn
    // without blending, and telling whoever draws them that nothing shows through. Off by
    // default: some callers hand the frames on to code that wants premultiplied ARGB32.
    void setOpaqueImages(bool opaque) { opaqueImages_ = opaque; }
    // What a caller on another thread lets a long decode know: whether the answer is no longer
    // wanted (the decode stops and gives none), and where to send the first frame decoded after
    // a seek when the wanted one lies further on (a quick picture near the time).
    struct Watch {
        std::function<bool()> cancelled;
        std::function<void(const Shown &)> preview;
    };

    // The frame showing at `seconds`: the last whose time is at most seconds + slack, the
    // first frame before the movie's first, the last one past its end. The same frame asked
    // again gives the same image (the same cacheKey).
    std::optional<QImage> frame(double seconds);
    std::optional<Shown> shown(double seconds, const Watch *watch = nullptr);
    // The frame that follows the one at `pts` (decoding on when needed); none past the last
    // frame, when `pts` is not among the frames kept, or when cancelled.
    std::optional<Shown> after(double pts, const Watch *watch = nullptr);
    // The decoder has given its last frame.
    bool ended() const { return decoder_ && decoder_->ended(); }
    // Whether shown(seconds) repositions the decoder (rather than finding the frame kept or
    // decoding on to it).
    bool seeksFor(double seconds) const;
    // A decoded frame's image as these frames give it (opaque where setOpaqueImages asks).
    std::optional<QImage> imageOf(MovieDecoder &decoder, const AVFrame *frame) const;

    // How often the decoder was repositioned (tests and the bench).
    int seeks() const { return seeks_; }
    std::size_t cachedFrames() const { return run_.size(); }

private:
    struct Decoded {
        double pts = 0;
        AVFramePtr frame;
        std::size_t bytes = 0;
    };
    // How shown() gets to a time: among the frames kept, decoding on, or from a seek.
    enum class Reach { kept, onward, seek };
    Reach reach(double seconds) const;
    bool append(double pts, AVFramePtr frame);
    std::optional<Shown> answer(std::size_t index);

    std::unique_ptr<MovieDecoder> decoder_;
    std::deque<Decoded> run_; // consecutive frames in presentation order
    std::size_t bytes_ = 0;
    std::size_t maxBytes_;
    double slack_;
    // The time the last seek was made for: decoding on up to it never needs another seek.
    double seekedFor_ = -1;
    std::optional<std::pair<double, QImage>> lastImage_;
    int seeks_ = 0;
    bool opaqueImages_ = false;
};

} // namespace pictavo
