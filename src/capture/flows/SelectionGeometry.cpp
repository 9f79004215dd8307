/*
 * Turns drag corners and screen rectangles into what the overlay paints and what a capture takes.
 * The functions keep no state and depend on their arguments alone. A drag goes through them in
 * order: two corners become a rectangle, that gives the dimming bands and the label, and on
 * release it is clipped to its screen. Unusable input gives an empty optional, not an error.
 */
#include "capture/flows/SelectionGeometry.h"

#include <algorithm>
#include <cmath>

namespace pictavo::SelectionGeometry {

// Works for a drag in any direction: (30, 40) and (10, 90) give left 10, top 40, width 20, height
// 50. Equal corners give a rectangle of zero size.
QRectF spanned(QPointF a, QPointF b) {
    return QRectF(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(a.x() - b.x()),
                  std::abs(a.y() - b.y()));
}

std::array<QRectF, 4> dimBands(QSizeF view, const std::optional<QRectF> &hole) {
    const double w = view.width(), h = view.height();
    if (!hole)
        return {QRectF(0, 0, w, h), QRectF(), QRectF(), QRectF()};
    const QRectF &r = *hole;
    // The side bands are only as tall as the hole, so no two bands overlap; the translucent
    // dimming would be darker there. In a 100 x 100 view, a hole at (20, 30) of 40 x 10 leaves 30
    // rows above, 60 below, 20 columns left and 40 right. The clamps keep sizes from going
    // negative when the hole passes the view's edge.
    return {
        QRectF(0, 0, w, std::max(0.0, r.top())),                              // above
        QRectF(0, r.bottom(), w, std::max(0.0, h - r.bottom())),              // below
        QRectF(0, r.top(), std::max(0.0, r.left()), r.height()),              // left
        QRectF(r.right(), r.top(), std::max(0.0, w - r.right()), r.height()), // right
    };
}

QRectF overlayFrame(const QRectF &screenGeometry) {
    return screenGeometry.adjusted(-overlayOutset, -overlayOutset, overlayOutset, overlayOutset);
}

std::optional<std::size_t> keyOverlay(const std::vector<QRectF> &overlayFrames, QPointF pointer) {
    if (overlayFrames.empty())
        return std::nullopt;
    for (std::size_t i = 0; i < overlayFrames.size(); ++i) {
        // A frame holds the points from its left and top edges up to, not on, its right and
        // bottom edges: the next screen's first column belongs to the next screen.
        const QRectF &f = overlayFrames[i];
        if (pointer.x() >= f.left() && pointer.x() < f.right() && pointer.y() >= f.top() &&
            pointer.y() < f.bottom())
            return i;
    }
    return 0;
}

QString labelText(const QRectF &selection) {
    return QStringLiteral("%1 × %2")
        .arg(static_cast<long long>(selection.width()))
        .arg(static_cast<long long>(selection.height()));
}

QRectF labelRect(const QRectF &selection, QSizeF textSize, QSizeF view) {
    const QSizeF size(textSize.width() + 10, textSize.height() + 6);
    // In a view 800 high, a selection ending at 700 puts the label's bottom at 726; one ending at
    // 790 would give 816 and is held at 796.
    const double bottom =
        std::min(selection.bottom() + labelBelowRect, view.height() - labelBottomMargin);
    return QRectF(QPointF(selection.right() + labelGap, bottom - size.height()), size);
}

std::optional<QRectF> finishedArea(const QRectF &selection, const QRectF &screenGeometry) {
    // The size test looks at the drag before clipping, so a drag across the screen's edge may
    // yield an area narrower than the minimum. A side of exactly 5 passes.
    if (selection.width() < minimumSide || selection.height() < minimumSide)
        return std::nullopt;
    const QRectF clipped = selection.intersected(screenGeometry);
    if (clipped.isEmpty())
        return std::nullopt;
    return clipped;
}

std::optional<QRect> photographPixels(const QRectF &displayRect, const QRectF &screenGeometry,
                                      QSize photographPixelSize) {
    if (screenGeometry.width() <= 0 || photographPixelSize.isEmpty())
        return std::nullopt;
    // The horizontal ratio serves both axes. With 1500 pixels for 1000 points it is 1.5, so a
    // rectangle from 11 to 14 points covers 16.5 to 21 and becomes pixels 16 up to 21.
    const double scale = photographPixelSize.width() / screenGeometry.width();
    const double x0 = (displayRect.left() - screenGeometry.left()) * scale;
    const double y0 = (displayRect.top() - screenGeometry.top()) * scale;
    const double x1 = x0 + displayRect.width() * scale;
    const double y1 = y0 + displayRect.height() * scale;
    // Converting NaN or infinity to an integer is undefined, so this test has to come before the
    // rounding.
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return std::nullopt;
    // Outwards to whole pixels, with a little slack so that 100.0000001 stays 100.
    const auto down = [](double v) { return static_cast<long long>(std::floor(v + 1e-6)); };
    const auto up = [](double v) { return static_cast<long long>(std::ceil(v - 1e-6)); };
    const long long left = std::max(0LL, down(x0)), top = std::max(0LL, down(y0));
    const long long right = std::min<long long>(photographPixelSize.width(), up(x1));
    const long long bottom = std::min<long long>(photographPixelSize.height(), up(y1));
    // A rectangle wholly off the photograph ends up here with its edges crossed or equal after the
    // clipping. Past this test the values lie within the photograph's size, so they fit an int.
    if (right <= left || bottom <= top)
        return std::nullopt;
    return QRect(int(left), int(top), int(right - left), int(bottom - top));
}

} // namespace pictavo::SelectionGeometry
