#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>
#include <vector>

namespace pictavo {

// Where the HUD panel goes, worked out in screen space (origin at the lower left of the primary
// screen, y upwards, points) so that the frames announced to the sibling panel and received
// from it need no further conversion. Every result is the panel frame's lower-left corner.
// "Round" is to the nearest whole number, halves away from zero.
namespace RadialMenuPlacement {

// The screen for a point: the first whose frame contains it, else the main screen, else the
// first; -1 when there is none.
int screenFor(QPointF point, const std::vector<QRectF> &frames, int mainIndex);
// The screen for a rectangle: the first whose frame intersects it, else main, else first.
int screenFor(const QRectF &rect, const std::vector<QRectF> &frames, int mainIndex);

// Pointer form: centred on the point, kept inside the visible frame.
QPointF pointerOrigin(QPointF point, QSizeF size, const QRectF &visible);
// Hold form: centred, hanging 8 points under the top of the visible frame.
QPointF modifierOrigin(QSizeF size, const QRectF &visible);
// Control Center form: centred (with a known sibling height, the pair is centred together,
// the HUD on top); moved 8 points to the left of the Control Center panel when it would
// overlap it grown by 8, but no closer than 8 to the visible frame's left edge.
QPointF controlCenterOrigin(QSizeF size, const QRectF &visible, std::optional<QRectF> cc,
                            double peerHeight);
// The held-back HUD shown alone: same x, vertically centred.
QPointF controlCenterFallbackOrigin(double x, QSizeF size, const QRectF &visible);
// Directly above the sibling's panel, 8 points apart.
QPointF peerOrigin(const QRectF &peer);
// Whether the panel must move to reach `target` (more than half a point in x or y).
bool needsMove(QPointF current, QPointF target);

} // namespace RadialMenuPlacement

} // namespace pictavo
