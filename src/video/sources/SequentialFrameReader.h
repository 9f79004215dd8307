#pragma once

#include <QColorSpace>
#include <QImage>
#include <filesystem>
#include <memory>
#include <optional>

#include "video/sources/BGRAConverter.h"

namespace pictavo {

// The frames of a range of a movie, decoded strictly forward: for the movie clips and video
// objects drawn frame by frame (the live preview, the export's compositing). Each frame is
// decoded once and turned into an image once, and only when it is asked for.
//
// Calling order: make() for a start time, optionally set zeroCopy, then frame(at) with times
// that never decrease; a caller that needs an earlier time makes a new reader. One thread at a
// time.
class SequentialFrameReader {
public:
    // A reader of the first video stream of `url` over [max(from, 0), that + max(to − that,
    // 0.05) + 0.5 s]: the range runs half a second past `to`. Null when `from` or `to` is not
    // finite, the file cannot be opened, holds no video stream, or its decoder cannot start.
    static std::unique_ptr<SequentialFrameReader> make(const std::filesystem::path &url,
                                                       double from, double to);
    ~SequentialFrameReader();
    SequentialFrameReader(const SequentialFrameReader &) = delete;
    SequentialFrameReader &operator=(const SequentialFrameReader &) = delete;

    // Images share the converted frame's memory instead of copying it (the export sets it; the
    // live preview keeps copies). Set right after make().
    bool zeroCopy = false;

    // The frame showing at source time t: the last frame whose time is at most t + 0.017 s
    // (half a frame at 30 fps absorbs rounded clock times). The same frame asked again gives the
    // very same image (the same cacheKey). Past the end of the range, or after a decoding error,
    // the last frame; none before the first frame or when the range holds none.
    std::optional<QImage> frame(double t);

    // The decoded frame showing at source time t, as frame(t) picks it, as it came from the
    // decoder (its own pixel format and colour tags, no conversion): a new reference, null when
    // frame(t) would give none. The two may be asked in turn with times that never decrease.
    AVFramePtr decoded(double t);

    // The presentation time of the frame frame(at) returned last (tests and diagnostics).
    std::optional<double> shownTime() const;

    // An image of a decoded BGRA frame, sharing its memory (zeroCopy) or copied; tagged with
    // bufferColorSpace. None for anything but a packed BGRA frame.
    static std::optional<QImage> cgImage(const AVFrame *bgra, bool zeroCopy);
    // The colour space a frame's tags describe, else sRGB.
    static QColorSpace bufferColorSpace(const AVFrame *frame);

    // How far past a requested time a frame still counts as showing.
    static constexpr double tolerance = 0.017;

private:
    SequentialFrameReader();
    // Decodes up to the frame showing at t; false when there is none.
    bool advance(double t);
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace pictavo
