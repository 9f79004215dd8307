/*
 * Computes slots and exit paths purely from the frames passed in, keeping no state.
 */
#include "panels/QuickAccessSlots.h"

#include "platform/ScreenSpace.h"

#include <cmath>

namespace pictavo::QuickAccessSlots {

QRectF slotFrame(const QRectF &visibleFrame, double primaryHeight, int k) {
    const QRectF vf = ScreenSpace::toScreen(visibleFrame, primaryHeight);
    // In screen space y grows upward: card 2 sits 36 + 184 * 2 = 404 above the bottom edge.
    const QRectF card(vf.x() + leftMargin, vf.y() + bottomMargin + slotPitch * k, cardWidth,
                      cardHeight);
    return ScreenSpace::toDisplay(card, primaryHeight);
}

bool needsMove(QPointF from, QPointF to) {
    return std::abs(from.x() - to.x()) > moveTolerance ||
           std::abs(from.y() - to.y()) > moveTolerance;
}

ExitPath exitPath(const QRectF &cardFrame, const QRectF &screenFrame) {
    const double wx = screenFrame.left() - cardFrame.width() - 100;
    ExitPath path;
    // A 220 wide card at x 20 on a screen starting at 0 gives wx -320, startX 340 and endX 60.
    path.window = QRectF(wx, cardFrame.top(), cardFrame.right() - wx, cardFrame.height());
    path.startX = cardFrame.left() - wx;
    path.endX = (screenFrame.left() - wx) - cardFrame.width() - 40;
    return path;
}

} // namespace pictavo::QuickAccessSlots
