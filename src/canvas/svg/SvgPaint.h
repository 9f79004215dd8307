#pragma once

#include <QRectF>
#include <optional>
#include <string>
#include <vector>

class QPainterPath;

namespace pictavo {

class SVGDoc;
struct PaintSource;

// A paint as an SVG attribute value: a colour ("#rrggbb", carrying the colour's alpha) or a
// linear gradient ("url(#gN)", alpha 1).
struct SvgPaint {
    std::string value;
    double alpha = 1;
};

// The element forms the emitters share; each is one line of SVG text.
namespace SvgPaints {

// The paint over `gradientRect` at the paint's angle; a gradient over a rectangle without area
// falls back to the paint's colour. Nothing for a mesh or image paint or a brightness other
// than 0: SVG has no faithful form for them.
std::optional<SvgPaint> paint(SVGDoc &doc, const PaintSource &source, const QRectF &gradientRect);
// The bounds of a path over its finite points (empty when it has none).
QRectF boundsOf(const QPainterPath &path);
// `r` grown by `d` on every side (a mask's margin around what it covers).
inline QRectF grown(const QRectF &r, double d) {
    return r.adjusted(-d, -d, d, d);
}

// Whether a path's fill needs `evenodd` written: its rule is even-odd and it is not one closed,
// convex outline (a rectangle, an ellipse, a rounded rectangle fill the same under both rules,
// and a vector editor then shows a plain shape).
bool needsEvenOdd(const QPainterPath &path);
// <path d fill [fill-rule="evenodd"] [fill-opacity]/>
std::string fill(const QPainterPath &path, const std::string &paint, double opacity);
std::string fill(const QPainterPath &path, const SvgPaint &paint, double opacity);
// A fill in black without opacity, for masks.
std::string black(const QPainterPath &path);
// <path d fill="none" stroke stroke-width [stroke-opacity] [stroke-dasharray
// [stroke-dashoffset]] stroke-linecap stroke-linejoin/>; the offset is written for dashes
// whose phase is not 0.
std::string stroke(const QPainterPath &path, const std::string &paint, double width, double opacity,
                   const std::string &cap, const std::vector<double> &dashes = {},
                   const std::string &join = "round", double dashOffset = 0);
// "round" or "butt" (or "square") for a Qt cap.
std::string capName(int qtCap);

std::string masked(const std::string &maskId, const std::string &element);
std::string filtered(const std::string &filterId, const std::string &element);
std::string clipped(const std::string &clipId, const std::string &element);

} // namespace SvgPaints
} // namespace pictavo
