#include "canvas/render/TypedTextBackdrop.h"

#include <cmath>
#include <cstring>

namespace pictavo {

namespace {

// `area` of the widget in device pixels at a whole `dpr`, inside `bounds`.
QRect devicePixels(const QRect &area, int dpr, const QRect &bounds) {
    return QRect(area.x() * dpr, area.y() * dpr, area.width() * dpr, area.height() * dpr)
        .intersected(bounds);
}

void copyPixels(const QImage &from, QImage &to, const QRegion &region, int dpr) {
    const QRect bounds = to.rect().intersected(from.rect());
    const auto bytes = std::size_t(4);
    for (const QRect &r : region) {
        const QRect d = devicePixels(r, dpr, bounds);
        if (d.isEmpty())
            continue;
        for (int y = d.top(); y <= d.bottom(); ++y)
            std::memcpy(to.scanLine(y) + std::size_t(d.left()) * bytes,
                        from.constScanLine(y) + std::size_t(d.left()) * bytes,
                        std::size_t(d.width()) * bytes);
    }
}

} // namespace

bool TypedTextBackdrop::servesScale(double dpr) {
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
        if (picture_.isNull())
            return;
    }
    copyPixels(frame, picture_, region, int(dpr));
    current_ += region;
}

void TypedTextBackdrop::restore(QImage &frame, const QRegion &region, double dpr) const {
    copyPixels(picture_, frame, region, int(dpr));
    ++restored_;
}

} // namespace pictavo
