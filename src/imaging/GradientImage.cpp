/*
 * Paints two-colour gradients through one shared pixel loop, render, which takes a function from
 * pixel centre to ramp position. The linear variants go through linearShaped, which projects the
 * centre onto the line between the two points and then applies an easing function; the radial one
 * supplies its own distance formula. Size checks, the final clamp and premultiplication therefore
 * sit in one place for every kind of gradient.
 */
#include "imaging/GradientImage.h"

#include "imaging/PixelMat.h"
#include "platform/DebugLog.h"

#include <string>

namespace pictavo {

namespace {

using imaging::finiteOr;

imaging::Straight straight(const QColor &c) {
    const QColor rgb = c.toRgb();
    return {float(rgb.redF()), float(rgb.greenF()), float(rgb.blueF()), float(rgb.alphaF())};
}

template <class TOf>
QImage render(QSize size, const QColor &colour0, const QColor &colour1, TOf &&tOf) {
    // The product is taken in 64 bits, since a size such as 50000 × 50000 would overflow int
    // before the limit could reject it.
    if (size.width() <= 0 || size.height() <= 0 ||
        (long long)size.width() * size.height() > GradientImage::maxPixels) {
        DebugLog::log("GradientImage: refused size " + std::to_string(size.width()) + "x" +
                      std::to_string(size.height()));
        return {};
    }
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return {};
    const imaging::Straight a = straight(colour0), b = straight(colour1);
    const imaging::ChannelOrder o = imaging::channelOrder(out.format());
    for (int y = 0; y < size.height(); ++y) {
        uchar *d = out.scanLine(y);
        for (int x = 0; x < size.width(); ++x, d += 4) {
            const float t = float(std::clamp(tOf(x + 0.5, y + 0.5), 0.0, 1.0));
            imaging::storePremultiplied(d, o,
                                        {a.r + t * (b.r - a.r), a.g + t * (b.g - a.g),
                                         a.b + t * (b.b - a.b), a.a + t * (b.a - a.a)});
        }
    }
    return out;
}

template <class Shape>
QImage linearShaped(QSize size, QPointF p0, QPointF p1, const QColor &c0, const QColor &c1,
                    Shape &&shape) {
    const double x0 = finiteOr(p0.x(), 0), y0 = finiteOr(p0.y(), 0);
    const double dx = finiteOr(p1.x(), 0) - x0, dy = finiteOr(p1.y(), 0) - y0;
    const double len2 = dx * dx + dy * dy;
    return render(size, c0, c1, [&](double x, double y) {
        // Coinciding points would divide by zero, and points extremely far apart can overflow the
        // squared length to infinity; both cases yield a flat colour1.
        if (!(len2 > 0) || !std::isfinite(len2))
            return 1.0;
        // Clamping has to precede the shape: the smooth curve is not bounded outside 0 … 1, and t
        // = 2 would give −4, turning the far side back to colour0.
        return shape(std::clamp(((x - x0) * dx + (y - y0) * dy) / len2, 0.0, 1.0));
    });
}

} // namespace

QImage GradientImage::linear(QSize size, QPointF p0, QPointF p1, const QColor &colour0,
                             const QColor &colour1) {
    return linearShaped(size, p0, p1, colour0, colour1, [](double t) { return t; });
}

QImage GradientImage::smoothLinear(QSize size, QPointF p0, QPointF p1, const QColor &colour0,
                                   const QColor &colour1) {
    return linearShaped(size, p0, p1, colour0, colour1,
                        [](double t) { return t * t * (3.0 - 2.0 * t); });
}

QImage GradientImage::radial(QSize size, QPointF centre, double r0, double r1,
                             const QColor &colour0, const QColor &colour1) {
    const double cx = finiteOr(centre.x(), 0), cy = finiteOr(centre.y(), 0);
    r0 = std::max(finiteOr(r0, 0), 0.0);
    r1 = std::max(finiteOr(r1, 0), 0.0);
    return render(size, colour0, colour1, [&](double x, double y) {
        const double dist = std::hypot(x - cx, y - cy);
        // Equal radii are handled apart to avoid a zero divisor. With r1 below r0 the ramp simply
        // runs inward: for r0 = 10 and r1 = 5, distance 5 gives 1 and distance 10 gives 0.
        if (r1 == r0)
            return dist <= r0 ? 0.0 : 1.0;
        return (dist - r0) / (r1 - r0);
    });
}

} // namespace pictavo
