// Text annotations as SVG: every glyph as its outline (the file needs no fonts), with the box,
// the legacy shadow, the two outline rings, per-run colours and underlines, all from the text
// painter's own layout and geometry.
#include "canvas/painters/AutoContrast.h"
#include "canvas/painters/CalloutPainter.h"
#include "canvas/painters/PaintStep.h"
#include "canvas/painters/ShapePainter.h"
#include "canvas/painters/TextDecorations.h"
#include "canvas/painters/TextPainter.h"
#include "canvas/svg/SVGDoc.h"
#include "canvas/svg/SvgEmitters.h"
#include "canvas/svg/SvgPaint.h"
#include "canvas/svg/SvgPathPieces.h"
#include "document/Annotation.h"
#include "document/shapes/CalloutGeometry.h"
#include "document/text/TextGlyphOutlines.h"
#include "document/text/TextLayout.h"

#include <QPainterPath>
#include <algorithm>

namespace pictavo::SvgEmitters {

using namespace SvgPaints;

namespace {

bool positive(const QRectF &r) {
    return r.width() > 0 && r.height() > 0;
}

// A run's own colour: upper-case digits, components clamped like every other colour of the
// file (a stored value outside 0...1 must not make "#17F0000").
std::string runColour(const Color &c) {
    std::string s = SVGDoc::hex(c);
    // The character is taken as unsigned because toupper is undefined for negative values.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char ch) { return std::toupper(ch); });
    return s;
}

std::vector<std::string> underlineElements(const std::vector<TextDecorations::Decoration> &list,
                                           const Color &colour) {

    std::vector<std::string> out;
    // A filled decoration already is an area, while the others are centre lines that need a width.
    // Both take the colour's own alpha as their opacity.
    for (const TextDecorations::Decoration &d : list) {
        if (d.filled)
            out.push_back(fill(d.path, SVGDoc::hex(colour), colour.alpha));
        else
            out.push_back(stroke(d.path, SVGDoc::hex(colour), d.lineWidth, colour.alpha, "round",
                                 {}, d.roundJoins ? "round" : "miter"));
    }
    return out;
}

// Glyph outlines as elements: one element when its path data fits in an attribute, else a group
// of elements of whole glyphs that carries the opacity, so that glyphs of two pieces that
// overlap (their outline strokes do) are drawn once, as one element draws them.
// Long outlines also stand between blank runs, so that a reader lets go of the element before
// them, and of them before the next.
template <class Element>
std::string glyphElements(const QPainterPath &glyphs, double opacity, Element element) {
    // The callback gets a piece and the opacity to write on it. A single piece carries the full
    // value itself; several are written at 1 under a group at that value. At 0.5, two overlapping
    // pieces would otherwise add up to 0.75 where they meet.
    const std::vector<QPainterPath> parts = SvgPathPieces::pieces(glyphs);
    std::string markup;
    if (parts.size() == 1) {
        markup = element(parts.front(), opacity);
    } else {
        SvgElement group("g");
        group.opacity("opacity", opacity);
        std::vector<std::string> pieces;
        pieces.reserve(parts.size());
        for (const QPainterPath &part : parts)
            pieces.push_back(element(part, 1.0));
        markup = group.startTag() + SVGDoc::joinedForReaders(pieces) + group.endTag();
    }
    // The length is taken from the finished markup, group tags included, and a quarter of the
    // limit for one element is enough to add the gaps.
    if (markup.size() > SvgPathPieces::maxPathBytes / 4)
        markup = SVGDoc::readerGap() + markup + SVGDoc::readerGap();
    return markup;
}

std::string glyphFill(const QPainterPath &glyphs, const std::string &paint, double opacity) {
    return glyphElements(glyphs, opacity,
                         [&](const QPainterPath &part, double o) { return fill(part, paint, o); });
}

std::string glyphBlack(const QPainterPath &glyphs) {
    return glyphFill(glyphs, "#000", 1);
}

std::string glyphStroke(const QPainterPath &glyphs, const std::string &paint, double width,
                        double opacity) {
    return glyphElements(glyphs, opacity, [&](const QPainterPath &part, double o) {
        return stroke(part, paint, width, o, "round");
    });
}

} // namespace

// Works from back to front: box, shadow, outer ring, inner ring, glyphs, underlines. Each step
// uses the same adjusted copy, metrics and origin, which keeps them aligned. A paint without an
// SVG form at any step gives up the whole text.
SvgElements textElements(SVGDoc &doc, const Annotation &annotation, const CanvasDocument &document,
                         BelowSource *below) {
    if (annotation.text.isEmpty())
        return std::vector<std::string>{};
    Annotation C = annotation;
    // The chosen colour replaces the stored paint on the copy, with gradient settings cleared and
    // the stroke switched on so that the glyphs are drawn. This has to come before the box and the
    // underlines, which may fall back to this colour.
    if (C.autoContrastText) {
        C.color = AutoContrast::autoContrastTextColor(C, document, below);
        C.strokeKind = 0;
        C.strokeEnabled = true;
        C.strokeGradient = -1;
        C.strokeGradientStops.clear();
    }
    const TextMetrics M = TextLayout::computeTextMetrics(C);
    if (TextDecorations::textHasColorGlyphs(C, M))
        return std::nullopt; // emoji and other colour glyphs have no outline
    QPointF O = C.start;
    std::vector<std::string> out;
    if (C.filled) {
        // Only text with a box is moved in by the padding. The shift must precede both the box
        // outline and the glyph path, since both are built from this origin.
        O += QPointF(M.padX, M.padY);
        const QPainterPath box = TextPainter::textBoxOutline(C, M, O);
        const Color colour = C.fillColor ? *C.fillColor : AutoContrast::autoContrastColor(C.color);
        const auto p = paint(doc, PaintSource::fill(C, colour), boundsOf(box));
        if (!p)
            return std::nullopt;
        out.push_back(fill(box, *p, p->alpha * C.fillOpacity));
    }
    QPainterPath G = TextGlyphOutlines::textGlyphPath(C, O, M);
    // Glyph outlines that overlap, as in tightly set letters, stay solid under the winding rule.
    G.setFillRule(Qt::WindingFill);
    // Text without visible outlines, such as blanks, still keeps its box.
    if (G.isEmpty())
        return out;
    const QRectF B = boundsOf(G);
    // This shadow is drawn only for bare text: a shadow list, a box or an outline of 0.05 or more
    // each leaves it out.
    if (C.hasTextShadow && C.shadows.empty() && !C.filled && C.outlineWidth < 0.05) {
        const std::string f = doc.addDropShadowFilter({{Color::rgba(0, 0, 0), 0.5, 0, 1, 1.5}}, B);
        out.push_back(filtered(f, glyphFill(G, "#000", 0.99)));
    }
    const double N = C.outlineWidth;
    if (N > 0.05) {
        const double V = C.outline2Width;
        // The outer ring is a stroke centred on the glyph edge, with the glyphs and the inner
        // ring's stroke masked away. With widths 3 and 2 the stroke is 10 wide and reaches 5
        // outwards, the mask removes the first 3, and a band from 3 to 5 remains.
        if (V > 0.05) {
            const auto p = paint(doc, PaintSource::outline2(C), grown(B, N + V + 1));
            if (!p)
                return std::nullopt;
            // Round joins keep the stroke within N + V of the glyphs, so this rectangle leaves 4
            // to spare on each side.
            const std::string mask =
                doc.addMask(grown(B, N + V + 4), {glyphBlack(G), glyphStroke(G, "#000", 2 * N, 1)});
            out.push_back(
                masked(mask, glyphStroke(G, p->value, 2 * (N + V), p->alpha * C.outline2Opacity)));
        }
        const auto p = paint(doc, PaintSource::outline(C), grown(B, N + 1));
        if (!p)
            return std::nullopt;
        // Half of the stroke falls inside the glyphs and is masked out, which is why the width is
        // doubled: an outline of 3 is stroked at 6 and shows 3 outside. Translucent glyphs then do
        // not show the ring beneath them.
        const std::string mask = doc.addMask(grown(B, N + 4), {glyphBlack(G)});
        out.push_back(masked(mask, glyphStroke(G, p->value, 2 * N, p->alpha * C.outlineOpacity)));
    }
    // The text paint, checked only where it is used.
    const auto textPaint = [&]() -> std::optional<SvgPaint> {
        // The rectangle is that of the whole text, so runs without a colour of their own share one
        // gradient instead of each starting it afresh.
        return paint(doc, PaintSource::stroke(C), positive(B) ? B : QRectF());
    };
    if (!C.normalizedTextRuns().empty()) {
        for (const TextGlyphOutlines::ColorPath &cp :
             TextGlyphOutlines::textGlyphColorPaths(C, O, M)) {
            QPainterPath path = cp.path;
            path.setFillRule(Qt::WindingFill);
            // A run with its own colour is drawn even when the text's stroke is switched off; the
            // switch governs just the runs that use the common paint.
            if (cp.color) {
                out.push_back(glyphFill(path, runColour(*cp.color), cp.color->alpha));
            } else if (C.strokeEnabled) {
                const auto p = textPaint();
                if (!p)
                    return std::nullopt;
                out.push_back(glyphFill(path, p->value, p->alpha));
            }
        }
    } else if (C.strokeEnabled) {
        const auto p = textPaint();
        if (!p)
            return std::nullopt;
        out.push_back(glyphFill(G, p->value, p->alpha));
    }
    // Underlines come last and so lie over the glyphs. Without a colour of their own they take the
    // text colour, which may be the contrast colour set above.
    const auto underlines =
        underlineElements(TextDecorations::underlineDecorations(C, O, M),
                          C.textUnderlineColor ? *C.textUnderlineColor : C.color);
    out.insert(out.end(), underlines.begin(), underlines.end());
    return out;
}

SvgElements calloutTextElements(SVGDoc &doc, const Annotation &a, const QRectF &plate,
                                const Color &plateSolid) {
    (void)doc;
    if (a.text.isEmpty())
        return std::vector<std::string>{};
    CalloutPainter::CalloutText t = CalloutPainter::calloutText(a, plate);
    TextMetrics &m = t.metrics;
    // Lines and their widths run in parallel and are cut to the same count. The colour glyph
    // check, the outlines and the underlines below then all receive the lines the plate shows.
    m.lines.resize(t.visibleLines);
    m.lineWidths.resize(t.visibleLines);
    if (m.lines.empty())
        return std::vector<std::string>{};
    // The text colour is chosen against the plate's solid colour, even when the plate itself is
    // painted with a gradient.
    const Annotation c =
        CalloutPainter::asPlateText(a, AutoContrast::autoContrastColor(plateSolid));
    if (TextDecorations::textHasColorGlyphs(c, m))
        return std::nullopt;
    std::vector<std::string> out;
    QPainterPath G = TextGlyphOutlines::textGlyphPath(c, t.origin, m);
    G.setFillRule(Qt::WindingFill);
    if (!G.isEmpty())
        out.push_back(glyphFill(G, SVGDoc::hex(c.color), c.color.alpha));
    const auto underlines =
        underlineElements(TextDecorations::underlineDecorations(c, t.origin, m),
                          c.textUnderlineColor ? *c.textUnderlineColor : c.color);
    out.insert(out.end(), underlines.begin(), underlines.end());
    return out;
}

// Draws the body, the ring around it and then the text. If any of the three has no SVG form the
// whole callout is refused, so it is never half vector.
SvgElements calloutElements(SVGDoc &doc, const Annotation &a) {
    const CalloutGeometry::Geometry g = CalloutGeometry::calloutGeometry(a);
    QPainterPath body = g.platePath;
    // Plate and tail become one path, so their overlap is painted once at a translucent fill and a
    // gradient runs across both. The winding rule keeps an overlap of like direction from turning
    // into a hole.
    if (g.fillTailPath)
        body.addPath(*g.fillTailPath);
    body.setFillRule(Qt::WindingFill);
    const Color solid = a.fillColor ? *a.fillColor : a.color;
    const auto p = paint(doc, PaintSource::fill(a, solid), boundsOf(body));
    if (!p)
        return std::nullopt;
    std::vector<std::string> out{fill(body, *p, p->alpha * a.fillOpacity)};
    if (a.outlineWidth > 0.5) {
        // Strokes at twice the outline width lie half inside and half outside the edge; a width of
        // 3 gives 6, of which the mask leaves the outer 3.
        QPainterPath ring = strokedOutline(g.platePath, 2 * a.outlineWidth, Qt::RoundCap);
        if (g.tailPath)
            ring.addPath(strokedOutline(*g.tailPath, 2 * a.outlineWidth, Qt::RoundCap));
        ring.setFillRule(Qt::WindingFill);
        const auto r = paint(doc, PaintSource::outline(a), boundsOf(ring));
        if (!r)
            return std::nullopt;
        // Plate and tail are both blacked out, which also hides the stretch of each one's stroke
        // that runs through the other, so no line is left where they join.
        std::vector<std::string> cut{black(g.platePath)};
        // The filled tail is preferred because it is what the body paints; the tail line stands in
        // when there is none.
        if (const auto &tail = g.fillTailPath ? g.fillTailPath : g.tailPath)
            cut.push_back(black(*tail));
        const std::string mask = doc.addMask(grown(boundsOf(ring), 4), cut);
        out.push_back(masked(mask, fill(ring, *r, r->alpha * a.outlineOpacity)));
    }
    const auto text = calloutTextElements(doc, a, g.plate, solid);
    if (!text)
        return std::nullopt;
    out.insert(out.end(), text->begin(), text->end());
    return out;
}

} // namespace pictavo::SvgEmitters
