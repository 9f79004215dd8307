/*
 * Holds the drawn rows as an image in device pixels and a stale region in view coordinates.
 * Invalidations only mark; prepare then settles the image and turns the marks into the region,
 * redraw paints that region, and blit copies out. Each paint must keep this order, or stale rows
 * reach the screen.
 */
#include "video/timeline/TimelineDrawingCache.h"

#include <QPainter>
#include <cmath>

namespace pictavo {

void TimelineDrawingCache::invalidateAll() {
    allStale_ = true;
}

void TimelineDrawingCache::invalidateBand(double y0, double y1, int above, int below) {
    if (allStale_ || image_.isNull())
        return;
    // Rounded outwards so that partly covered pixels count: 10.4 to 20.2 with the default margins
    // becomes -20 to 41, before clipping to the area.
    const int top = int(std::floor(y0)) - above;
    const int bottom = int(std::ceil(y1)) + below;
    stale_ += QRect(area_.left(), top, area_.width(), bottom - top).intersected(area_);
}

void TimelineDrawingCache::prepare(const QRect &area, int ratio, QImage::Format format,
                                   const TimelineDrawingInputs &inputs,
                                   const std::vector<float> &basePeaks) {
    if (!(inputs == inputs_) || basePeaks != basePeaks_) {
        inputs_ = inputs;
        basePeaks_ = basePeaks;
        allStale_ = true;
    }
    const QSize pixels = area.size() * ratio;
    if (image_.isNull() || ratio != ratio_ || image_.format() != format ||
        image_.size() != pixels) {
        image_ = QImage(pixels, format);
        image_.setDevicePixelRatio(ratio);
        ratio_ = ratio;
        area_ = area;
        allStale_ = true;
    } else if (area != area_) {
        // A scroll: the rows still showing keep their pixels, moved by as much.
        if (!allStale_) {
            QImage moved(pixels, format);
            moved.setDevicePixelRatio(ratio);
            QPainter p(&moved);
            // Plain copying, as the new image's pixels are uninitialised and must not be blended
            // with.
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(QPointF(area_.topLeft() - area.topLeft()), image_);
            p.end();
            image_ = std::move(moved);
            // Stale rectangles are in view coordinates, so a scroll does not shift them; the newly
            // shown strip joins them.
            stale_ = stale_.intersected(area) + (QRegion(area) - QRegion(area_));
        }
        area_ = area;
    }
    if (allStale_) {
        stale_ = QRegion(area_);
        allStale_ = false;
    }
    stale_ &= QRegion(area_);
}

void TimelineDrawingCache::redraw(const std::function<void(QPainter &, const QRect &)> &draw) {
    if (image_.isNull() || stale_.isEmpty())
        return;
    for (const QRect &r : stale_) {
        QPainter p(&image_);
        p.translate(-area_.topLeft());
        p.setClipRect(r);
        draw(p, r);
    }
    stale_ = QRegion();
}

void TimelineDrawingCache::blit(QPainter &p, const QRect &dirty) const {
    const QRect part = dirty.intersected(area_);
    if (image_.isNull() || part.isEmpty())
        return;
    // The source is counted in device pixels: at ratio 2, a part 10 points into the area starts at
    // pixel 20.
    const QRect source((part.topLeft() - area_.topLeft()) * ratio_, part.size() * ratio_);
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QRectF(part), image_, QRectF(source));
    p.restore();
}

} // namespace pictavo
