/*
 * Computes pin sizes and frames as pure arithmetic, with no state kept between calls. The opening
 * width feeds widthRange, whose result limits the widths that resizedFrame and magnifiedFrame
 * produce; both then derive the height from the aspect ratio. Edge bits from edgesAt drive the
 * cursor and the resize. Opening and resizing convert to screen space, compute there and convert
 * back, while zooming about a centre needs no conversion.
 */
#include "panels/PinnedWindowGeometry.h"

#include "platform/ScreenSpace.h"

#include <algorithm>
#include <cmath>

namespace pictavo::PinnedWindowGeometry {

double WidthRange::clamp(double width) const {
    // std::clamp requires lower <= upper, so the inner max makes a range of 50 to 40 act as 50 to
    // 50.
    return std::clamp(width, lower, std::max(lower, upper));
}

QSizeF openingSize(QSizeF imageSize, QSizeF visibleSize) {
    const double w = imageSize.width();
    const double h = imageSize.height();
    // The negated tests also catch NaN, before the divisions below.
    if (!(w > 0) || !(h > 0))
        return {minimumSide, minimumSide};
    double s = std::min({visibleSize.width() * 0.5 / w, visibleSize.height() * 0.5 / h, 1.0});
    // The minimum side overrides both earlier limits. A 2000x100 image on a 1440x900 frame first
    // gets 0.36, giving 720x36; multiplying by 50/36 makes it 1000x50.
    if (w * s < minimumSide || h * s < minimumSide)
        s *= std::max(minimumSide / (w * s), minimumSide / (h * s));
    return {w * s, h * s};
}

WidthRange widthRange(double aspectRatio, double openingWidth) {
    // The height of a wide picture is its width over the ratio, so ratio 2 needs a width of 100
    // for a 50 point height.
    const double m = minimumSide * std::max(aspectRatio, 1.0);
    return {std::max(m, 0.2 * openingWidth), std::max(m, 4 * openingWidth)};
}

QRectF openingFrame(QSizeF size, QPointF pointer, const QRectF &visibleFrame,
                    double primaryHeight) {
    const QPointF mouse = ScreenSpace::toScreen(pointer, primaryHeight);
    const QRectF vf = ScreenSpace::toScreen(visibleFrame, primaryHeight);
    // Adding 16 to y moves up here. Because the min follows the max, a pin larger than the visible
    // frame keeps its right and upper edges inside and overflows left and down.
    double x = std::max(mouse.x() + 16, vf.left());
    x = std::min(x, vf.right() - size.width());
    double y = std::max(mouse.y() + 16, vf.top());
    y = std::min(y, vf.bottom() - size.height());
    return ScreenSpace::toDisplay(QRectF(QPointF(x, y), size), primaryHeight);
}

double edgeMargin(QSizeF size) {
    return std::min({12.0, size.width() / 4, size.height() / 4});
}

int edgesAt(QPointF p, QSizeF size) {
    const double m = edgeMargin(size);
    int edges = none;
    if (p.x() <= m)
        edges |= left;
    if (p.x() >= size.width() - m)
        edges |= right;
    if (p.y() >= size.height() - m)
        edges |= bottom;
    if (p.y() <= m)
        edges |= top;
    return edges;
}

Qt::CursorShape cursorFor(int edges) {
    switch (edges) {
    case left:
    case right:
        return Qt::SizeHorCursor;
    case top:
    case bottom:
        return Qt::SizeVerCursor;
    case top | left:
    case bottom | right:
        return Qt::SizeFDiagCursor;
    case top | right:
    case bottom | left:
        return Qt::SizeBDiagCursor;
    default:
        return Qt::ArrowCursor;
    }
}

QRectF resizedFrame(const QRectF &start, int edges, QPointF pointerDelta, double aspectRatio,
                    const WidthRange &range, double primaryHeight) {
    if (edges == none || !(aspectRatio > 0) || start.width() <= 0 || start.height() <= 0)
        return start;
    // Reckoned in screen space, where "up" is a positive y movement.
    const QRectF s = ScreenSpace::toScreen(start, primaryHeight);
    const double dx = pointerDelta.x();
    // Display y grows downward, so the sign is flipped to match screen space.
    const double dy = -pointerDelta.y();
    const double w0 = s.width();
    const double h0 = s.height();
    const bool horizontal = edges & (left | right);
    const bool vertical = edges & (bottom | top);
    // Dragging the left edge leftwards gives a negative dx: with w0 200 and dx -20 the factor is
    // 1.1.
    const double fx = (edges & left) ? (w0 - dx) / w0 : (w0 + dx) / w0;
    const double fy = (edges & bottom) ? (h0 - dy) / h0 : (h0 + dy) / h0;
    double factor = 1;
    if (horizontal && vertical)
        factor = std::abs(fy - 1) > std::abs(fx - 1) ? fy : fx;
    else
        factor = horizontal ? fx : fy;
    // The width is clamped before the height and origin are derived, so the anchored edge stays
    // still even at a limit.
    const double w = range.clamp(w0 * factor);
    const double h = w / aspectRatio;
    double x = s.center().x() - w / 2;
    if (edges & left)
        x = s.right() - w;
    else if (edges & right)
        x = s.left();
    double y = s.center().y() - h / 2;
    if (edges & bottom)
        y = s.bottom() - h; // the top edge (max y in screen space) stays
    else if (edges & top)
        y = s.top(); // the bottom edge (min y) stays
    return ScreenSpace::toDisplay(QRectF(x, y, w, h), primaryHeight);
}

QRectF magnifiedFrame(const QRectF &current, double increment, double aspectRatio,
                      const WidthRange &range) {
    if (!(aspectRatio > 0) || !std::isfinite(increment))
        return current;
    // An increment below -1 makes the product negative, and the clamp lifts it to the lower bound.
    const double w = range.clamp((1 + increment) * current.width());
    const double h = w / aspectRatio;
    const QPointF c = current.center();
    return {c.x() - w / 2, c.y() - h / 2, w, h};
}

double wheelIncrement(int angleDelta) {
    return 0.1 * angleDelta / 120.0;
}

} // namespace pictavo::PinnedWindowGeometry
