#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <Qt>

// The sizes and frames of a pinned capture: how big it opens and where, which edges the pointer
// grabs, and how resizing and zooming keep the picture's proportions. Frames are Qt display
// geometry (top-left origin); the placement rules themselves speak of screen space (y upward)
// and go through ScreenSpace.
namespace pictavo::PinnedWindowGeometry {

// The shorter side of a pin is never below this many points.
inline constexpr double minimumSide = 50;

struct WidthRange {
    double lower = minimumSide;
    double upper = 10000;
    double clamp(double width) const;
};

enum Edge : int { none = 0, left = 1, right = 2, bottom = 4, top = 8 };

// The size a capture of `imageSize` points opens at on a screen whose visible frame is
// `visibleSize`: at most half the visible frame, never enlarged, and at least 50 points on its
// shorter side.
QSizeF openingSize(QSizeF imageSize, QSizeF visibleSize);

// The widths a pin may be zoomed or resized to: from a fifth to four times its opening width,
// but never so small that its shorter side drops below 50 points.
WidthRange widthRange(double aspectRatio, double openingWidth);

// Just above and right of the pointer, kept inside the visible frame.
QRectF openingFrame(QSizeF size, QPointF pointer, const QRectF &visibleFrame, double primaryHeight);

// The depth of the edge zones of a view of `size`: 12 points, or a quarter of a small side.
double edgeMargin(QSizeF size);
// The edges whose zones hold `p` (view coordinates, top-left origin).
int edgesAt(QPointF p, QSizeF size);
// The resize cursor for a set of edges; the arrow for none or for opposite edges together.
Qt::CursorShape cursorFor(int edges);

// The frame after dragging `edges` of `start` by `pointerDelta` (display points): the factor
// farther from 1 wins at a corner, the width stays in `range`, the height follows the aspect
// ratio, and the edge opposite the dragged one stays where it was (the centre, when the drag
// is along the other axis only).
QRectF resizedFrame(const QRectF &start, int edges, QPointF pointerDelta, double aspectRatio,
                    const WidthRange &range, double primaryHeight);

// The frame after zooming by `increment` (0.1 makes it a tenth wider), about its centre.
QRectF magnifiedFrame(const QRectF &current, double increment, double aspectRatio,
                      const WidthRange &range);

// The zoom increment of a wheel turn: 0.1 a notch (120 eighths of a degree).
double wheelIncrement(int angleDelta);

} // namespace pictavo::PinnedWindowGeometry
