/*
 * Picks the screen for the HUD and works out its corner there, without keeping state. The
 * screenFor functions share one fallback, and the origin functions take the chosen screen's
 * visible frame. Because y grows upwards, a rectangle's bottom() is its upper edge and top() its
 * lower one.
 */
#include "panels/RadialMenuPlacement.h"

#include <algorithm>
#include <cmath>

namespace pictavo::RadialMenuPlacement {

namespace {
int radialFallbackScreen(const std::vector<QRectF> &frames, int mainIndex) {
    if (mainIndex >= 0 && mainIndex < static_cast<int>(frames.size()))
        return mainIndex;
    return frames.empty() ? -1 : 0;
}
} // namespace

int screenFor(QPointF point, const std::vector<QRectF> &frames, int mainIndex) {
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const QRectF &f = frames[i]; // closed on the low edges, open on the high ones
        // A point on a shared border belongs to one screen: with frames 0–1920 and 1920–3840, x =
        // 1920 falls in the second.
        if (point.x() >= f.left() && point.x() < f.right() && point.y() >= f.top() &&
            point.y() < f.bottom())
            return static_cast<int>(i);
    }
    return radialFallbackScreen(frames, mainIndex);
}

int screenFor(const QRectF &rect, const std::vector<QRectF> &frames, int mainIndex) {
    for (std::size_t i = 0; i < frames.size(); ++i)
        if (frames[i].intersects(rect))
            return static_cast<int>(i);
    return radialFallbackScreen(frames, mainIndex);
}

QPointF pointerOrigin(QPointF point, QSizeF size, const QRectF &vf) {
    const double w = size.width(), h = size.height();
    // The upper limit is applied last, so a panel too wide for the frame keeps its right edge
    // inside.
    const double cx = std::min(std::max(point.x(), vf.left() + w / 2), vf.right() - w / 2);
    const double cy = std::min(std::max(point.y(), vf.top() + h / 2), vf.bottom() - h / 2);
    return {std::round(cx - w / 2), std::round(cy - h / 2)};
}

QPointF modifierOrigin(QSizeF size, const QRectF &vf) {
    // In screen space the rectangle's bottom() is its maximum y: the top of the screen.
    return {std::round(vf.center().x() - size.width() / 2),
            std::round(vf.bottom() - size.height() - 8)};
}

QPointF controlCenterOrigin(QSizeF size, const QRectF &vf, std::optional<QRectF> cc,
                            double peerHeight) {
    const double w = size.width(), h = size.height();
    double x = std::round(vf.center().x() - w / 2);
    // With h = 100, a sibling of 192 and the centre at 500, the pair is 300 high and spans
    // 350–650; the HUD's lower edge is 150 + 500 - 100 = 550.
    const double y = peerHeight > 0 ? std::round((h + 8 + peerHeight) / 2 + vf.center().y() - h)
                                    : std::round(vf.center().y() - h / 2);
    if (cc && QRectF(x, y, w, h).intersects(cc->adjusted(-8, -8, 8, 8)))
        x = std::max(std::round(cc->left() - 8 - w), vf.left() + 8);
    return {x, y};
}

QPointF controlCenterFallbackOrigin(double x, QSizeF size, const QRectF &vf) {
    return {x, std::round(vf.center().y() - size.height() / 2)};
}

QPointF peerOrigin(const QRectF &peer) {
    return {std::round(peer.left()), std::round(peer.bottom() + 8)};
}

bool needsMove(QPointF current, QPointF target) {
    return std::abs(current.x() - target.x()) > 0.5 || std::abs(current.y() - target.y()) > 0.5;
}

} // namespace pictavo::RadialMenuPlacement
