/*
 * Builds QPainterPath outlines whose corners are rounded, concave, chamfered or square. cornerPath
 * first works out where the outline leaves the edge before each corner and joins the edge after
 * it, then links these points clockwise from the top left, handing curved corners to appendArc.
 * appendTangentArc instead extends a path the caller has begun, starting at its current position.
 * No state is kept between calls.
 */
#include "document/text/CornerPath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace pictavo::CornerPath {

namespace {
double len(QPointF v) {
    return std::hypot(v.x(), v.y());
}
// Lengths of 0.001 or less give the zero vector, so a collapsed edge yields no offset instead of a
// division by zero.
QPointF unitOrZero(QPointF v) {
    const double l = len(v);
    return l > 0.001 ? v / l : QPointF(0, 0);
}
} // namespace

void appendArc(QPainterPath &path, QPointF from, QPointF to, QPointF c) {
    const double r = len(from - c);
    if (r <= 1e-4) {
        path.lineTo(to);
        return;
    }
    const double a0 = std::atan2(from.y() - c.y(), from.x() - c.x());
    const double a1 = std::atan2(to.y() - c.y(), to.x() - c.x());
    double sweep = a1 - a0;
    // Brings the sweep into (-pi, pi] so that the arc goes the short way: from 170 to -170 degrees
    // the raw difference is -340, which becomes 20.
    while (sweep <= -std::numbers::pi)
        sweep += 2 * std::numbers::pi;
    while (sweep > std::numbers::pi)
        sweep -= 2 * std::numbers::pi;
    // Handle length of the cubic; its sign follows the sweep, so both directions share the
    // formula. A quarter circle of radius 10 gives about 5.52.
    const double h = r * 4.0 / 3.0 * std::tan(sweep / 4);
    path.cubicTo(from + h * QPointF(-std::sin(a0), std::cos(a0)),
                 to + h * QPointF(std::sin(a1), -std::cos(a1)), to);
}

void appendTangentArc(QPainterPath &path, QPointF corner, QPointF next, double radius) {
    const QPointF current = path.currentPosition();
    const QPointF u1 = unitOrZero(corner - current), u2 = unitOrZero(next - corner);
    const double turn = u1.x() * u2.y() - u1.y() * u2.x();
    const double cosTurn = std::clamp(u1.x() * u2.x() + u1.y() * u2.y(), -1.0, 1.0);
    // A turn of zero also covers an edge that doubles straight back, where tan(turnAngle / 2)
    // below would grow without bound.
    if (radius <= 1e-4 || std::abs(turn) < 1e-9 || len(u1) == 0 || len(u2) == 0) {
        path.lineTo(corner);
        return;
    }
    // Distance from the corner to each tangent point: r x tan(turn / 2).
    const double turnAngle = std::acos(cosTurn);
    const double d = radius * std::tan(turnAngle / 2);
    const QPointF t1 = corner - u1 * d, t2 = corner + u2 * d;
    path.lineTo(t1);
    const double h = radius * 4.0 / 3.0 * std::tan(turnAngle / 4);
    path.cubicTo(t1 + u1 * h, t2 - u2 * h, t2);
}

QPainterPath roundedRect(const QRectF &rect, double radius) {
    QPainterPath p;
    const QRectF r = rect.normalized();
    // Normalizing first keeps width and height from being negative, so the upper bound cannot fall
    // below 0, as std::clamp requires.
    const double rr = std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2);
    if (rr <= 0)
        p.addRect(r);
    else
        p.addRoundedRect(r, rr, rr);
    return p;
}

QPainterPath cornerPath(const QRectF &rect, const std::vector<std::int64_t> &styles,
                        const std::vector<double> &radii, double grow) {
    const QRectF r = rect.normalized();
    const std::array<QPointF, 4> corners{r.topLeft(), r.topRight(), r.bottomRight(),
                                         r.bottomLeft()};
    const double half = std::min(r.width(), r.height()) / 2;
    std::array<int, 4> style{};
    std::array<QPointF, 4> pin, pout;
    for (int i = 0; i < 4; ++i) {
        // Clamping before the cast keeps a huge 64-bit value from wrapping onto a valid style.
        // Unknown styles end as -1 or 4 and are drawn with a sharp corner by the default case.
        style[i] = styles.size() == 4 ? int(std::clamp<std::int64_t>(styles[i], -1, 4)) : round;
        double radius = 0;
        if (style[i] != square) {
            radius = radii.size() == 4 ? std::min(half, radii[i] + grow) : std::min(half, grow);
            radius = std::max(radius, 0.0);
            if (std::isnan(radius))
                radius = 0;
        }
        const QPointF c = corners[i], prev = corners[(i + 3) % 4], next = corners[(i + 1) % 4];
        pin[i] = c + unitOrZero(prev - c) * radius;
        pout[i] = c + unitOrZero(next - c) * radius;
    }
    QPainterPath p;
    p.moveTo(pin[0]);
    for (int i = 0; i < 4; ++i) {
        switch (style[i]) {
        case chamfer:
            p.lineTo(pout[i]);
            break;
        case concave:
            appendArc(p, pin[i], pout[i], corners[i]);
            break;
        case round:
            // The centre is the corner mirrored across the chord: corner (0,0) with radius 10 has
            // pin (0,10) and pout (10,0), so the centre is (10,10). The concave case uses the
            // corner itself, which bends the arc inward.
            appendArc(p, pin[i], pout[i], pin[i] + pout[i] - corners[i]);
            break;
        default:
            p.lineTo(corners[i]);
            break;
        }
        p.lineTo(pin[(i + 1) % 4]);
    }
    p.closeSubpath();
    return p;
}

} // namespace pictavo::CornerPath
