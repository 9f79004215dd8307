/*
 * Draws the tray camera as a raster image and as an SVG, both from the same body and lens paths,
 * and draws the stop icon separately. The paths use their own coordinates, which `image` and
 * `symbolicSvg` each shrink by 0.9, so a change to that factor or to the pen width has to be made
 * in both. `heartbeatScale` computes a pulsing factor of the kind `image` takes as `dotScale`. No
 * state is kept between calls.
 */
#include "app/status/MenuBarIcon.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QTransform>
#include <array>
#include <cmath>
#include <numbers>

namespace pictavo::MenuBarIcon {

namespace {

double pointAngleDegrees(QPointF centre, QPointF p) {
    // Qt's arc angles run counter-clockwise on screen, where y grows downwards.
    return std::atan2(-(p.y() - centre.y()), p.x() - centre.x()) * 180 / std::numbers::pi;
}

// Points that coincide give a zero vector instead of a division by zero.
QPointF unitTowards(QPointF from, QPointF to) {
    const QPointF d = to - from;
    const double len = std::hypot(d.x(), d.y());
    return len > 0 ? d / len : QPointF();
}

// The transparent square an icon of `side` points is painted into, at `scale` pixels a point.
QImage blankIcon(double scale) {
    const int px = int(std::lround(side * scale));
    QImage img(px, px, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so it has to be cleared before painting.
    img.fill(Qt::transparent);
    return img;
}

} // namespace

// Rounds the corner between the path's current position and `toward`, ending at the second tangent
// point rather than at `toward`. From (16, 5.5) with corner (18, 5.5), `toward` (18, 7.5) and
// radius 2, the angle is 90 degrees, the centre is (16, 7.5), and the arc starts at 90 degrees and
// sweeps -90.
void addTangentArc(QPainterPath &path, QPointF corner, QPointF toward, double radius) {
    const QPointF u1 = unitTowards(corner, path.currentPosition());
    const QPointF u2 = unitTowards(corner, toward);
    // Rounding can push the dot product just past 1, where `acos` gives no number.
    const double cosTheta = std::clamp(u1.x() * u2.x() + u1.y() * u2.y(), -1.0, 1.0);
    const double theta = std::acos(cosTheta);
    if (radius <= 0 || theta < 1e-6 || std::abs(theta - std::numbers::pi) < 1e-6) {
        // Straight on or doubling back: no corner to round.
        path.lineTo(corner);
        return;
    }
    const double along = radius / std::tan(theta / 2);
    const QPointF t1 = corner + u1 * along;
    const QPointF t2 = corner + u2 * along;
    // The two directions cannot cancel out here, because the straight case has already returned.
    QPointF bisector = u1 + u2;
    bisector /= std::hypot(bisector.x(), bisector.y());
    const QPointF centre = corner + bisector * (radius / std::sin(theta / 2));
    path.lineTo(t1);
    const double start = pointAngleDegrees(centre, t1);
    double sweep = pointAngleDegrees(centre, t2) - start;
    // Takes the short way round: angles of -90 and 180 differ by 270, which becomes -90.
    while (sweep > 180)
        sweep -= 360;
    while (sweep < -180)
        sweep += 360;
    path.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), start,
               sweep);
}

// The outline runs clockwise on screen from the left foot of the top hump. Each corner's tangent
// points are the ends of the straight lines beside it, so a new radius means moving those ends
// too.
QPainterPath bodyPath() {
    QPainterPath p;
    p.moveTo(6, 5.5);
    p.lineTo(7.25, 3);
    p.lineTo(12.75, 3);
    p.lineTo(14, 5.5);
    p.lineTo(16, 5.5);
    addTangentArc(p, {18, 5.5}, {18, 7.5}, 2);
    p.lineTo(18, 14.5);
    addTangentArc(p, {18, 16.5}, {16, 16.5}, 2);
    p.lineTo(4, 16.5);
    addTangentArc(p, {2, 16.5}, {2, 14.5}, 2);
    p.lineTo(2, 7.5);
    addTangentArc(p, {2, 5.5}, {4, 5.5}, 2);
    p.closeSubpath();
    return p;
}

QPainterPath lensPath() {
    QPainterPath p;
    p.addEllipse(QRectF(6.75, 7.5, 6.5, 6.5));
    return p;
}

QString symbolicSvg() {
    // The same pen as `image`, in the same 0.9 scale, widened into an outline to be filled.
    QPainterPathStroker stroker;
    stroker.setWidth(1.5);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    QPainterPath outline = stroker.createStroke(bodyPath()) + stroker.createStroke(lensPath());
    outline = QTransform::fromScale(0.9, 0.9).map(outline);
    // Fixed notation with three decimals keeps exponents out of the path data.
    const auto n = [](double v) { return QString::number(v, 'f', 3); };
    QString d;
    for (int i = 0; i < outline.elementCount(); ++i) {
        const QPainterPath::Element e = outline.elementAt(i);
        if (e.isMoveTo()) {
            d += QStringLiteral("M%1 %2").arg(n(e.x), n(e.y));
        } else if (e.isLineTo()) {
            d += QStringLiteral("L%1 %2").arg(n(e.x), n(e.y));
        } else if (e.isCurveTo() && i + 2 < outline.elementCount()) {
            const QPainterPath::Element c2 = outline.elementAt(i + 1);
            const QPainterPath::Element to = outline.elementAt(i + 2);
            d += QStringLiteral("C%1 %2 %3 %4 %5 %6")
                     .arg(n(e.x), n(e.y), n(c2.x), n(c2.y), n(to.x), n(to.y));
            // A curve takes three elements, the first control point and two data elements, so the
            // two already written are skipped.
            i += 2;
        }
    }
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" "
                          "viewBox=\"0 0 %1 %1\">\n<path fill=\"#bebebe\" fill-rule=\"nonzero\" "
                          "d=\"%2\"/>\n</svg>\n")
        .arg(n(side), d);
}

QImage image(double scale, const QColor &ink, bool badged, bool dot, double dotScale) {
    QImage img = blankIcon(scale);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    p.save();
    p.scale(0.9, 0.9);
    QPen pen(ink, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(bodyPath());
    p.drawPath(lensPath());
    // Drops the 0.9 scale, so the badge is placed in the icon's own points.
    p.restore();
    if (badged) {
        const double u = side / 16;
        // Erases by the brush's alpha, so its colour is irrelevant. The hole has radius 4u and the
        // full dot 2.9u around the same centre, leaving a clear ring 1.1u wide. With `dot` false
        // the hole stays empty.
        p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(QRectF(9 * u, -0.9 * u, 8 * u, 8 * u));
        // Without this the dot would erase as well instead of being painted.
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        if (dot) {
            const double d = 5.8 * u * dotScale;
            const QPointF centre(13 * u, 3.1 * u);
            p.setBrush(QColor(255, 59, 48));
            p.drawEllipse(QRectF(centre.x() - d / 2, centre.y() - d / 2, d, d));
        }
    }
    return img;
}

QImage stopImage(double scale) {
    QImage img = blankIcon(scale);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 59, 48));
    // The disc and the square drawn over it share the centre (9, 9).
    p.drawEllipse(QRectF(1, 1, 16, 16));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(6, 6, 6, 6), 1, 1);
    return img;
}

// One beat lasts 1.6 in the unit of `t`, and a negative `t` counts as 0. At 0.096, `f` is 0.06,
// halfway to the first key time, so the result is 0.87.
double heartbeatScale(double t) {
    // Times must rise strictly, since each gap is a divisor, and must pair with `values` by index.
    static constexpr std::array<double, 6> times{0, 0.12, 0.28, 0.42, 0.6, 1.0};
    static constexpr std::array<double, 6> values{1.0, 0.74, 1.0, 0.82, 1.0, 1.0};
    double f = std::fmod(std::max(0.0, t), 1.6) / 1.6;
    for (std::size_t i = 1; i < times.size(); ++i) {
        if (f <= times[i]) {
            const double k = (f - times[i - 1]) / (times[i] - times[i - 1]);
            // Ease in and out between the key frames.
            const double eased = k * k * (3 - 2 * k);
            return values[i - 1] + (values[i] - values[i - 1]) * eased;
        }
    }
    // Reached when `f` is not a number, as for an infinite `t`.
    return 1.0;
}

} // namespace pictavo::MenuBarIcon
