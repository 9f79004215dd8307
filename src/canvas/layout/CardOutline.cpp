/*
 * Builds the outlines of the card, its inset rings and its screenshot, tests for hits on the
 * card's corner handles, and proposes a crop that balances the content of an image. The three
 * paths share one order of choice: a framed card takes plain rounded corners, a frameless one
 * follows its corner style and, when set, its four separate radii. cardImagePath relies on
 * cardInsetPath for the styles that are not round, which in turn cuts its band out of
 * cardShapePath.
 */
#include "canvas/layout/CardOutline.h"

#include "canvas/layout/ContentDetect.h"

#include "canvas/layout/CardLayout.h"
#include "document/payload/CanvasFraming.h"
#include "document/payload/FramingBounds.h"
#include "document/text/CornerPath.h"

#include <QImage>
#include <QPainterPathStroker>
#include <algorithm>
#include <cmath>
#include <vector>

namespace pictavo::CardOutline {

using framingbounds::bounded;

namespace {

constexpr std::int64_t kRound = CornerPath::round;

// The four per-corner radii when exactly four finite ones are set.
std::optional<std::vector<double>> cornerRadii(const CanvasFraming &f) {
    if (!f.bgCornerRadii || f.bgCornerRadii->size() != 4)
        return std::nullopt;
    std::vector<double> r = *f.bgCornerRadii;
    for (double &v : r)
        v = bounded(v, 0);
    return r;
}

bool frameless(const CanvasFraming &f) {
    return f.bgFrame == FrameStyle::none;
}

} // namespace

QPainterPath cardShapePath(const CanvasFraming &f, const QRectF &rect, double corner, double grow) {
    corner = bounded(corner, 0);
    grow = bounded(grow, 0);
    // Under a frame the corner style and the separate radii are ignored, since the frame's own
    // metrics supply the corner.
    if (!frameless(f))
        return CornerPath::roundedRect(rect, corner + grow);
    const auto radii = cornerRadii(f);
    const std::int64_t style = f.bgCornerStyle;
    if (style == kRound) {
        if (!radii)
            return CornerPath::roundedRect(rect, corner + grow);
        return CornerPath::cornerPath(rect, {}, *radii, grow);
    }
    // Without separate radii the one corner value is used four times, so both cases go through the
    // same call.
    return CornerPath::cornerPath(rect, {style, style, style, style},
                                  radii ? *radii : std::vector<double>(4, corner), grow);
}

QPainterPath cardInsetPath(const CanvasFraming &f, const QRectF &outerRect, double corner,
                           double inset) {
    inset = bounded(inset, 0);
    if (inset <= 0.01)
        return cardShapePath(f, outerRect, corner, 0);
    const QRectF r = outerRect.adjusted(inset, inset, -inset, -inset);
    if (frameless(f) && f.bgCornerStyle != kRound) {
        // Square, scooped and chamfered corners: take away a band of the inset's width along
        // the whole outline, which keeps their kind (a chamfer stays parallel, a scoop widens
        // about the same corner).
        const QPainterPath shape = cardShapePath(f, outerRect, corner, 0);
        QPainterPathStroker band;
        // A stroke is centred on the outline, so half its width falls inside the shape: an inset
        // of 8 needs a band of 16. The outer half has nothing to remove.
        band.setWidth(2 * inset);
        band.setCapStyle(Qt::FlatCap);
        band.setJoinStyle(Qt::MiterJoin);
        band.setMiterLimit(10);
        QPainterPath rest = shape.subtracted(band.createStroke(shape));
        rest.setFillRule(Qt::WindingFill);
        return rest;
    }
    if (frameless(f)) {
        if (const auto radii = cornerRadii(f)) {
            std::vector<double> inner(4);
            // Each radius shrinks by the inset and stops at 0: radii 20 and 5 with an inset of 8
            // become 12 and 0.
            for (std::size_t i = 0; i < 4; ++i)
                inner[i] = std::max(0.0, (*radii)[i] - inset);
            return CornerPath::cornerPath(r, {}, inner, 0);
        }
    }
    return CornerPath::roundedRect(r, std::max(0.0, bounded(corner, 0) - inset));
}

QPainterPath cardImagePath(const CanvasFraming &f, const QRectF &rect, const BGLayout &layout) {
    if (!frameless(f))
        return CornerPath::roundedRect(rect, layout.imageCorner);
    const double rings = bounded(f.bgInset, 0) + bounded(f.bgInset2, 0);
    if (f.bgCornerStyle != kRound) {
        // The drawn rectangle may lie inside the layout's image rectangle: shrink by that too.
        const double extra = std::max(0.0, rect.left() - layout.image.left());
        // The path starts from the card, not from the given rectangle, which only contributes the
        // extra inset measured at its left edge; a rectangle shrunk unevenly would not be followed
        // on the other sides.
        return cardInsetPath(f, layout.card, layout.corner, extra + rings);
    }
    if (const auto radii = cornerRadii(f)) {
        std::vector<double> inner(4);
        for (std::size_t i = 0; i < 4; ++i)
            inner[i] = std::max(0.0, (*radii)[i] - rings);
        return CornerPath::cornerPath(rect, {}, inner, 0);
    }
    return CornerPath::roundedRect(rect, layout.imageCorner);
}

bool cardHandleHit(QPointF point, const QRectF &card, double magnification) {
    const double m = std::isfinite(magnification) ? std::max(magnification, 0.05) : 1.0;
    // Dividing by the magnification keeps the target the same size on screen: at 2 it reaches 5.5
    // canvas points from a corner. The floor of 0.05 limits the reach to 220.
    const double t = 11 / m;
    for (const QPointF c : {card.topLeft(), card.topRight(), card.bottomRight(), card.bottomLeft()})
        if (std::abs(point.x() - c.x()) <= t && std::abs(point.y() - c.y()) <= t)
            return true;
    return false;
}

std::optional<QRectF> imageContentCropRect(const QImage &image) {
    const int W = image.width(), H = image.height();
    if (W < 9 || H < 9)
        return std::nullopt;
    const auto det = ContentDetect::detectContent(image);
    if (!det)
        return std::nullopt;
    const double x = double(det->bbox.x), y = double(det->bbox.y), w = double(det->bbox.w),
                 h = double(det->bbox.h);
    double L, T, R, B, f;
    QRectF rect;
    if (det->uniformBG) {
        L = x;
        T = y;
        R = W - x - w;
        B = H - y - h;
        // The smallest margin is kept on all four sides. A 100 x 80 image with content at (20, 10)
        // sized 50 x 40 has margins 20, 10, 30 and 30, so f is 10 and the crop is (10, 0) sized 70
        // x 60.
        f = std::max(0.0, std::min({L, T, R, B}));
        rect = QRectF(x - f, y - f, w + 2 * f, h + 2 * f);
    } else {
        // Here the crop is centred on the detected centre, so the farther edge sets the half size:
        // content from x 20 to 70 with centre 40 gives max(20, 30) = 30 and spans 10 to 70 before
        // the margin is added.
        const double hx = std::max(det->cx - x, x + w - det->cx);
        const double hy = std::max(det->cy - y, y + h - det->cy);
        L = det->cx - hx;
        T = det->cy - hy;
        R = W - (det->cx + hx);
        B = H - (det->cy + hy);
        f = std::max(0.0, std::min({L, T, R, B}));
        rect = QRectF(det->cx - hx - f, det->cy - hy - f, 2 * (hx + f), 2 * (hy + f));
    }
    // The largest amount by which a side's margin differs from the common one; equal margins give
    // 0, meaning the image is already balanced.
    const double trim =
        std::max({std::abs(L - f), std::abs(T - f), std::abs(R - f), std::abs(B - f)});
    const int m = std::min(W, H);
    // Small corrections are not worth a crop. The tolerance is 2 pixels up to a shorter side of
    // 4499 and grows by integer division from there, for example 3 at 4500.
    if (trim <= (m < 3000 ? 2 : m / 1500))
        return std::nullopt;
    return rect;
}

} // namespace pictavo::CardOutline
