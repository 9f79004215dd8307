/*
 * Draws a freehand annotation by smoothing its points into a centre path, turning that into a
 * region and filling it. The ring goes down before the stroke, through an offscreen layer, so that
 * cutting the stroke out of it does not erase the canvas below. Plain solid strokes are filled
 * through the kept pixels; gradients, meshes, images and brightness go through paintStep.
 */
#include "canvas/painters/PencilPainter.h"

#include "canvas/painters/FillRasterCache.h"
#include "canvas/painters/PaintStep.h"
#include "canvas/painters/PainterSet.h"
#include "document/Annotation.h"
#include "document/paint/GradientSpecOps.h"
#include "document/transform/PencilSmoothing.h"
#include "document/transform/StrokeRegions.h"
#include "imaging/OffscreenLayer.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace pictavo::PencilPainter {

void drawPencilOutline(QPainter &p, const Annotation &a, const QPainterPath &base,
                       BelowSource *imageSources) {
    const double W = a.outlineWidth;
    // Written as a negation so that a NaN width is turned away too.
    if (!(W > minDrawnWidth) || !p.isActive())
        return;
    const auto outer = StrokeRegions::pencilOutlineOuterRegion(a, base, W);
    const auto inner = StrokeRegions::shapeStrokeRegion(base, a);
    if (!outer || !inner)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Set on the target painter before the layer opens, while the ring inside is painted at 1. The
    // layer's scope ends before the restore, so it closes with this opacity still in place.
    p.setOpacity(p.opacity() * std::clamp(a.outlineOpacity, 0.0, 1.0));
    {
        OffscreenLayer layer(p, outer->boundingRect());
        QPainter &lp = layer.painter();
        paintStep(lp, PaintSource::outline(a), *outer, 1, BrightnessAt::insidePaint, imageSources);
        // The ring never covers the stroke itself.
        lp.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        // DestinationOut uses only the source's alpha, so any opaque colour would cut the same
        // hole.
        lp.fillPath(*inner, Qt::black);
        lp.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    p.restore();
}

void drawPencil(const PaintCall &c) {
    const Annotation &a = c.annotation;
    QPainter &p = c.painter;
    if (a.points.empty())
        return;
    const StrokePath C = PencilSmoothing::pencilCenterPath(a);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (a.outlineWidth > minDrawnWidth)
        drawPencilOutline(p, a, C.path, c.below);
    // With the stroke switched off, the ring drawn above stays as a hollow outline.
    if (!a.strokeEnabled) {
        p.restore();
        return;
    }
    const bool dot = a.points.size() == 1;
    if ((a.strokeKind < 1 || a.strokeKind > 3) && std::abs(a.strokeBrightness) < 0.001) {
        Color colour = a.color;
        colour.alpha *= c.alpha;
        if (dot) {
            fillPathKept(p, C.path, toQColor(colour), c.fills);
        } else if (const auto Z = StrokeRegions::shapeStrokeRegion(C.path, a)) {
            fillPathKept(p, *Z, toQColor(colour), c.fills);
        } else if (C.lineWidth > 0) {
            // Reached when no region came back: the dashes then go on a copy of the centre path,
            // which is stroked with a pen.
            StrokePath dashed = C;
            StrokeRegions::applyDash(dashed, a);
            p.strokePath(dashed.path, dashed.pen(toQColor(colour)));
        }
    } else if (const auto Z = StrokeRegions::shapeStrokeRegion(C.path, a)) {
        paintStep(p, PaintSource::stroke(a), *Z, c.alpha, BrightnessAt::insidePaint, c.below);
    }
    p.restore();
}

} // namespace pictavo::PencilPainter
