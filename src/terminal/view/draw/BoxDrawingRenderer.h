#pragma once

#include <QColor>
#include <QPoint>
#include <QPointF>
#include <QSizeF>

class QPainter;

namespace pictavo::term {

// Paints box-drawing lines, dashes, arcs, diagonals and powerline separators sized to one cell
// in whole device pixels, so that lines join from cell to cell. The geometry works in a top-down
// pixel space of the cell and is filled in points (pixels ÷ scale).
class BoxDrawingRenderer {
public:
    // The code points `draw` paints.
    static bool handles(char32_t codePoint);
    // The code points made of whole-pixel boxes alone (lines and dashes), which `drawInPixels`
    // paints.
    static bool boxesOnly(char32_t codePoint);

    // `cellOrigin` is the cell's top-left corner and `cellSize` its size, both in points;
    // `baseThicknessPx` the light line thickness asked for, in device pixels. Code points that
    // are not handled draw nothing. Line characters leave the painter's antialiasing alone.
    static void draw(char32_t codePoint, QPainter &painter, QPointF cellOrigin, QSizeF cellSize,
                     double scale, const QColor &color, int baseThicknessPx);
    // The same pixels for a painter whose coordinates are the device's pixels, the cell's
    // top-left corner at `cellTopLeft`, without a change of the painter's state per cell: only
    // for `boxesOnly` code points; false, and nothing drawn, for the others.
    static bool drawInPixels(char32_t codePoint, QPainter &painter, QPoint cellTopLeft,
                             QSizeF cellSize, double scale, const QColor &color,
                             int baseThicknessPx);
};

} // namespace pictavo::term
