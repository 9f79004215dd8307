// Numbered counters as SVG: the badge, its two rings as centred strokes under the body, and the
// label as glyph outlines, from the counter painter's own badge and label.
#include "canvas/painters/AutoContrast.h"
#include "canvas/painters/CounterPainter.h"
#include "canvas/painters/PaintStep.h"
#include "canvas/svg/SVGDoc.h"
#include "canvas/svg/SvgEmitters.h"
#include "canvas/svg/SvgPaint.h"
#include "document/Annotation.h"

#include <QPainterPath>
#include <algorithm>

namespace pictavo::SvgEmitters {

using namespace SvgPaints;

// Entries go out back to front: second ring, first ring, body, label. A ring or body paint that
// cannot be expressed makes the whole counter return nothing, so the caller can paint it as one
// picture.
SvgElements counterElements(SVGDoc &doc, const Annotation &a) {
    const double k = std::max(a.counterScale, 0.2);
    const QPainterPath Q = CounterPainter::counterBadgePath(a);
    const double first = a.outlineWidth >= 0.5 ? k * a.outlineWidth : 0;
    const double second = k * a.outline2Width;
    std::vector<std::string> out;
    // Each ring is a stroke centred on the badge edge, so its width is twice its outward reach and
    // the body is drawn later over the inner half. With scale 1 and widths 2 and 3, the strokes
    // are 10 and 4 wide and reach 5 and 2 outwards, so the second ring shows from 2 to 5.
    const auto ring = [&](const PaintSource &source, double width,
                          double opacity) -> std::optional<std::string> {
        // The paint gets the bounds of the stroked ring, which are larger than the badge's own.
        const auto p = paint(doc, source, boundsOf(strokedOutline(Q, width, Qt::RoundCap)));
        if (!p)
            return std::nullopt;
        return stroke(Q, p->value, width, p->alpha * opacity, "round");
    };
    if (a.outline2Width >= 0.5 && second > 0.2) {
        const auto e = ring(PaintSource::outline2(a), 2 * (first + second), a.outline2Opacity);
        if (!e)
            return std::nullopt;
        out.push_back(*e);
    }
    if (first > 0.2) {
        const auto e = ring(PaintSource::outline(a), 2 * first, a.outlineOpacity);
        if (!e)
            return std::nullopt;
        out.push_back(*e);
    }
    const Color body = a.fillColor ? *a.fillColor : a.color;
    const auto p = paint(doc, PaintSource::fill(a, body), boundsOf(Q));
    if (!p)
        return std::nullopt;
    out.push_back(fill(Q, *p, p->alpha * a.fillOpacity));
    const QPainterPath glyphs = CounterPainter::counterLabelPath(a);
    if (!glyphs.isEmpty()) {
        const Color text = AutoContrast::autoContrastColor(body);
        out.push_back(fill(glyphs, SVGDoc::hex(text), text.alpha));
    }
    return out;
}

} // namespace pictavo::SvgEmitters
