/*
 * Fills a path with one of four paints, a colour, a linear gradient, a mesh or an image, and
 * applies opacity and brightness. The PaintSource factories gather the settings of a fill, stroke
 * or outline ring from an annotation, and paintStep paints the result into an area the caller
 * supplies. strokedOutline turns a line into such an area, so strokes can take the same paints as
 * fills. An image paint is resolved before the painter is touched, so a missing source leaves the
 * picture unchanged.
 */
#include "canvas/painters/PaintStep.h"

#include "canvas/painters/AutoContrast.h"
#include "canvas/painters/BelowSource.h"
#include "canvas/painters/FillRasterCache.h"
#include "canvas/painters/PaintHelpers.h"
#include "canvas/painters/ShapePainter.h"
#include "document/Annotation.h"
#include "document/paint/GradientSpecOps.h"
#include "document/paint/LinearGradients.h"
#include "document/paint/MeshGradients.h"
#include "document/transform/StrokePath.h"
#include "imaging/OffscreenLayer.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <algorithm>
#include <cmath>

namespace pictavo {

// A kind value outside the known ones falls back to solid, so the switch in paintKind has a case
// for whatever this returns.
PaintSource::Kind PaintSource::effectiveKind() const {
    return kind == linear || kind == mesh || kind == image ? Kind(kind) : solid;
}

// The result points at the annotation's gradient stops and mesh spec instead of holding copies, so
// the annotation must outlive it. This goes for the other three factories as well.
PaintSource PaintSource::fill(const Annotation &a, const Color &fillColor) {
    return {a.fillKind,      fillColor,  &a.fillGradientStops, a.fillGradient, a.gradientAngle,
            &a.fillMeshSpec, a.fillMesh, a.fillImage,          a.fillBlur,     a.fillBrightness};
}

// The stroke shares gradientAngle with the fill, so changing that angle turns both; the outline
// rings have angles of their own.
PaintSource PaintSource::stroke(const Annotation &a) {
    return {a.strokeKind,    a.color,           &a.strokeGradientStops, a.strokeGradient,
            a.gradientAngle, &a.strokeMeshSpec, a.strokeMesh,           a.strokeImage,
            a.strokeBlur,    a.strokeBrightness};
}

// A negative gradient number is raised to 0 here and in outline2, so the rings fall back to the
// first preset number where fill and stroke pass theirs on as it is.
PaintSource PaintSource::outline(const Annotation &a) {
    return {a.outlineKind,           ShapePainter::outlineColorResolved(a),
            &a.outlineGradientStops, std::max<std::int64_t>(a.outlineGradient, 0),
            a.outlineAngle,          &a.outlineMeshSpec,
            a.outlineMesh,           a.outlineImage,
            a.outlineBlur,           a.outlineBrightness};
}

PaintSource PaintSource::outline2(const Annotation &a) {
    // Unset, ring 2 stands out against ring 1.
    const Color c = a.outline2Color
                        ? *a.outline2Color
                        : AutoContrast::autoContrastColor(ShapePainter::outlineColorResolved(a));
    return {a.outline2Kind,           c,
            &a.outline2GradientStops, std::max<std::int64_t>(a.outline2Gradient, 0),
            a.outline2Angle,          &a.outline2MeshSpec,
            a.outline2Mesh,           a.outline2Image,
            a.outline2Blur,           a.outline2Brightness};
}

namespace {

// Paints the kind over `bounds`; the caller has clipped to the area (or fills it, for colours,
// from `fills` when given). `image` is the source of an image paint.
void paintKind(QPainter &p, const PaintSource &s, const QPainterPath &area, const QRectF &bounds,
               const std::optional<QImage> &image, FillRasterCache *fills) {
    switch (s.effectiveKind()) {
    case PaintSource::solid:
        fillPathKept(p, area, toQColor(s.color), fills);
        return;
    case PaintSource::linear: {
        // Custom stops count from two upwards; with none or a single one the numbered preset is
        // used.
        const GradientSpec spec = s.stops && s.stops->size() >= 2
                                      ? GradientSpec{*s.stops}
                                      : LinearGradients::spec(s.gradient);
        p.save();
        p.setClipPath(area, Qt::IntersectClip);
        LinearGradients::draw(p, spec, bounds, s.angle);
        p.restore();
        return;
    }
    case PaintSource::mesh: {
        // The first test is for the pointer, the second for the optional behind it; if either is
        // empty the preset applies.
        const MeshSpec spec =
            s.meshSpec && *s.meshSpec ? **s.meshSpec : MeshGradients::spec(s.meshPreset);
        p.save();
        p.setClipPath(area, Qt::IntersectClip);
        MeshGradients::draw(p, spec, bounds);
        p.restore();
        return;
    }
    case PaintSource::image:
        // paintStep resolved the source before anything was painted.
        if (image) {
            p.save();
            p.setClipPath(area, Qt::IntersectClip);
            // The image covers the bounds of the whole area, and the clip then cuts it to the
            // path.
            PaintHelpers::drawAspectFill(p, *image, bounds);
            p.restore();
        }
        return;
    }
}

void brightness(QPainter &p, const QPainterPath &area, const QRectF &bounds, double amount) {
    if (!(std::abs(amount) > 0.001))
        return;
    p.save();
    p.setClipPath(area, Qt::IntersectClip);
    PaintHelpers::applyBrightnessOverlay(p, amount, bounds);
    p.restore();
}

} // namespace

void paintStep(QPainter &p, const PaintSource &paint, const QPainterPath &area, double opacity,
               BrightnessAt brightnessAt, BelowSource *imageSources, FillRasterCache *fills) {
    const QRectF bounds = area.boundingRect();
    // The paints are laid out over these bounds, so an empty or non-finite rectangle ends the step
    // here. A perfectly straight open line has no height or width and needs strokedOutline first.
    if (bounds.isEmpty() || !std::isfinite(bounds.width()) || !std::isfinite(bounds.height()))
        return;
    const PaintSource::Kind kind = paint.effectiveKind();
    std::optional<QImage> image;
    if (kind == PaintSource::image) {
        if (imageSources)
            image = imageSources->blurredSource(paint.imageSource, paint.blur);
        if (!image)
            return; // no source: neither the paint nor its brightness
    }
    const bool inside = brightnessAt == BrightnessAt::insidePaint;
    const bool lit = std::abs(paint.brightness) > 0.001;
    p.save();
    // Multiplies with the opacity already on the painter: 0.5 there and 0.4 for the step give 0.2.
    p.setOpacity(p.opacity() * std::clamp(opacity, 0.0, 1.0));
    // A mesh replaces what lies under it, and an inside overlay must fade with the paint: both
    // need a layer of their own. Colours and gradients blend directly.
    if (kind == PaintSource::mesh || (inside && lit)) {
        // The layer's scope closes before p.restore(), while the step's opacity is still set on p.
        OffscreenLayer layer(p, bounds);
        QPainter &lp = layer.painter();
        paintKind(lp, paint, area, bounds, image, fills);
        if (inside)
            brightness(lp, area, bounds, paint.brightness);
    } else {
        paintKind(p, paint, area, bounds, image, fills);
    }
    p.restore();
    // Comes after the restore, so this overlay uses the painter's own opacity and not the step's;
    // a paint at opacity 0 still gets its brightness.
    if (!inside)
        brightness(p, area, bounds, paint.brightness);
}

QPainterPath strokedOutline(const QPainterPath &path, double width, Qt::PenCapStyle cap,
                            const std::vector<double> &dashes, double phase) {
    // Zero, negative, NaN and infinite widths all give an empty path, which paintStep then skips.
    if (!(width > 0) || !std::isfinite(width) || path.isEmpty())
        return {};
    StrokePath s;
    s.path = path;
    s.lineWidth = width;
    s.cap = cap;
    s.join = Qt::RoundJoin;
    s.dashes = dashes;
    s.dashPhase = phase;
    QPen pen = s.pen(Qt::black);
    pen.setMiterLimit(10);
    QPainterPathStroker stroker(pen);
    QPainterPath out = stroker.createStroke(path);
    // A stroke's outline can overlap itself, at a crossing for example. Under the default odd-even
    // rule such overlaps would turn into holes; winding keeps them filled.
    out.setFillRule(Qt::WindingFill);
    return out;
}

} // namespace pictavo
