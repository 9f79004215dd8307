/*
 * Turns paint sources and Qt paths into the attribute values and element strings that the emitters
 * put together. An emitter first asks for a paint, passing the rectangle a gradient should span,
 * and gets nothing back when SVG cannot express it. Otherwise it hands the value to a fill or
 * stroke, along with an opacity into which it has multiplied the paint's alpha. The result can
 * then be wrapped in a group that refers to a mask, filter or clip by id. The document object is
 * used only to register gradients.
 */
#include "canvas/svg/SvgPaint.h"

#include "canvas/painters/PaintStep.h"
#include "canvas/svg/SVGDoc.h"
#include "document/GradientSpec.h"
#include "document/paint/LinearGradients.h"
#include "document/shapes/ShapePaths.h"

#include <QPainterPath>
#include <cmath>
#include <numbers>

namespace pictavo::SvgPaints {

std::optional<SvgPaint> paint(SVGDoc &doc, const PaintSource &source, const QRectF &gradientRect) {
    const PaintSource::Kind kind = source.effectiveKind();
    // The brightness test is negated so that a NaN, which fails the comparison, is refused too.
    if (kind == PaintSource::mesh || kind == PaintSource::image ||
        !(std::abs(source.brightness) < 0.001))
        return std::nullopt;
    if (kind == PaintSource::linear && gradientRect.width() > 0 && gradientRect.height() > 0) {
        // Fewer than two stored stops cannot make a ramp, so the source's gradient value supplies
        // the spec instead.
        const GradientSpec spec = source.stops && source.stops->size() >= 2
                                      ? GradientSpec{*source.stops}
                                      : LinearGradients::spec(source.gradient);
        return SvgPaint{"url(#" + doc.addLinearGradient(spec, gradientRect, source.angle) + ")", 1};
    }
    return SvgPaint{SVGDoc::hex(source.color), source.color.alpha};
}

QRectF boundsOf(const QPainterPath &path) {
    return ShapePaths::safeBounds(path).value_or(QRectF());
}

namespace {

// Flattens the path and compares the turns at its corners. More than one subpath is refused at
// once, since a hole depends on the fill rule.
bool singleConvexOutline(const QPainterPath &path) {
    const QList<QPolygonF> polygons = path.toSubpathPolygons();
    if (polygons.size() != 1)
        return false;
    const QPolygonF &poly = polygons.front();
    const qsizetype n = poly.size();
    // Convex: every turn goes the same way, and the turns add up to one full turn (a pentagram
    // drawn as one line turns one way too, but twice around).
    constexpr double pi = std::numbers::pi;
    int sign = 0;
    double turned = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF a = poly[i], b = poly[(i + 1) % n], c = poly[(i + 2) % n];
        const QPointF in = b - a, out = c - b;
        const double cross = in.x() * out.y() - in.y() * out.x();
        // Straight runs and repeated points have no direction to compare. A closing point equal to
        // the first makes edges of zero length, so the corner there is not counted.
        if (std::abs(cross) < 1e-9)
            continue;
        const int s = cross > 0 ? 1 : -1;
        if (sign != 0 && s != sign)
            return false;
        sign = s;
        turned += std::atan2(cross, in.x() * out.x() + in.y() * out.y());
    }
    // Once around is 2 pi and twice is 4 pi. With the closing corner uncounted, a rectangle sums
    // to 1.5 pi and a pentagram to 3.2 pi, still on either side of the limit.
    return std::abs(turned) < 3 * pi;
}

} // namespace

bool needsEvenOdd(const QPainterPath &path) {
    return path.fillRule() == Qt::OddEvenFill && !singleConvexOutline(path);
}

std::string fill(const QPainterPath &path, const std::string &paint, double opacity) {
    SvgElement e("path");
    e.attr("d", SVGDoc::pathData(path)).attr("fill", paint);
    if (needsEvenOdd(path))
        e.attr("fill-rule", "evenodd");
    e.opacity("fill-opacity", opacity);
    return e.text();
}

std::string fill(const QPainterPath &path, const SvgPaint &paint, double opacity) {
    return fill(path, paint.value, opacity);
}

std::string black(const QPainterPath &path) {
    return fill(path, "#000", 1);
}

std::string stroke(const QPainterPath &path, const std::string &paint, double width, double opacity,
                   const std::string &cap, const std::vector<double> &dashes,
                   const std::string &join, double dashOffset) {
    SvgElement e("path");
    e.attr("d", SVGDoc::pathData(path))
        .attr("fill", "none")
        .attr("stroke", paint)
        .attr("stroke-width", width);
    e.opacity("stroke-opacity", opacity);
    if (!dashes.empty()) {
        std::string pattern;
        for (std::size_t i = 0; i < dashes.size(); ++i) {
            if (i)
                pattern += ' ';
            // SVG rejects a negative dash and draws a pattern of zeros as a solid line, so each
            // length is raised to at least 0.01: {0, 6} starts with 0.01, which round caps show as
            // a dot.
            pattern += SVGDoc::num(std::max(dashes[i], 0.01));
        }
        e.attr("stroke-dasharray", pattern);
        if (dashOffset != 0)
            e.attr("stroke-dashoffset", dashOffset);
    }
    return e.attr("stroke-linecap", cap).attr("stroke-linejoin", join).text();
}

std::string capName(int qtCap) {
    switch (qtCap) {
    case Qt::RoundCap:
        return "round";
    case Qt::SquareCap:
        return "square";
    default:
        return "butt";
    }
}

std::string masked(const std::string &maskId, const std::string &element) {
    return SvgElement("g").ref("mask", maskId).child(element).text();
}

std::string filtered(const std::string &filterId, const std::string &element) {
    return SvgElement("g").ref("filter", filterId).child(element).text();
}

std::string clipped(const std::string &clipId, const std::string &element) {
    return SvgElement("g").ref("clip-path", clipId).child(element).text();
}

} // namespace pictavo::SvgPaints
