/*
 * Keeps a copy of rendered pixels and a region telling which of them may be reused. keep fills
 * both, forget shrinks the region alone, and a repaint asks holds before restore, which checks
 * nothing itself.
 */
#include "canvas/render/TypedTextBackdrop.h"

#include "canvas/render/DevicePixelCopy.h"

#include <cmath>

namespace pictavo {

bool TypedTextBackdrop::servesScale(double dpr) {
    // 1 and 2 pass; 1.5 and 0.5 do not, and NaN fails the first comparison.
    return dpr >= 1 && dpr == std::floor(dpr);
}

void TypedTextBackdrop::clear() {
    picture_ = QImage();
    current_ = QRegion();
    dpr_ = 0;
}

void TypedTextBackdrop::forget(const QRegion &area) {
    current_ -= area;
}

bool TypedTextBackdrop::holds(const QRegion &region, const QSize &pixels, double dpr) const {
    return !picture_.isNull() && picture_.size() == pixels && dpr == dpr_ && !region.isEmpty() &&
           (region - current_).isEmpty();
}

void TypedTextBackdrop::keep(const QImage &frame, const QRegion &region, double dpr) {
    if (!servesScale(dpr) || frame.format() != QImage::Format_ARGB32_Premultiplied) {
        clear();
        return;
    }
    if (picture_.size() != frame.size() || dpr != dpr_) {
        picture_ = QImage(frame.size(), QImage::Format_ARGB32_Premultiplied);
        current_ = QRegion();
        dpr_ = dpr;
        // A failed allocation leaves a null picture with an empty current region, so holds answers
        // false and nothing is copied.
        if (picture_.isNull())
            return;
    }
    copyDevicePixels(frame, picture_, region, int(dpr));
    current_ += region;
}

void TypedTextBackdrop::restore(QImage &frame, const QRegion &region, double dpr) const {
    copyDevicePixels(picture_, frame, region, int(dpr));
    ++restored_;
}

} // namespace pictavo
