/*
 * Draws an annotation's body at full opacity into a transparent image and reports where that image
 * lies, its scale and which pixels the body may have touched. render neutralises the annotation,
 * takes its geometry from frame, which combines area and scaleFor, and then runs the caller's
 * drawBody. frame draws nothing, so a caller can learn the geometry first; it agrees with render
 * when given the neutralised annotation and the same numbers.
 */
#include "canvas/painters/ObjectSilhouette.h"

#include "canvas/geometry/AnnotationGeometry.h"
#include "document/Annotation.h"
#include "imaging/ZeroedImage.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace pictavo::ObjectSilhouette {

double contextScale(const QPainter *p) {
    if (!p || !p->isActive())
        return 1;
    const QTransform t = p->combinedTransform();
    // The length of the transformed x unit vector is unaffected by rotation: at scale 2 turned by
    // 90 degrees, m11 is 0 and m12 is 2, which gives 2.
    return std::hypot(t.m11(), t.m12());
}

Annotation neutralised(const Annotation &a) {
    Annotation c = a;
    c.opacity = c.strokeOpacity = c.fillOpacity = c.outlineOpacity = c.outline2Opacity = 1;
    // Both the strength and the list must go: with the list empty, a remaining strength would
    // still count as a legacy drop shadow.
    c.shadowStrength = 0;
    c.shadows.clear();
    c.smartInvert.mode = 0;
    return c;
}

QRectF area(const Annotation &a, double pad) {
    const QRectF B = AnnotationGeometry::annotationBounds(a);
    const bool turned = a.rotation != 0 || a.yaw != 0 || a.pitch != 0 || a.flipH || a.flipV;
    // A corner lies half a diagonal from the centre, so 0.6 covers an in-plane turn with some to
    // spare: bounds of 300 by 400 have a diagonal of 500 and grow by 300 on each side.
    const double extra = turned ? 0.6 * std::hypot(B.width(), B.height()) : 0;
    const double g = extra + pad + a.lineWidth / 2 + a.outlineWidth + a.outline2Width;
    return B.adjusted(-g, -g, g, g);
}

double scaleFor(double contextScale, const QRectF &R, double minScale, double pxBudget) {
    double s = std::clamp(std::isfinite(contextScale) ? contextScale : 1.0, 1.0, 6.0);
    s = std::max(s, minScale);
    const double areaPts = R.width() * R.height();
    // The budget wins over minScale, and the floor of 0.5 wins over the budget. For 1,000,000
    // square points, a budget of 4,000,000 and a scale of 3, the 9,000,000 pixels are too many and
    // the scale drops to 2.
    if (s * s * areaPts > pxBudget)
        s = std::max(std::sqrt(pxBudget / areaPts), 0.5);
    return s;
}

namespace {

// Bodies whose drawing stays within their bounds grown by strokes, outlines and blurs: what a
// test draws for each of them in many styles shows no pixel beyond that. The others (callouts,
// text on a path, halftone, smart invert, auto-contrast text, the tools that picture something
// else) keep a generous margin.
bool reachIsTight(const Annotation &a) {
    if (a.halftoneOn || a.smartInvert.mode != 0 || a.autoContrastText || a.textPathMode != 0)
        return false;
    switch (a.tool) {
    case Tool::arrow:
    case Tool::line:
    case Tool::pencil:
    case Tool::highlight:
    case Tool::counter:
    case Tool::text:
    case Tool::object:
        return true;
    default:
        return ToolInfo::isShape(a.tool);
    }
}

} // namespace

QRectF bodyReach(const Annotation &a) {
    double slack = 100;
    if (reachIsTight(a)) {
        const double blur =
            std::max({a.fillBlur, a.strokeBlur, a.outlineBlur, a.outline2Blur, 0.0});
        // A largest blur of 4 without a text shadow gives 3 × 4 + 10 = 22 points.
        slack = 3 * blur + (a.hasTextShadow ? 24 : 0) + 10;
    }
    const double pad = AnnotationGeometry::warpPadding(a) + a.outline2Width + slack;
    return AnnotationGeometry::annotationBounds(a).adjusted(-pad, -pad, pad, pad);
}

std::optional<Frame> frame(const Annotation &a, double pad, double ctxScale, double minScale,
                           double pxBudget) {
    const QRectF R = area(a, pad);
    if (!(R.width() > 0.5 && R.height() > 0.5))
        return std::nullopt;
    const double s = scaleFor(ctxScale, R, minScale, pxBudget);
    const double W = std::round(s * R.width()), H = std::round(s * R.height());
    // The 0.5 floor can overshoot the budget, so up to four times the budget passes. The product
    // is tested in doubles, before the casts to int.
    if (W < 1 || H < 1 || W * H > 4.0 * pxBudget)
        return std::nullopt;
    return Frame{R, s, QSize(int(W), int(H))};
}

std::optional<Silhouette> render(const Annotation &a, double pad, double ctxScale, double minScale,
                                 double pxBudget, const BodyDrawer &drawBody) {
    const Annotation copy = neutralised(a);
    const std::optional<Frame> f = frame(copy, pad, ctxScale, minScale, pxBudget);
    if (!f)
        return std::nullopt;
    const QRectF R = f->rect;
    const double s = f->scale;
    const double W = f->size.width(), H = f->size.height();
    // Mostly pad around the body: zeroed memory, where only the body's pixels are written.
    QImage image = zeroedImage(f->size);
    if (image.isNull())
        return std::nullopt;
    QTransform toPixels;
    // Scaling by the rounded pixel counts rather than by s makes the rectangle end exactly at the
    // image's edges.
    toPixels.scale(W / R.width(), H / R.height());
    toPixels.translate(-R.x(), -R.y());
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setTransform(toPixels);
        drawBody(p, copy);
    }
    const bool turned = a.rotation != 0 || a.yaw != 0 || a.pitch != 0 || a.flipH || a.flipV;
    // Reads image.rect(), so it has to come before the image is moved into the result.
    const QRect drawn = turned ? QRect()
                               : toPixels.mapRect(bodyReach(copy))
                                     .toAlignedRect()
                                     .adjusted(-2, -2, 2, 2)
                                     .intersected(image.rect());
    return Silhouette{std::move(image), R, s, drawn};
}

} // namespace pictavo::ObjectSilhouette
