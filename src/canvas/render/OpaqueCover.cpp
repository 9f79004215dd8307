/*
 * Gathers the device pixels that opaque pictures fill, to tell whether a rectangle is hidden by
 * those from a given index on. add() stores a picture's whole pixels with its index, from() unites
 * those at or above an index, and hides() checks that nothing of the rectangle is left over.
 * Rounding goes inward, so a partly covered pixel does not count.
 */
#include "canvas/render/OpaqueCover.h"

#include "canvas/painters/ObjectShadows.h"
#include "document/Annotation.h"

#include <QImage>
#include <algorithm>
#include <cmath>

namespace pictavo {

namespace {

// Device coordinates past this are left uncovered: the whole-pixel rounding is not exact there.
constexpr double maxDeviceCoordinate = 1e6;

} // namespace

QRect OpaqueCover::innerPixels(const QRectF &r) {
    const double values[4] = {r.left(), r.top(), r.right(), r.bottom()};
    if (!std::all_of(std::begin(values), std::end(values), [](double v) {
            return std::isfinite(v) && std::abs(v) < maxDeviceCoordinate;
        }))
        return {};
    // QRect's far corner is inclusive, hence the -1: an extent from 10.2 to 20.7 gives pixels 11
    // to 19, and one from 10.2 to 10.8 gives 11 to 9, which is invalid and returned as empty.
    const QRect inner(QPoint(int(std::ceil(r.left())), int(std::ceil(r.top()))),
                      QPoint(int(std::floor(r.right())) - 1, int(std::floor(r.bottom())) - 1));
    return inner.isValid() ? inner : QRect();
}

void OpaqueCover::add(std::size_t index, const QRectF &deviceBox, const QRectF &deviceClip) {
    const QRect pixels = innerPixels(deviceBox.normalized()) & innerPixels(deviceClip.normalized());
    if (!pixels.isEmpty())
        pictures_.emplace_back(index, pixels);
}

QRegion OpaqueCover::from(std::size_t first) const {
    QRegion covered;
    for (const auto &[at, pixels] : pictures_)
        if (at >= first)
            covered += pixels;
    return covered;
}

bool OpaqueCover::hides(std::size_t first, const QRect &device) const {
    if (device.isEmpty() || pictures_.empty())
        return false;
    // Several pictures may hide it together: columns 0 to 59 and 50 to 99 cover 0 to 99.
    return (QRegion(device) - from(first)).isEmpty();
}

bool OpaqueCover::opaqueObject(const Annotation &shown, const QImage &frame) {
    // The frame's format decides, not its pixels: a fully opaque image in a format with alpha is
    // turned down.
    if (shown.tool != Tool::object || frame.isNull() || frame.hasAlphaChannel())
        return false;
    if (!(shown.opacity >= 1) || shown.rotation != 0 || shown.flipH || shown.flipV ||
        shown.yaw != 0 || shown.pitch != 0 || shown.knockout || shown.halftoneOn ||
        shown.smartInvert.mode != 0 || (shown.maskShape >= 1 && shown.maskShape <= 6) ||
        shown.maskUID != 0 || shown.clipMaskUID != 0)
        return false;
    // A knockout shadow leaves the body undrawn; an inner shadow is drawn over it.
    const std::vector<ShadowSpec> specs = ObjectShadows::resolved(shown);
    return std::none_of(specs.begin(), specs.end(), [](const ShadowSpec &s) {
        return s.knockout || s.type == ShadowSpec::Kind::inner;
    });
}

} // namespace pictavo
