#pragma once

#include <QPointF>
#include <QRectF>
#include <array>
#include <optional>
#include <vector>

namespace pictavo {

struct BGLayout;
struct CanvasFraming;

// What the canvas has to do after a placement change: nothing, a redraw, or a relayout (lay out,
// size the workspace, redraw and report the content resized).
enum class CardRefresh { none, redraw, relayout };

// The operations that move, scale, turn and tilt the screenshot card and keep it within bounds.
// They change only the framing fields and draw nothing; the card's placement follows the layout's
// rule (the rotated bounding box at its alignment plus the offset), so moving the card by d adds
// d to the offset. Every number that enters here is checked: a NaN or infinite value is refused
// (nothing changes) and finite ones are clamped to what the card can use.
namespace CardPlacement {

// Drops the fixed canvas size unless the size mode keeps it: after a turn, a tilt or a shadow
// change an automatic canvas follows the card again.
void releaseCanvasSize(CanvasFraming &f);

// The card scale, kept within 0.1...8.
CardRefresh setBgScale(CanvasFraming &f, double scale);

// Per-corner radii (top-left, top-right, bottom-right, bottom-left), each at least 0. Four radii
// within half a point of the first collapse into the one card corner radius; any other count
// clears them. A list holding a non-finite radius is refused.
CardRefresh setBgCornerRadii(CanvasFraming &f, const std::optional<std::vector<double>> &radii);

// Moves the card so that the layout's `card` origin lands on `origin`.
CardRefresh setCardOrigin(CanvasFraming &f, const BGLayout &layout, QPointF origin);

// A proposed offset clamped so that the card's bounding box keeps touching the canvas: it may
// leave the canvas until its far edge meets the canvas edge, no further. A non-finite component
// keeps the current offset.
QPointF clampedCardOffset(const CanvasFraming &f, QPointF offset, const BGLayout &layout);

// After a size change (the card's layout now computed from `content`): the card may reach no
// further beyond the canvas than `previousBB`, its bounding box before, did; inside boxes stay
// inside.
CardRefresh limitCardOverflow(CanvasFraming &f, const QRectF &content, const QRectF &previousBB);

// After a drag: an offset that leaves the box less than half a point from a clean alignment (0,
// 0.5 or 1 with the edge margin) becomes that alignment with offset 0, per axis. True when
// something changed (the box moves by under half a point, so no redraw is needed).
bool normalizeCardPlacement(CanvasFraming &f, const BGLayout &layout);

// Turns the card to `angle` radians, keeping its centre where it was relative to the canvas
// centre while an automatic canvas grows or shrinks around it.
CardRefresh changeRoll(CanvasFraming &f, const QRectF &content, double angle);

// Tilts the card about its vertical (yaw) or horizontal (pitch) axis, never within 0.009 of a
// quarter turn where the projected card collapses into a line.
enum class TiltAxis { yaw, pitch };
CardRefresh changeTilt(CanvasFraming &f, TiltAxis axis, double angle);
// The angle moved just off edge-on (±π/2 ± 0.009) when it lies within 0.009 of it.
double awayFromEdgeOn(double angle);

// The four canvas corners of the card drawn in `rect` under its tilt and roll, in the order of
// Perspective3D::projectQuad. A device card whose last 3D render measured its screen quad uses
// those four points instead.
std::array<QPointF, 4> cardQuadCanvas(const CanvasFraming &f, const QRectF &rect,
                                      const std::vector<QPointF> &measuredScreenQuad = {});

} // namespace CardPlacement

} // namespace pictavo
