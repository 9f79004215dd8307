/*
 * Draws a callout: a plate with an optional tail, an outline around them and wrapped text inside.
 * The body is filled first, the outline is laid outside its edge, and the text comes last, on top
 * of both. Layout runs before any glyph is drawn and yields the line metrics, the origin and how
 * many lines to show; drawing trims to that count and hands the lines to the shared glyph and
 * decoration helpers.
 */
#include "canvas/painters/CalloutPainter.h"

#include "canvas/painters/AutoContrast.h"
#include "canvas/painters/PaintStep.h"
#include "canvas/painters/PainterSet.h"
#include "canvas/painters/TextDecorations.h"
#include "document/Annotation.h"
#include "document/paint/GradientSpecOps.h"
#include "document/shapes/CalloutGeometry.h"
#include "document/text/AnnotationFont.h"
#include "document/text/TextGlyphOutlines.h"
#include "document/text/TextLayout.h"
#include "document/text/TextLineSetting.h"
#include "imaging/OffscreenLayer.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace pictavo::CalloutPainter {

namespace {

// A space left at a wrap would count in the measured width and shift centred or right-aligned
// lines.
QString withoutTrailingSpace(const QString &line) {
    qsizetype n = line.size();
    while (n > 0 && line.at(n - 1).isSpace())
        --n;
    return line.left(n);
}

} // namespace

// Reduces a copy to plain horizontal text without runs or a path, matching the metrics laid out
// here. Alignment is held to 0 to 2, so a stored 3 is drawn as 2.
Annotation asPlateText(const Annotation &a, const Color &color) {
    Annotation c = a;
    c.textRuns.clear();
    c.textPathMode = 0;
    c.vertical = false;
    c.textAlign = std::clamp<std::int64_t>(a.textAlign, 0, 2);
    c.color = color;
    return c;
}

CalloutText calloutText(const Annotation &a, const QRectF &plate) {
    using namespace TextLineSetting;
    CalloutText out;
    out.textRect = plate.adjusted(textInsetX, textInsetY, -textInsetX, -textInsetY);
    TextMetrics &m = out.metrics;
    const double size = CalloutGeometry::fontSizeFactor * a.fontSize;
    m.font = AnnotationFont::make(a.fontFamily, a.fontWeight, a.isItalic, size);
    m.kern = a.letterSpacing != 0 ? size * a.letterSpacing : 0;
    // Line pitch: the font's natural line height times the multiple; the extra (or missing)
    // space sits above the glyphs, so the baseline keeps its distance from the line's bottom.
    const double natural = ascender(m.font) - descender(m.font) + leading(m.font);
    m.lineH = natural * std::max(a.lineSpacingMul, 0.3);
    // With ascender 15, descender -4 and leading 1 the natural height is 20; a multiple of 1.5
    // gives a pitch of 30 and a baseline at 25, still 5 above the line's bottom.
    out.baseline = m.lineH - natural + ascender(m.font);
    m.blockW = std::max(out.textRect.width(), 0.0);
    if (!a.text.isEmpty()) {
        const TextAttrs attrs = TextLayout::textAttrs(m.font, m.kern);
        for (const QString &para : TextLayout::paragraphs(a.text))
            for (const QString &line : TextLayout::wrapParagraph(para, m.font, m.blockW, m.kern)) {
                m.lines.push_back(withoutTrailingSpace(line));
                m.lineWidths.push_back(lineWidth(m.lines.back(), attrs));
            }
    }
    m.blockH = m.lineH * double(m.lines.size());
    out.height = std::ceil(m.blockH);
    // Text taller than the plate starts at the top whatever its vertical alignment, so the
    // overflow is at the end.
    const double free = out.textRect.height() - out.height;
    double offset = 0;
    if (free >= 0)
        offset = a.textVAlign == 2 ? free : a.textVAlign == 1 ? free / 2 : 0;
    out.drawTop = out.textRect.top() + offset;
    // The glyph placement of plain text puts each baseline one ascender below the line's top.
    out.origin = QPointF(out.textRect.left(), out.drawTop + out.baseline - ascender(m.font));
    const double bottom = out.textRect.bottom();
    // A line shows when its top lies above the bottom edge, even if it sticks out below. With tops
    // at 10, 30 and 50 and the edge at 45, two lines show.
    while (out.visibleLines < m.lines.size() &&
           out.drawTop + m.lineH * double(out.visibleLines) < bottom)
        ++out.visibleLines;
    return out;
}

void drawCalloutText(QPainter &p, const Annotation &a, const QRectF &plate, const Color &plateSolid,
                     double alpha) {
    if (a.text.isEmpty() || !(alpha > 0.001))
        return;
    CalloutText t = calloutText(a, plate);
    TextMetrics &m = t.metrics;
    // The origin came from the full block, so dropping lines here does not move the ones that
    // stay.
    m.lines.resize(t.visibleLines);
    m.lineWidths.resize(t.visibleLines);
    if (m.lines.empty())
        return;
    const Annotation c = asPlateText(a, AutoContrast::autoContrastColor(plateSolid));
    Color ink = c.color;
    ink.alpha = std::clamp(alpha, 0.0, 1.0);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(TextGlyphOutlines::textGlyphPath(c, t.origin, m), toQColor(ink));
    TextDecorations::drawTextColorGlyphs(p, c, t.origin, m, alpha);
    TextDecorations::drawTextUnderline(p, c, t.origin, m, alpha);
    p.restore();
}

void drawCallout(const PaintCall &call) {
    drawCallout(call.painter, call.annotation, call.alpha, call.below, call.halftoneStylizing);
}

void drawCallout(QPainter &p, const Annotation &a, double alpha, BelowSource *imageSources,
                 bool stylizePass) {
    const CalloutGeometry::Geometry g = CalloutGeometry::calloutGeometry(a);
    const Color plateColor = a.fillColor ? *a.fillColor : a.color;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    QPainterPath body = g.platePath;
    if (g.fillTailPath)
        body.addPath(*g.fillTailPath);
    // Plate and tail are one path, so their overlap is not painted twice at partial opacity; the
    // winding rule keeps that overlap from becoming a hole when both run the same way round.
    body.setFillRule(Qt::WindingFill);
    paintStep(p, PaintSource::fill(a, plateColor), body, alpha * a.fillOpacity,
              BrightnessAt::insidePaint, imageSources);

    if (a.outlineWidth > 0.5) {
        // The stroke is centred on the edge, hence the doubling: an outline of 3 is stroked 6 wide
        // and loses its inner 3 to the cut.
        QPainterPath ring = strokedOutline(g.platePath, 2 * a.outlineWidth, Qt::RoundCap);
        if (g.tailPath)
            ring.addPath(strokedOutline(*g.tailPath, 2 * a.outlineWidth, Qt::RoundCap));
        ring.setFillRule(Qt::WindingFill);
        // The ring is painted as one group, then plate and tail are cut out of it, so only the
        // outer half of the stroke shows: outlineWidth wide, none of it over the plate.
        QPainterPath cut = g.platePath;
        if (const auto &tail = g.fillTailPath ? g.fillTailPath : g.tailPath)
            cut.addPath(*tail);
        cut.setFillRule(Qt::WindingFill);
        const PaintSource paint = PaintSource::outline(a);
        OffscreenLayer group(p, ring.boundingRect());
        QPainter &lp = group.painter();
        if (group.isOffscreen()) {
            lp.setRenderHint(QPainter::Antialiasing);
            paintStep(lp, paint, ring, alpha * a.outlineOpacity, BrightnessAt::insidePaint,
                      imageSources);
            // This mode erases by the alpha of what is drawn, so black serves only as an opaque
            // colour. It needs the layer: used directly on the canvas it would erase the plate as
            // well.
            lp.setCompositionMode(QPainter::CompositionMode_DestinationOut);
            lp.fillPath(cut, Qt::black);
            lp.setCompositionMode(QPainter::CompositionMode_SourceOver);
        } else {
            // Too large for a layer: the cut-out ring as a path of its own.
            paintStep(p, paint, ring.subtracted(cut), alpha * a.outlineOpacity,
                      BrightnessAt::insidePaint, imageSources);
        }
    }
    p.restore();

    // Text is left out only when a stylizing pass meets an annotation with halftone on. It takes
    // the overall alpha without the fill opacity, so it stays strong on a faint plate.
    if (!(stylizePass && a.halftoneOn))
        drawCalloutText(p, a, g.plate, plateColor, alpha);
}

} // namespace pictavo::CalloutPainter
