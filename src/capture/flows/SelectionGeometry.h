#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace pictavo {

// The selection overlay's geometry, in a view's own coordinates (points, top-left origin, y
// downward) unless said otherwise.
namespace SelectionGeometry {

// Drags narrower or lower than this cancel instead of yielding a sliver.
inline constexpr double minimumSide = 5;
// The label's gap to the right of the rectangle and its lowest allowed distance above the view's
// bottom edge.
inline constexpr double labelGap = 8;
inline constexpr double labelBottomMargin = 4;
inline constexpr double labelBelowRect = 26;

// The rectangle that two corners span.
QRectF spanned(QPointF a, QPointF b);

// The dimming: one band covering the view without a hole; the bands above, below, left and right
// of the hole with one (empty rectangles where a band has no room).
std::array<QRectF, 4> dimBands(QSizeF view, const std::optional<QRectF> &hole);

// "640 × 480": whole points, truncated.
QString labelText(const QRectF &selection);
// Where the label's background goes for a text of `textSize`: 8 points right of the selection,
// its bottom 26 points below the selection's bottom edge but never closer than 4 points to the
// view's bottom. The background is the text grown by 5 points across and 3 down on each side.
QRectF labelRect(const QRectF &selection, QSizeF textSize, QSizeF view);

// An overlay's window: its screen grown by 2 points on every side, so that no line of the
// screen's edge is left undimmed between neighbouring screens.
inline constexpr double overlayOutset = 2;
QRectF overlayFrame(const QRectF &screenGeometry);
// Which of the overlays (their window frames, in the order of the screens) takes the keyboard:
// the first whose frame holds the pointer, else the first. None without overlays.
std::optional<std::size_t> keyOverlay(const std::vector<QRectF> &overlayFrames, QPointF pointer);

// A finished drag in global display space: the selection clipped to its screen, or none when it
// is smaller than 5 x 5 points (a click included).
std::optional<QRectF> finishedArea(const QRectF &selection, const QRectF &screenGeometry);

// The pixels of a photograph of `screenGeometry` (display space, points) that a display-space
// rectangle covers: scaled by the photograph's pixels per point across, made integral outwards
// and clipped to the photograph; none when nothing of it lies on the photograph.
std::optional<QRect> photographPixels(const QRectF &displayRect, const QRectF &screenGeometry,
                                      QSize photographPixelSize);

} // namespace SelectionGeometry

} // namespace pictavo
