/*
 * Paints line annotations by filling a silhouette instead of stroking a path. drawLines() unpacks
 * a paint call into drawLineUnified(), which builds the body once and uses it for the outline ring
 * first, then the body, then the debugging marks on top. The ring is kept off the body by a clip
 * in the simple case and by an offscreen layer in the others. The leader being placed takes a
 * separate, plain stroked route.
 */
#include "canvas/painters/LinePainter.h"

#include "canvas/painters/LineGeometry.h"

#include "canvas/painters/PaintStep.h"
#include "canvas/painters/PainterSet.h"
#include "canvas/painters/ShapePainter.h"
#include "canvas/state/CanvasDocument.h"
#include "document/Annotation.h"
#include "document/geometry/LineCentre.h"
#include "document/geometry/LineSilhouette.h"
#include "document/paint/GradientSpecOps.h"
#include "imaging/OffscreenLayer.h"
#include "platform/UiFont.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace pictavo::LinePainter {

namespace {

// Set in the environment (any value, even empty) when the process starts.
bool debugHeads() {
    // Read once and kept, so a change to the environment after the first paint has no effect.
    static const bool on = qEnvironmentVariableIsSet("PICTAVO_DEBUG_HEADS");
    return on;
}
bool debugLinePoints() {
    static const bool on = qEnvironmentVariableIsSet("PICTAVO_DEBUG_LINE_POINTS");
    return on;
}

QColor systemColor(QRgb rgb) {
    return QColor::fromRgb(rgb);
}

void drawOutlineRing(QPainter &p, const Annotation &a, const LineSilhouette &s,
                     const QPainterPath &body, BelowSource *imageSources) {
    const QPainterPath ring = LineGeometry::outlineRing(body, a.outlineWidth);
    if (ring.isEmpty())
        return;
    const Color colour = ShapePainter::outlineColorResolved(a);
    // Kinds 1 to 3 are paints that need paintStep(); any other value counts as a plain colour.
    const bool solid = a.outlineKind < 1 || a.outlineKind > 3;
    // One polygon in an opaque, unadjusted colour can be filled straight onto the canvas, without
    // the cost of a layer.
    if (solid && s.fill.size() <= 1 && std::abs(a.outlineBrightness) < 0.001 &&
        a.outlineOpacity > 0.999) {
        p.save();
        if (a.strokeEnabled) {
            // A rectangle and the body under the odd-even rule leave the area outside the body, so
            // the ring does not show through a translucent body. The rectangle must hold the whole
            // ring: a width of 5 grows the body by 5, and the rectangle by 30. Without a stroke
            // there is no clip and the ring's area is filled across the body too.
            QPainterPath outside;
            const double reach = 2 * a.outlineWidth + 20;
            outside.addRect(body.boundingRect().adjusted(-reach, -reach, reach, reach));
            outside.addPath(body);
            outside.setFillRule(Qt::OddEvenFill);
            p.setClipPath(outside, Qt::IntersectClip);
        }
        p.fillPath(ring, toQColor(colour));
        p.restore();
        return;
    }
    // Several polygons, a paint or a translucent ring: the ring is painted whole in a layer and
    // the body punched out of it, so no ring shows over any dash.
    p.save();
    // The opacity is set here once, which is why the ring below is painted into the layer at 1.
    p.setOpacity(p.opacity() * std::clamp(a.outlineOpacity, 0.0, 1.0));
    {
        // The inner block destroys the layer before p.restore(), while the opacity set above is
        // still in force.
        OffscreenLayer layer(p, ring.boundingRect());
        QPainter &lp = layer.painter();
        paintStep(lp, PaintSource::outline(a), ring, 1, BrightnessAt::insidePaint, imageSources);
        if (a.strokeEnabled) {
            // DestinationOut erases by the source's alpha, so black stands for any opaque colour
            // here.
            lp.setCompositionMode(QPainter::CompositionMode_DestinationOut);
            lp.fillPath(body, Qt::black);
            lp.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
    }
    p.restore();
}

QString pointLabel(const QString &name, QPointF p) {
    return QStringLiteral(" %1(%2,%3) ").arg(name).arg(std::lround(p.x())).arg(std::lround(p.y()));
}

void drawLabel(QPainter &p, const QString &text, QPointF origin, const QFont &font,
               const QColor &background) {
    p.setFont(font);
    const QFontMetricsF m(font);
    // The origin is the label's top left corner, and the spaces around the text serve as its side
    // margins.
    const QRectF box(origin, QSizeF(m.horizontalAdvance(text), m.height()));
    p.fillRect(box, background);
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text);
}

} // namespace

void drawLineUnified(QPainter &p, const Annotation &a, const Color &paint, double opacity,
                     std::optional<std::int64_t> index, const CanvasDocument *document,
                     BelowSource *imageSources, FillRasterCache *fills) {
    std::optional<std::size_t> at;
    // A negative index is treated as no index, since the cast would turn it into a huge position.
    if (index && *index >= 0)
        at = std::size_t(*index);
    const LineGeometry::Body line =
        LineGeometry::body(a, document ? &document->annotations() : nullptr, at);
    if (line.path.isEmpty())
        return;
    const LineSilhouette &s = line.silhouette;
    const QPainterPath &body = line.path;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (a.outlineWidth > minDrawnWidth)
        drawOutlineRing(p, a, s, body, imageSources);
    if (a.strokeEnabled) {
        // The caller's colour replaces the annotation's own; the other settings of the stroke
        // paint stay.
        PaintSource stroke = PaintSource::stroke(a);
        stroke.color = paint;
        paintStep(p, stroke, body, opacity, BrightnessAt::insidePaint, imageSources, fills);
    }
    if (debugHeads()) {
        p.save();
        // Heads are already part of the body; these fills go over it, in one colour for the start
        // and another for the end.
        p.setOpacity(p.opacity() * std::clamp(opacity, 0.0, 1.0));
        for (const LineSilhouette::Head &h : s.heads)
            p.fillPath(LineGeometry::polygonPath(h.polygons, Qt::OddEvenFill),
                       systemColor(h.isStart ? 0xff28cd41 : 0xff007aff));
        p.restore();
    }
    if (debugLinePoints())
        drawDebugLinePoints(p, a, s.fellBack);
    p.restore();
}

void drawLines(const PaintCall &c) {
    drawLineUnified(c.painter, c.annotation, c.annotation.color, c.alpha, c.index, &c.document,
                    c.below, c.fills);
}

void drawLeaderInProgress(QPainter &p, const Annotation &a) {
    QPainterPath path;
    // The end is appended, so line[0] exists even before the first corner is placed.
    std::vector<QPointF> line = a.points;
    line.push_back(a.end);
    path.moveTo(line[0]);
    for (std::size_t i = 1; i < line.size(); ++i)
        path.lineTo(line[i]);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    Color c = a.color;
    // This replaces the colour's alpha, whereas the corner dots below keep the annotation's own.
    c.alpha = 0.85;
    if (a.lineWidth > 0)
        p.strokePath(path,
                     QPen(toQColor(c), a.lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setPen(Qt::NoPen);
    p.setBrush(toQColor(a.color));
    // The pointer's position gets no dot, because it is not yet a corner.
    for (const QPointF &corner : a.points)
        p.drawEllipse(corner, 3, 3);
    p.restore();
}

void drawDebugLinePoints(QPainter &p, const Annotation &a, bool fellBack) {
    const QFont font = UiFont::system(10, QFont::Bold);
    const QColor labelBack(0, 0, 0, int(0.65 * 255));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Pen and brush are set again for each mark, because drawLabel() leaves a white pen that would
    // outline the next dot.
    const auto mark = [&](QPointF at, const QString &name) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::magenta);
        p.drawEllipse(at, 3, 3);
        drawLabel(p, pointLabel(name, at), at + QPointF(5, -6), font, labelBack);
    };
    mark(a.start, QStringLiteral("S"));
    mark(a.end, QStringLiteral("E"));
    if (a.tool == Tool::leader)
        for (std::size_t i = 0; i < a.points.size(); ++i)
            mark(a.points[i], QStringLiteral("P%1").arg(i));
    if (a.tool == Tool::curve) {
        const Polygon controls = LineCentre::curveControls(a);
        for (std::size_t i = 0; i < controls.size(); ++i)
            mark(QPointF(controls[i].x, controls[i].y), QStringLiteral("C%1").arg(i));
    }
    // The badge sits above the start point, from 18 to 6 points over it, clear of the S mark's dot
    // of radius 3.
    if (fellBack) {
        const QColor red = systemColor(0xffff3b30);
        p.setPen(Qt::NoPen);
        p.setBrush(red);
        p.drawEllipse(QRectF(a.start.x() - 6, a.start.y() - 18, 12, 12));
        drawLabel(p, QStringLiteral(" \u26a0 FALLBACK "), a.start + QPointF(12, -20),
                  UiFont::system(11, QFont::Bold), red);
    }
    p.restore();
}

} // namespace pictavo::LinePainter
