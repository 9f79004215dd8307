#pragma once

#include "video/fcpxml/ResolveExport.h"

#include <QImage>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace pictavo {

class CanvasView;
class VideoObjectCompositor;

// The 30 fps frames of one decoration movie, drawn one at a time on a canvas the caller has lent
// with the decoration (CanvasLoan). A frame in which nothing can change and the same annotations
// show as in the previous one is that previous picture again; everything else is drawn afresh.
// GUI thread; the pictures it hands out may be encoded on any thread.
class OverlayFrames {
public:
    OverlayFrames(const ResolveExport::Track &track, std::vector<Annotation> subset, double startAt,
                  double duration, int width, int height);
    ~OverlayFrames();
    OverlayFrames(const OverlayFrames &) = delete;
    OverlayFrames &operator=(const OverlayFrames &) = delete;

    const std::vector<Annotation> &subset() const { return subset_; }
    // False when no transparent frame of the size could be had: nothing can be drawn.
    bool usable() const { return clear_.has_value(); }
    // The integer part of duration × 30, at least 1.
    std::int64_t count() const { return count_; }
    // The frame that step() draws next.
    std::int64_t next() const { return next_; }
    bool done() const { return next_ >= count_; }
    // Frame next() on the lent canvas, or the previous picture when nothing changed; none when
    // it did not render (that frame is left out). Moves on to the next frame either way.
    std::optional<QImage> step(CanvasView &canvas);
    // How many frames were drawn afresh so far.
    std::int64_t rendered() const { return rendered_; }

private:
    std::vector<Annotation> subset_;
    double base_ = 0;
    double startAt_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::int64_t count_ = 1;
    std::int64_t next_ = 0;
    std::int64_t rendered_ = 0;
    std::optional<QImage> clear_;
    std::unique_ptr<VideoObjectCompositor> compositor_;
    std::optional<QImage> previous_;
    std::optional<std::vector<std::int64_t>> previousSignature_;
};

} // namespace pictavo
