#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Where the quick-access cards sit: a column rising from the lower-left corner of the visible
// frame, newest at the bottom. All rectangles are Qt display geometry (top-left origin); the
// placement itself is reckoned from the bottom edge, in screen space.
namespace pictavo::QuickAccessSlots {

inline constexpr double cardWidth = 220;
inline constexpr double cardHeight = 172;
inline constexpr double leftMargin = 20;
inline constexpr double bottomMargin = 36;
// A card's height plus a 12-point gap.
inline constexpr double slotPitch = 184;
inline constexpr int maxCards = 6;
// Moves no longer than this in either direction are not worth an animation.
inline constexpr double moveTolerance = 0.5;

// The frame of the card `k` places above the bottom one (k = 0 is the newest card) on a screen
// whose visible frame is `visibleFrame`; `primaryHeight` is the primary screen's height.
QRectF slotFrame(const QRectF &visibleFrame, double primaryHeight, int k);

// Whether a card at `from` has to travel to `to`.
bool needsMove(QPointF from, QPointF to);

// The leaving card's path: a window from 100 points left of the screen's left edge to the
// card's right edge, the card's snapshot drawn at `startX` inside it and sliding to `endX`
// (its right edge 40 points past the screen's left edge).
struct ExitPath {
    QRectF window;
    double startX = 0;
    double endX = 0;
};
ExitPath exitPath(const QRectF &cardFrame, const QRectF &screenFrame);

} // namespace pictavo::QuickAccessSlots
