#include "canvas/geometry/AnnotationGeometry.h"

#include "document/Annotation.h"
#include "document/geometry/LineCentre.h"
#include "document/geometry/LineSilhouette.h"
#include "document/shapes/CalloutGeometry.h"
#include "document/text/TextGlyphOutlines.h"
#include "document/text/TextLayout.h"
#include "foundation/geometry/BoundingBox.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pictavo::AnnotationGeometry {

namespace {

// The union of two rectangles that keeps zero-sized ones (QRectF::united drops them).
QRectF join(const QRectF &a, const QRectF &b) {
    const double x0 = std::min(a.left(), b.left()), y0 = std::min(a.top(), b.top());
    const double x1 = std::max(a.right(), b.right()), y1 = std::max(a.bottom(), b.bottom());
    return QRectF(x0, y0, x1 - x0, y1 - y0);
}

bool turns(const Annotation &a) {
    return a.rotation != 0 || a.flipH || a.flipV;
}

} // namespace

QRectF lineRenderBounds(const Annotation &a) {
    const std::optional<BoundingBox> box = BoundingBox::of(lineSilhouette(a).fill);
    if (!box)
        return spanned(a.start, a.end);
    const double pad = (a.lineJump ? std::max(2.2 * a.lineWidth, 8.0) : 1.0) + a.outlineWidth;
    return box->rect().adjusted(-pad, -pad, pad, pad);
}

QRectF textLinesBounds(const Annotation &a, const TextMetrics &m) {
    QRectF box(a.start.x(), a.start.y(), m.blockW, m.blockH);
    if (a.filled)
        box.setSize(QSizeF(m.blockW + 2 * m.padX, m.blockH + 2 * m.padY));
    return box;
}

QRectF annotationBounds(const Annotation &a) {
    switch (a.tool) {
    case Tool::arrow:
    case Tool::line:
    case Tool::leader:
    case Tool::curve:
        return lineRenderBounds(a);
    case Tool::pencil: {
        const std::optional<BoundingBox> box = BoundingBox::of(a.points);
        if (!box)
            break;
        const double h = a.lineWidth / 2;
        return box->rect().adjusted(-h, -h, h, h);
    }
    case Tool::counter: {
        const double ring = a.outlineWidth >= 0 ? a.outlineWidth + 14 : 14;
        const double r = (std::max(a.outline2Width, 0.0) + ring) * std::max(a.counterScale, 0.2);
        QRectF box(a.start.x() - r, a.start.y() - r, 2 * r, 2 * r);
        if (a.counterShape == 2 || a.counterShape == 3) {
            if (!a.calloutTail.isNull())
                box = join(box, QRectF(a.calloutTail.x() - 1, a.calloutTail.y() - 1, 2, 2));
            else if (a.counterShape == 2)
                box = join(box, QRectF(a.start.x() - 1.09 * r, a.start.y() + 1.03 * r - 1, 1, 1));
            else // the square balloon's default tail tip
                box =
                    join(box, QRectF(a.start.x() - 0.5188 * r, a.start.y() + 1.3486 * r - 1, 1, 1));
        }
        return box;
    }
    case Tool::text: {
        const TextMetrics m = TextLayout::computeTextMetrics(a);
        if (a.textPathMode != 0) {
            const QRectF glyphs = TextGlyphOutlines::textGlyphPath(a, a.start, m).boundingRect();
            if (glyphs.width() > 0.5 && glyphs.height() > 0.5) {
                const double g = std::max(a.outlineWidth + a.outline2Width, 2.0);
                return glyphs.adjusted(-g, -g, g, g);
            }
        }
        return textLinesBounds(a, m);
    }
    case Tool::callout: {
        QRectF box = CalloutGeometry::calloutPlate(a);
        if (!a.calloutTail.isNull())
            box = join(box, QRectF(a.calloutTail.x() - 1, a.calloutTail.y() - 1, 2, 2));
        return box;
    }
    case Tool::magnifier: {
        const double o = a.magScope ? a.outlineWidth : std::max(a.outlineWidth, 0.0);
        QRectF box = spanned(a.start, a.end).adjusted(-o, -o, o, o);
        if (a.magScope) {
            const double o2 = std::max(a.outline2Width, 0.0);
            box = join(box, CalloutGeometry::magnifierMonitorRect(a).adjusted(-o2, -o2, o2, o2));
        }
        return box;
    }
    default:
        break;
    }
    return spanned(a.start, a.end);
}

QPointF rotationCenter(const Annotation &a) {
    const QRectF b = annotationBounds(a);
    if (a.rotationPivotX == 0.5 && a.rotationPivotY == 0.5)
        return b.center();
    return {b.left() + a.rotationPivotX * b.width(), b.top() + a.rotationPivotY * b.height()};
}

double warpPadding(const Annotation &a) {
    return (a.shadowStrength > 0.01 ? 80.0 : 0.0) + a.lineWidth / 2 + a.outlineWidth + 6;
}

std::optional<WarpInfo> warpInfo(const Annotation &a) {
    if (a.yaw == 0 && a.pitch == 0)
        return std::nullopt;
    const double pad = warpPadding(a);
    const QRectF box = annotationBounds(a).adjusted(-pad, -pad, pad, pad);
    if (!(box.width() > 0.5 && box.height() > 0.5))
        return std::nullopt;
    return WarpInfo{box, Perspective3D::projector(box.size(), a.yaw, a.pitch, 0)};
}

std::optional<WarpHomography> warpHomography(const Annotation &a) {
    const std::optional<WarpInfo> w = warpInfo(a);
    if (!w)
        return std::nullopt;
    const double hw = w->bbox.width() / 2, hh = w->bbox.height() / 2;
    const std::array<QPointF, 4> flat{QPointF(-hw, -hh), QPointF(hw, -hh), QPointF(hw, hh),
                                      QPointF(-hw, hh)};
    std::array<QPointF, 4> projected;
    for (std::size_t i = 0; i < 4; ++i)
        projected[i] = w->proj.map(flat[i], 0);
    const Perspective3D::Matrix3 forward =
        Perspective3D::mul3(Perspective3D::squareToQuad(projected),
                            Perspective3D::inv3(Perspective3D::squareToQuad(flat)));
    return WarpHomography{w->bbox.center(), forward, Perspective3D::inv3(forward)};
}

std::optional<std::array<QPointF, 4>> annotationQuad(const Annotation &a) {
    if (!warpInfo(a))
        return std::nullopt;
    const double g = a.lineWidth / 2 + a.outlineWidth + 2;
    const QRectF r = annotationBounds(a).adjusted(-g, -g, g, g);
    return std::array<QPointF, 4>{
        worldPoint({r.left(), r.bottom()}, a), worldPoint({r.right(), r.bottom()}, a),
        worldPoint({r.right(), r.top()}, a), worldPoint({r.left(), r.top()}, a)};
}

QTransform turnTransform(const Annotation &a) {
    QTransform t;
    if (a.rotation == 0 && !a.flipH && !a.flipV)
        return t;
    const QPointF c = rotationCenter(a);
    t.translate(c.x(), c.y());
    t.rotate(a.rotation * 180 / M_PI);
    t.scale(a.flipH ? -1 : 1, a.flipV ? -1 : 1);
    t.translate(-c.x(), -c.y());
    return t;
}

QPointF worldPoint(QPointF p, const Annotation &a) {
    if (const std::optional<WarpInfo> w = warpInfo(a)) {
        const QPointF c = w->bbox.center();
        p = c + w->proj.map(p - c, 0);
    }
    if (!turns(a))
        return p;
    const QPointF c = rotationCenter(a);
    QPointF v = p - c;
    if (a.flipH)
        v.setX(-v.x());
    if (a.flipV)
        v.setY(-v.y());
    const double cs = std::cos(a.rotation), sn = std::sin(a.rotation);
    return {c.x() + cs * v.x() - sn * v.y(), c.y() + sn * v.x() + cs * v.y()};
}

QPointF localPoint(QPointF p, const Annotation &a) {
    if (turns(a)) {
        const QPointF c = rotationCenter(a);
        const QPointF d = p - c;
        const double cs = std::cos(a.rotation), sn = std::sin(a.rotation);
        double x = cs * d.x() + sn * d.y(), y = cs * d.y() - sn * d.x();
        if (a.flipH)
            x = -x;
        if (a.flipV)
            y = -y;
        p = c + QPointF(x, y);
    }
    if (const std::optional<WarpHomography> h = warpHomography(a))
        p = h->center + Perspective3D::Homography::apply(h->inverse, p - h->center);
    return p;
}

std::optional<QPointF> rotationHandle(const Annotation &a, double mag) {
    switch (a.tool) {
    case Tool::select:
    case Tool::blur:
    case Tool::crop:
    case Tool::pen:
        return std::nullopt;
    default:
        break;
    }
    const double off = 26 / mag;
    if (const auto quad = annotationQuad(a)) {
        std::array<Vec2, 4> q;
        for (std::size_t i = 0; i < 4; ++i)
            q[i] = {(*quad)[i].x(), (*quad)[i].y()};
        const Vec2 k = LineCentre::quadRotateHandle(q, off);
        return QPointF(k.x, k.y);
    }
    const QRectF frame = ToolInfo::isShape(a.tool) ? spanned(a.start, a.end) : annotationBounds(a);
    const QPointF p = worldPoint({frame.center().x(), frame.top()}, a);
    const QPointF q = worldPoint({frame.center().x(), frame.top() - 10}, a);
    const QPointF d = q - p;
    const double len = std::hypot(d.x(), d.y());
    if (!(len > 0.001))
        return std::nullopt;
    return p + d * (off / len);
}

} // namespace pictavo::AnnotationGeometry
