/*
 * Plays one decoration movie frame by frame. Each step() turns the running index into a canvas
 * time, asks whether the picture can differ from the last one, and either hands that one back or
 * renders over the transparent frame made in the constructor. The index advances even when
 * rendering fails, so a caller that needs a picture's position reads next() before step().
 */
#include "video/fcpxml/OverlayFrames.h"

#include "canvas/CanvasView.h"
#include "video/export/VideoObjectCompositor.h"
#include "video/fcpxml/VideoObjectInfos.h"
#include "video/playback/VideoTrack.h"

#include <cmath>

namespace pictavo {

OverlayFrames::OverlayFrames(const ResolveExport::Track &track, std::vector<Annotation> subset,
                             double startAt, double duration, int width, int height)
    : subset_(std::move(subset)), base_(ResolveExport::baseTime(track)), startAt_(startAt),
      width_(width), height_(height), clear_(VideoTrack::clearFrame(QSizeF(width, height))),
      compositor_(VideoObjectCompositor::prepare(videoObjectInfos(subset_))) {
    const double frames = duration * 30;
    // 0.5 s gives 15 frames; 0.02 s comes to 0.6 and, like a NaN or infinite length, gives 1.
    count_ = std::isfinite(frames) && frames >= 1 ? static_cast<std::int64_t>(frames) : 1;
}

OverlayFrames::~OverlayFrames() = default;

std::optional<QImage> OverlayFrames::step(CanvasView &canvas) {
    const std::int64_t i = next_++;
    const double t = base_ + startAt_ + double(i) / 30;
    ResolveExport::FrameCheck check = ResolveExport::frameIsDynamic(subset_, t, 1.0 / 30);
    if (!check.dynamic && previous_ && previousSignature_ == check.signature)
        return previous_;
    if (!clear_)
        return std::nullopt;
    if (compositor_)
        compositor_->setFrames(canvas, double(i) / 30, t);
    std::optional<QImage> image = ResolveExport::renderOver(canvas, *clear_, t, width_, height_);
    if (!image)
        return std::nullopt;
    ++rendered_;
    previous_ = image;
    // A frame that may change leaves no signature, so the next one is drawn afresh.
    if (check.dynamic)
        previousSignature_.reset();
    else
        previousSignature_ = std::move(check.signature);
    return image;
}

} // namespace pictavo
