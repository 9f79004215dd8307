#pragma once

#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <functional>
#include <optional>

class QPainter;

namespace pictavo {

// Painting into a transparent offscreen image that covers a document rectangle: the flattened
// canvas, the tilted card's faces and the pictures below an effect all render through it.
namespace OffscreenImage {

inline constexpr long long maxPixels = 80'000'000;

// The largest density, at most ppp, at which the document rectangle's pixels (rounded as
// `render` rounds them) stay within maxPixels; ppp itself when they already do, 0 for an empty
// or non-finite size.
double fittingDensity(QSizeF pointSize, double ppp);

// Runs `body` into an ARGB32 premultiplied image covering the document rectangle (origin,
// pointSize) at `ppp` pixels per point, the image's device pixel ratio that density; nothing
// above maxPixels or for an empty size.
std::optional<QImage> render(QSizeF pointSize, QPointF origin, double ppp,
                             const std::function<void(QPainter &)> &body);

} // namespace OffscreenImage
} // namespace pictavo
