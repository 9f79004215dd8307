/*
 * Works out how much room to leave around the canvas so that overhanging rectangles fit and the
 * visible area is filled. The reference rectangle and the overhangs are measured against the
 * canvas at origin (0, 0), and the largest excess on each side counts.
 */
#include "canvas/layout/WorkspaceFrame.h"

#include "canvas/layout/CardLayout.h"
#include "document/payload/CanvasFraming.h"
#include "document/payload/FramingBounds.h"

#include <algorithm>
#include <cmath>

namespace pictavo {

QRectF workspaceReference(const CanvasFraming &f, const BGLayout &layout, bool isBlankCanvas) {
    if (isBlankCanvas)
        return QRectF(QPointF(0, 0), layout.canvas);
    // Any background, framing or fixed canvas size makes the card the reference; otherwise it is
    // the bare image.
    if (f.bgKind != BGKind::none || hasFraming(f) || f.bgCanvasSize)
        return layout.card;
    return layout.image;
}

WorkspaceFrame workspaceFrame(QSizeF canvas, const QRectF &reference,
                              std::span<const QRectF> overhangs, QSizeF visible) {
    const double W = canvas.width(), H = canvas.height();
    double left = 0, right = 0, top = 0, bottom = 0;
    const auto widen = [&](const QRectF &r) {
        // A rectangle with unusable numbers (or beyond any canvas) widens nothing.
        if (!std::isfinite(r.left()) || !std::isfinite(r.right()) || !std::isfinite(r.top()) ||
            !std::isfinite(r.bottom()))
            return;
        // Starting from 0, a rectangle inside the canvas changes nothing. On a canvas 100 wide,
        // one from -20 to 130 needs 20 on the left and 30 on the right.
        left = std::max(left, -r.left());
        right = std::max(right, r.right() - W);
        top = std::max(top, -r.top());
        bottom = std::max(bottom, r.bottom() - H);
    };
    widen(reference);
    for (const QRectF &r : overhangs)
        widen(r);
    const auto whole = [](double v) {
        return std::clamp(std::ceil(v), 0.0, framingbounds::kLimit);
    };
    // Centres a canvas smaller than the visible area: 600 in 1000 leaves 200 on each side.
    const double padX = std::max(0.0, (visible.width() - W) / 2);
    const double padY = std::max(0.0, (visible.height() - H) / 2);
    WorkspaceFrame out;
    // The larger of the two is taken, not their sum: an overhang of 250 with padding 200 gives
    // 250. The limit applies to the overhang alone.
    out.left = std::max(whole(left), padX);
    out.right = std::max(whole(right), padX);
    out.top = std::max(whole(top), padY);
    out.bottom = std::max(whole(bottom), padY);
    out.frameSize = QSizeF(W + out.left + out.right, H + out.top + out.bottom);
    out.boundsOrigin = QPointF(-out.left, -out.top);
    return out;
}

} // namespace pictavo
