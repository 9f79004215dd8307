/*
 * Draws a numbered badge from the outside in: ring 2, ring 1, the body, then the label, each laid
 * over the one before. counterBadgePath supplies the one outline that both rings and the body are
 * built from, and counterLabelPath the glyphs. Everything is centred on the annotation's start and
 * scaled by counterScale, which is held to at least 0.2 in each place that reads it; these limits
 * must agree or rings, tail and label no longer fit the body.
 */
#include "canvas/painters/CounterPainter.h"

#include "canvas/painters/AutoContrast.h"
#include "canvas/painters/FillRasterCache.h"
#include "canvas/painters/PaintStep.h"
#include "canvas/painters/PainterSet.h"
#include "canvas/painters/ShapePainter.h"
#include "document/Annotation.h"
#include "document/paint/GradientSpecOps.h"
#include "document/shapes/CalloutGeometry.h"
#include "document/text/AnnotationFont.h"
#include "document/text/TextGlyphOutlines.h"
#include "document/text/TextLayout.h"
#include "document/text/TextLineSetting.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace pictavo::CounterPainter {

QString counterNumberString(std::int64_t n, std::int64_t style) {
    if (style == 1 && n >= 1 && n <= 3999) {
        // Taking the largest value that fits each time works because the subtractive pairs are in
        // the table: 1994 gives M, CM, XC, IV. The entries must stay in falling order.
        static const std::pair<int, const char *> table[] = {
            {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
            {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"}};
        QString out;
        for (const auto &[value, letters] : table)
            while (n >= value) {
                out += QLatin1String(letters);
                n -= value;
            }
        return out;
    }
    if ((style == 2 || style == 3) && n >= 1) {
        const char16_t first = style == 2 ? u'A' : u'a';
        QString out;
        std::int64_t m = 0;
        do {
            // There is no zero digit, hence the subtraction before each division. For 28, m is 27,
            // which gives B and leaves n = 1; then m is 0, which gives A and ends the loop: AB. 26
            // stops after a single Z.
            m = n - 1;
            out.prepend(QChar(char16_t(first + m % 26)));
            n = m / 26;
        } while (m >= 26);
        return out;
    }
    return QString::number(n);
}

QPainterPath counterBalloonPath(const QRectF &rect, bool yDown) {
    const double R = std::min(rect.width(), rect.height()) / 2;
    const double cx = rect.center().x(), cy = rect.center().y();
    const double sy = yDown ? 1 : -1;
    const auto pt = [&](double dx, double dy) { return QPointF(cx + dx * R, cy + sy * dy * R); };
    QPainterPath path;
    // Qt's arcs run counter-clockwise on screen for positive sweeps (y down): negate angles.
    const QRectF box(cx - R, cy - R, 2 * R, 2 * R);
    // With y down the arc starts at the lower left, about (-0.86, 0.50) in units of R, and runs
    // clockwise over the top to about (-0.56, 0.83). The 25.7 degrees left open are where the tail
    // goes; its tip is rounded by the cubic, and closing the path leads back to the start of the
    // arc.
    const double a0 = 149.8, sweep = 334.3;
    path.arcMoveTo(box, yDown ? -a0 : a0);
    path.arcTo(box, yDown ? -a0 : a0, yDown ? -sweep : sweep);
    path.lineTo(pt(-0.993, 1.029));
    path.cubicTo(pt(-1.049, 1.05), pt(-1.101, 0.997), pt(-1.081, 0.942));
    path.closeSubpath();
    return path;
}

QPainterPath counterSquareBalloonPath(const QRectF &r, double radius, bool yDown) {
    const double w = r.width(), h = r.height();
    const double c = radius > 0.5 ? radius : h * 24 / 144;
    // A radius of 0.5 or less is replaced by a sixth of the height, and the result never exceeds
    // 0.35 of the shorter side. In a 28 x 28 rect, radius 0 gives about 4.67 and radius 20 gives
    // 9.8.
    const double p = std::min(0.35 * std::min(w, h), std::max(c, 1.0));
    const double k = 0.5523;
    // y offsets measured down from the top (y down) or up from the bottom (y up) give the same
    // picture.
    const auto Y = [&](double fromTop) { return yDown ? r.top() + fromTop : r.bottom() - fromTop; };
    const double x0 = r.left(), x1 = r.right();
    QPainterPath path;
    path.moveTo(x0 + p, Y(0));
    path.lineTo(x1 - p, Y(0));
    path.cubicTo(x1 - p + k * p, Y(0), x1, Y(p - k * p), x1, Y(p));
    path.lineTo(x1, Y(h - p));
    path.cubicTo(x1, Y(h - p + k * p), x1 - p + k * p, Y(h), x1 - p, Y(h));
    path.lineTo(x0 + 0.45 * w, Y(h));
    // The tail leaves the rect: in a 28-high badge it reaches about 5 beyond the edge, so the
    // path's bounds are larger than `r`.
    path.lineTo(x0 + 0.2406 * w, Y(1.1743 * h));
    path.cubicTo(x0 + 0.2163 * w, Y(1.195 * h), x0 + 0.18125 * w, Y(1.1757 * h), x0 + 0.18125 * w,
                 Y(1.141 * h));
    path.lineTo(x0 + 0.18125 * w, Y(h));
    path.lineTo(x0 + p, Y(h));
    path.cubicTo(x0 + p - k * p, Y(h), x0, Y(h - p + k * p), x0, Y(h - p));
    path.lineTo(x0, Y(p));
    path.cubicTo(x0, Y(p - k * p), x0 + p - k * p, Y(0), x0 + p, Y(0));
    path.closeSubpath();
    return path;
}

namespace {

std::int64_t cornerStyle(const Annotation &a) {
    return a.cornerStyles.size() == 4 ? a.cornerStyles[0] : 1;
}

} // namespace

QPainterPath counterBalloonBadge(const Annotation &a, const QRectF &rect, double corner) {
    const QPointF tip = a.calloutTail;
    const bool round = a.counterShape == 2;
    // A tail point of exactly (0, 0) counts as unset and selects the default balloon.
    if (tip.isNull())
        return round ? counterBalloonPath(rect, true)
                     : counterSquareBalloonPath(rect, corner, true);
    const double w = rect.width(), h = rect.height();
    QPainterPath body;
    if (round) {
        body.addEllipse(rect);
        const double u = (tip.x() - rect.center().x()) / std::max(w / 2, 0.5);
        const double v = (tip.y() - rect.center().y()) / std::max(h / 2, 0.5);
        if (u * u + v * v <= 1.0001)
            return body;
    } else {
        const double c = corner > 0.5 ? corner : h * 24 / 144;
        const double rho = std::min(0.35 * std::min(w, h), std::max(c, 1.0));
        body = ShapePainter::styledRoundedRect(rect, rho, cornerStyle(a));
        const double m = std::max(std::min(std::min(w, h) / 2, rho), 0.0);
        // q is the point nearest the tip in the rect inset by m, so a tip within m of q lies
        // inside the rounded body. For a rect from -14 to 14 and m = 4, tip (13, 0) has q (10, 0)
        // at distance 3 and gets no tail; tip (13, 13) has q (10, 10) at about 4.24, past the
        // rounded corner, and gets one.
        const QPointF q(std::clamp(tip.x(), rect.left() + m, rect.right() - m),
                        std::clamp(tip.y(), rect.top() + m, rect.bottom() - m));
        if (std::hypot(tip.x() - q.x(), tip.y() - q.y()) <= m + 0.001)
            return body;
    }
    Annotation copy = a;
    copy.calloutOval = round;
    const double s = std::max(a.counterScale, 0.2);
    // At scale 1 a calloutTailWidth of 20 becomes 12 here; the limit for a 28-point badge is 22.4.
    copy.calloutTailWidth =
        std::min(0.8 * std::min(w, h), std::max(a.calloutTailWidth * s * 0.6, 4.0));
    const auto [b1, b2] = CalloutGeometry::calloutTailBases(copy, rect);
    if (std::hypot(b2.x() - b1.x(), b2.y() - b1.y()) < 1)
        return body;
    QPainterPath out = body;
    QPainterPath tail;
    tail.moveTo(b1);
    tail.lineTo(tip);
    tail.lineTo(b2);
    tail.closeSubpath();
    out.addPath(tail);
    // Odd-even filling would leave a hole wherever tail and body overlap.
    out.setFillRule(Qt::WindingFill);
    return out;
}

void drawCounter(const PaintCall &call) {
    QPainter &p = call.painter;
    const Annotation &a = call.annotation;
    const double alpha = call.alpha;
    const double s = std::max(a.counterScale, 0.2);
    const QPainterPath shape = counterBadgePath(a);
    // Half of a centred stroke falls outside the outline, hence the doubled widths below. At scale
    // 2 with outline widths 3 and 2, c is 6 and b is 4: ring 1 is stroked 12 wide and reaches 6
    // out, ring 2 is stroked 20 wide and reaches 10, so 4 of it stays visible.
    const double c = a.outlineWidth >= 0.5 ? s * a.outlineWidth : 0;
    const double b = a.outline2Width >= 0.5 ? s * a.outline2Width : 0;
    const Color body = a.fillColor ? *a.fillColor : a.color;
    const auto layer = [&](const QPainterPath &clip, const PaintSource &paint, double opacity) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        paintStep(p, paint, clip, alpha * opacity, BrightnessAt::insidePaint, call.below,
                  call.fills);
        p.restore();
    };
    // Worked out even when ring 1 is not drawn, because ring 2 takes its default colour from it.
    const Color ring1 = a.outlineColor ? *a.outlineColor : AutoContrast::autoContrastColor(a.color);
    if (b > 0.2) {
        PaintSource paint = PaintSource::outline2(a);
        paint.color = a.outline2Color ? *a.outline2Color : AutoContrast::autoContrastColor(ring1);
        layer(strokedOutline(shape, 2 * (b + c), Qt::RoundCap), paint, a.outline2Opacity);
    }
    if (c > 0.2) {
        PaintSource paint = PaintSource::outline(a);
        paint.color = ring1;
        layer(strokedOutline(shape, 2 * c, Qt::RoundCap), paint, a.outlineOpacity);
    }
    layer(shape, PaintSource::fill(a, body), a.fillOpacity);
    Color text = AutoContrast::autoContrastColor(body);
    // The label follows the overall alpha only, so lowering fillOpacity fades the body and leaves
    // the number readable.
    text.alpha = std::clamp(alpha, 0.0, 1.0);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    fillPathKept(p, counterLabelPath(a), toQColor(text), call.fills);
    p.restore();
}

QPainterPath counterBadgePath(const Annotation &a) {
    const double s = std::max(a.counterScale, 0.2);
    const double r = 14 * s;
    const QRectF rect(a.start.x() - r, a.start.y() - r, 2 * r, 2 * r);
    const double corner = s * a.cornerRadius;
    QPainterPath shape;
    if (a.counterShape == 2 || a.counterShape == 3)
        shape = counterBalloonBadge(a, rect, corner);
    else if (a.counterShape == 1)
        shape = ShapePainter::styledRoundedRect(rect, corner, cornerStyle(a));
    else
        shape.addEllipse(rect);
    shape.setFillRule(Qt::WindingFill);
    return shape;
}

QPainterPath counterLabelPath(const Annotation &a) {
    // Glyph outlines set like every other annotation text, so the label's size and place do
    // not depend on the resolution the target device reports (a 2x capture is 144 dpi).
    const double s = std::max(a.counterScale, 0.2);
    const double r = 14 * s;
    const QString label = counterNumberString(a.number, a.counterNumberStyle) + a.counterSuffix;
    const double weight = a.fontWeight <= 0.3 ? 0.3 : a.fontWeight;
    QFont font = AnnotationFont::make(a.fontFamily, weight, a.isItalic, 14 * s);
    TextAttrs attrs = TextLayout::textAttrs(font);
    double w = TextLineSetting::lineWidth(label, attrs);
    // At scale 1 the limit is 23.8: a label 35 wide at size 14 is set at 14 x 23.8 / 35 = 9.52.
    // The width is measured again afterwards because the centring below depends on it.
    if ((!a.counterSuffix.isEmpty() || a.number >= 100) && w > 1.7 * r) {
        font = AnnotationFont::make(a.fontFamily, weight, a.isItalic,
                                    std::max(1.7 * r * 14 * s / w, 4.0));
        attrs = TextLayout::textAttrs(font);
        w = TextLineSetting::lineWidth(label, attrs);
    }
    using namespace TextLineSetting;
    // Centres the line box rather than the ink, so labels share one baseline whatever their
    // glyphs. With ascender 10, descender -3 and leading 1, h is 14 and the baseline lies 3 below
    // the centre.
    const double h = ascender(font) - descender(font) + leading(font);
    QPainterPath glyphs = TextGlyphOutlines::lineGlyphPath(StyledLine{label, {}}, attrs);
    glyphs.translate(a.start.x() - w / 2, a.start.y() - h / 2 + ascender(font));
    glyphs.setFillRule(Qt::WindingFill);
    return glyphs;
}

} // namespace pictavo::CounterPainter
