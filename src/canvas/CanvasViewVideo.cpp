/*
 * Forwards the adding and replacing of video objects to videoObjects_, and works out here how a
 * frame is cropped and when playback makes the automatic balance stale.
 */
#include "canvas/CanvasView.h"

#include <cmath>

namespace pictavo {

void CanvasView::addVideoObject(const std::filesystem::path &path, QPointF atImagePoint) {
    videoObjects_->add(path, atImagePoint);
}

bool CanvasView::debugReplaceVideoObjectSource(std::int64_t index,
                                               const std::filesystem::path &path) {
    return videoObjects_->replaceSource(index, path);
}

bool CanvasView::hasVideoObjects() const {
    const auto &list = document_.annotations();
    return std::any_of(list.begin(), list.end(),
                       [](const Annotation &a) { return !a.videoObjectPath.isEmpty(); });
}

QImage CanvasView::cropVideoFrame(const QImage &frame) const {
    return cropVideoFrame(frame, view_.videoCropRect, view_.videoFullFrameSize);
}

// The crop is measured in full-frame units and scaled to the frame at hand: with a full size of
// 1920x1080 and a 960x540 frame, a crop at x 100, 400 wide, becomes x 50, 200 wide.
QImage CanvasView::cropVideoFrame(const QImage &frame, const std::optional<QRectF> &crop,
                                  QSizeF full) {
    // Written as !(x > 0) so that a NaN size is refused along with zero and negative ones.
    if (!crop || !(full.width() > 0) || !(full.height() > 0) || frame.isNull())
        return frame;
    const double sx = frame.width() / full.width(), sy = frame.height() / full.height();
    const QRectF scaled(crop->x() * sx, crop->y() * sy, crop->width() * sx, crop->height() * sy);
    if (!std::isfinite(scaled.x()) || !std::isfinite(scaled.y()) ||
        !std::isfinite(scaled.width()) || !std::isfinite(scaled.height()))
        return frame;
    // toAlignedRect rounds outwards, so partly covered pixels are kept; the intersection then
    // stops the copy from reaching past the frame.
    const QRect cut = scaled.toAlignedRect().intersected(frame.rect());
    return cut.isEmpty() ? frame : frame.copy(cut);
}

void CanvasView::invalidateBalanceForFrame() {
    // The bound on the time keeps the quotient below within the range of a 64-bit integer.
    if (!document_.videoTime || !document_.framing.bgAutoBalance ||
        !std::isfinite(*document_.videoTime) || std::abs(*document_.videoTime) > 1e12)
        return;
    // Time is cut into steps of 0.2, so the balance is recomputed at most once per step: 1.3 gives
    // 6.5, hence bucket 6, and 1.35 stays in it.
    const auto bucket = static_cast<std::int64_t>(std::trunc(*document_.videoTime / 0.2));
    if (bucket == view_.lastBalanceFrameBucket)
        return;
    view_.lastBalanceFrameBucket = bucket;
    document_.cachedBalancedRect.reset();
    caches_.cardImages.dropBalance();
    autoBalance_.invalidate();
}

} // namespace pictavo
