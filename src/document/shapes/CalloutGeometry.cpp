/*
 * Computes the outlines of callouts and the anchor positions of counters and magnifiers from an
 * annotation's fields. For a callout, the plate is sized first from the dragged rectangle and the
 * text; the tail's two bases are then chosen on the side facing the tip and snapped to the plate's
 * edge. The result holds separate paths for the plate, for the tail triangle and for a tail fill
 * that reaches into the plate. The tail paths stay empty when the tip is unset, inside the plate
 * or too flat to draw.
 */
#include "document/shapes/CalloutGeometry.h"

#include "document/Annotation.h"
#include "document/shapes/PathHelpers.h"
#include "document/text/AnnotationFont.h"
#include "document/text/TextLayout.h"
#include "document/text/TextLineSetting.h"
#include "foundation/Localization.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace pictavo::CalloutGeometry {

namespace {

// Accepts the corners in any order: (10, 20) and (4, 50) give left 4, top 20, width 6, height 30.
QRectF spanned(QPointF a, QPointF b) {
    return QRectF(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(a.x() - b.x()),
                  std::abs(a.y() - b.y()));
}

// An exact (0, 0) marks a point as not set, so a tail tip or base placed exactly there counts as
// absent.
bool isZero(QPointF p) {
    return p.x() == 0 && p.y() == 0;
}

double len(QPointF v) {
    return std::hypot(v.x(), v.y());
}

double dotp(QPointF a, QPointF b) {
    return a.x() * b.x() + a.y() * b.y();
}

// Width and height of a text wrapped at `width`, as a text view would lay it out.
QSizeF measure(const QString &text, const QFont &font, double width) {
    using namespace TextLineSetting;
    // The descender is subtracted, so a negative one adds to the line height.
    const double lineSpacing = ascender(font) - descender(font) + leading(font);
    double w = 0;
    int lines = 0;
    for (const QString &para : TextLayout::paragraphs(text)) {
        for (const QString &line : TextLayout::wrapParagraph(para, font, width, 0)) {
            w = std::max(w, lineWidth(line.trimmed(), TextLayout::textAttrs(font)));
            ++lines;
        }
    }
    return {std::min(w, width), lines * lineSpacing};
}

// The floor of 2 is applied before the cap of half the shorter side, so the cap wins. On a 100 by
// 40 plate a radius of 30 becomes 20 and a radius of 0 becomes 2.
double cornerRadiusOf(const Annotation &a, const QRectF &plate) {
    return std::min(std::min(plate.width(), plate.height()) / 2, std::max(a.cornerRadius, 2.0));
}

} // namespace

// The plate keeps the dragged rectangle's top left corner and grows right and down when the text
// or the minimum size needs more room; it is never smaller than the rectangle. Empty text is
// measured as the placeholder.
QRectF calloutPlate(const Annotation &a) {
    const QRectF r = spanned(a.start, a.end);
    const QFont font =
        AnnotationFont::make(a.fontFamily, a.fontWeight, a.isItalic, fontSizeFactor * a.fontSize);
    const QString text = a.text.isEmpty() ? LE(QStringLiteral("テキスト")) : a.text;
    const QSizeF size = measure(text, font, measureWidth);
    return QRectF(r.left(), r.top(),
                  std::max({r.width(), std::ceil(size.width()) + marginW, minPlateW}),
                  std::max({r.height(), std::ceil(size.height()) + marginH, minPlateH}));
}

// Returns a point on the plate's outline together with the unit normal pointing into the plate
// there.
Snap snapToPlatePerimeter(QPointF p, const QRectF &plate, double rd, bool oval) {
    if (oval) {
        const QPointF c = plate.center();
        const double ax = std::max(plate.width() / 2, 0.5), by = std::max(plate.height() / 2, 0.5);
        QPointF d((p.x() - c.x()) / ax, (p.y() - c.y()) / by);
        // Scaling by the half axes turns the ellipse into a unit circle, where the direction is
        // normalised; the centre has no direction and goes to the right end. With half axes 50 and
        // 25, a point 60 above the centre lands 25 above it, with the inward normal pointing
        // straight down.
        d = len(d) > 1e-9 ? d / len(d) : QPointF(1, 0);
        const QPointF point(c.x() + ax * d.x(), c.y() + by * d.y());
        QPointF n((point.x() - c.x()) / (ax * ax), (point.y() - c.y()) / (by * by));
        if (len(n) > 1e-9)
            n /= len(n);
        return {point, -n};
    }
    const double r = std::clamp(rd, 0.0, std::min(plate.width(), plate.height()) / 2);
    // q is the closest point of the plate shrunk by the radius; stepping r from it towards p lands
    // on a straight side or a corner arc alike. For a plate from (0, 0) to (100, 40) with radius
    // 8, p = (120, 20) gives q = (92, 20) and the edge point (100, 20).
    const QPointF q(
        std::clamp(p.x(), plate.left() + r, std::max(plate.left() + r, plate.right() - r)),
        std::clamp(p.y(), plate.top() + r, std::max(plate.top() + r, plate.bottom() - r)));
    const QPointF v = p - q;
    if (len(v) > 1e-9)
        return {q + r * v / len(v), -v / len(v)};
    // Reached when p lies within the shrunken plate and v gives no direction, so the nearest side
    // is taken; ties go to top, bottom, left, then right.
    const double top = p.y() - plate.top(), bottom = plate.bottom() - p.y(),
                 left = p.x() - plate.left(), right = plate.right() - p.x();
    const double nearest = std::min({top, bottom, left, right});
    if (top == nearest)
        return {QPointF(p.x(), plate.top()), QPointF(0, 1)};
    if (bottom == nearest)
        return {QPointF(p.x(), plate.bottom()), QPointF(0, -1)};
    if (left == nearest)
        return {QPointF(plate.left(), p.y()), QPointF(1, 0)};
    return {QPointF(plate.right(), p.y()), QPointF(-1, 0)};
}

std::pair<QPointF, QPointF> calloutTailBases(const Annotation &a, const QRectF &plate) {
    const QPointF t = a.calloutTail;
    const double w = plate.width(), h = plate.height();
    const double rdc = cornerRadiusOf(a, plate);
    const double half = std::max(a.calloutTailWidth, 4.0) * 0.5;
    // The half width is 18% of the side or half the set tail width, whichever is larger, capped at
    // 40 and at 8 short of half the side. A side of 200 with a tail width of 20 gives 36.
    const double hw = std::min({std::max(half, 0.18 * w), 40.0, w / 2 - 8});
    const double hv = std::min({std::max(half, 0.18 * h), 40.0, h / 2 - 8});
    const double bottom = t.y() - plate.bottom(), top = plate.top() - t.y(),
                 left = plate.left() - t.x(), right = t.x() - plate.right();
    // The side the tip overshoots most carries the tail; for a tip inside the plate the values are
    // negative and the nearest side wins.
    const double side = std::max({bottom, top, left, right});
    QPointF b1, b2;
    if (bottom == side || top == side) {
        // Keeps both bases off the rounded corners. With left 0, right 200, radius 8 and half
        // width 36, the centre stays within 44 to 156. When the range is empty, the middle of the
        // side is used.
        const double lo = plate.left() + rdc + hw, hi = plate.right() - rdc - hw;
        const double x = lo > hi ? (lo + hi) / 2 : std::clamp(t.x(), lo, hi);
        const double y = bottom == side ? plate.bottom() : plate.top();
        b1 = QPointF(x - hw, y);
        b2 = QPointF(x + hw, y);
    } else {
        const double lo = plate.top() + rdc + hv, hi = plate.bottom() - rdc - hv;
        const double y = lo > hi ? (lo + hi) / 2 : std::clamp(t.y(), lo, hi);
        const double x = left == side ? plate.left() : plate.right();
        b1 = QPointF(x, y - hv);
        b2 = QPointF(x, y + hv);
    }
    // Each hand-placed base replaces its computed one independently. The snap afterwards brings it
    // back to the edge if the plate has since changed size.
    if (!isZero(a.calloutTailBase1))
        b1 = a.calloutTailBase1;
    if (!isZero(a.calloutTailBase2))
        b2 = a.calloutTailBase2;
    return {snapToPlatePerimeter(b1, plate, rdc, a.calloutOval).point,
            snapToPlatePerimeter(b2, plate, rdc, a.calloutOval).point};
}

Geometry calloutGeometry(const Annotation &a) {
    Geometry g;
    g.plate = calloutPlate(a);
    const QRectF &plate = g.plate;
    const QPointF t = a.calloutTail;
    const double w = plate.width(), h = plate.height();
    bool tail = !isZero(t);
    if (a.calloutOval) {
        g.platePath.addEllipse(plate);
        g.rd = std::min(w, h) / 2;
        const QPointF c = plate.center();
        const double ax = std::max(w / 2, 0.5), by = std::max(h / 2, 0.5);
        const double nx = (t.x() - c.x()) / ax, ny = (t.y() - c.y()) / by;
        // The tip must lie outside the ellipse, where the sum exceeds 1; the small margin drops a
        // tip sitting on the edge.
        tail = tail && nx * nx + ny * ny > 1.0001;
    } else {
        g.rd = cornerRadiusOf(a, plate);
        const std::int64_t style = a.cornerStyles.size() == 4 ? a.cornerStyles.front() : 1;
        g.platePath = PathHelpers::styledRoundedRect(plate, g.rd, style);
        // Measures from the shrunken plate, as the snap does, so the space cut off by a rounded
        // corner counts as outside. On the 100 by 40 plate with radius 8, the tip (99, 1) is about
        // 9.9 from (92, 8) and gets a tail.
        const double r = std::clamp(g.rd, 0.0, std::min(w, h) / 2);
        const QPointF q(
            std::clamp(t.x(), plate.left() + r, std::max(plate.left() + r, plate.right() - r)),
            std::clamp(t.y(), plate.top() + r, std::max(plate.top() + r, plate.bottom() - r)));
        tail = tail && len(t - q) > r + 0.001;
    }
    if (!tail)
        return g;
    const auto [b1, b2] = calloutTailBases(a, plate);
    // Twice the signed area of the triangle b1, t, b2: its size rejects a sliver, its sign gives
    // the winding.
    const double cross =
        (t.x() - b1.x()) * (b2.y() - b1.y()) - (t.y() - b1.y()) * (b2.x() - b1.x());
    if (std::abs(cross) < 0.5 || len(b2 - b1) < 1)
        return g;
    const double area = PathHelpers::pathSignedArea(g.platePath);
    QPainterPath tri;
    // The tail must wind the same way as the plate, since opposite windings cancel where they
    // overlap under a nonzero fill.
    if ((area > 0) != (cross > 0)) {
        tri.moveTo(b2);
        tri.lineTo(t);
        tri.lineTo(b1);
    } else {
        tri.moveTo(b1);
        tri.lineTo(t);
        tri.lineTo(b2);
    }
    tri.closeSubpath();
    g.tailPath = tri;

    const QPointF m1 = snapToPlatePerimeter(b1, plate, g.rd, a.calloutOval).inward;
    const QPointF m2 = snapToPlatePerimeter(b2, plate, g.rd, a.calloutOval).inward;
    // Moves the fill's bases up to 3 units into the plate so that the two fills overlap instead of
    // merely touching; a radius of 2 gives 1.5.
    const double k = std::min(0.75 * g.rd, 3.0);
    const QPointF p1 = b1 + k * m1, p2 = b2 + k * m2;
    std::vector<QPointF> poly;
    // A tip that is not beyond the edge's tangent at either base gets a plain triangle; otherwise
    // the outline also passes through the bases, so outside the plate it follows the tail's own
    // edges.
    if (dotp(t - b1, m1) >= 0 || dotp(t - b2, m2) >= 0)
        poly = {p1, t, p2};
    else
        poly = {p1, b1, t, b2, p2};
    double u = 0;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const QPointF p = poly[i], q = poly[(i + 1) % poly.size()];
        u += p.x() * q.y() - q.x() * p.y();
    }
    // u is twice the signed area; a nearly empty polygon has no dependable winding, so the plain
    // tail triangle serves as the fill.
    if (std::abs(u) >= 1) {
        if ((area > 0) != (u > 0))
            std::reverse(poly.begin(), poly.end());
        QPainterPath fill;
        fill.moveTo(poly.front());
        for (std::size_t i = 1; i < poly.size(); ++i)
            fill.lineTo(poly[i]);
        fill.closeSubpath();
        g.fillTailPath = fill;
    } else {
        g.fillTailPath = tri;
    }
    return g;
}

QPointF counterTailTip(const Annotation &a) {
    if (!isZero(a.calloutTail))
        return a.calloutTail;
    // Written so that a NaN scale also falls back to 0.2. At scale 1, s is 14 and the default tip
    // lies about 7.26 left of and 18.88 below the start point; shape 2 gives about 15.13 and
    // 14.41.
    const double s = 14 * (a.counterScale >= 0.2 ? a.counterScale : 0.2);
    if (a.counterShape == 2)
        return {a.start.x() - 1.081 * s, a.start.y() + 1.029 * s};
    return {a.start.x() - s + 0.4812 * s, a.start.y() - s + 2.3486 * s};
}

QRectF magnifierMonitorRect(const Annotation &a) {
    const QRectF m = spanned(a.magMonitorStart, a.magMonitorEnd);
    if (m.width() > 5 && m.height() > 5)
        return m;
    // Without a monitor rectangle larger than 5 both ways, one of twice the lens size is placed 24
    // to its right. A 50 by 40 lens at (10, 10) gives a 100 by 80 monitor at (84, 10).
    const QRectF lens = spanned(a.start, a.end);
    return QRectF(lens.right() + 24, lens.top(), std::max(2 * lens.width(), 24.0),
                  std::max(2 * lens.height(), 24.0));
}

} // namespace pictavo::CalloutGeometry
