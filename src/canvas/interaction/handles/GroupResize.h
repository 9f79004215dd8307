#pragma once

#include "canvas/interaction/DragMode.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <optional>

namespace pictavo {

class CanvasDocument;

// Changes of many annotations at once while a corner is dragged: the uniform resize of a
// multi-selection by a corner of its box, the measure of a flat card's corner drag, and keeping
// the annotations in their canvas place while the card's placement changes. A drag step starts
// again from the state of the press.
namespace GroupResize {

// The uniform scale for `corner` (0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right) of
// `start` dragged to `cursor`, with the opposite corner it scales about: the cursor projected
// onto the diagonal, kept within [8 / shorter side, 100] (a group of 8 or less cannot shrink).
// None for another corner, a degenerate box or a non-finite cursor.
struct Scale {
    double factor = 1;
    QPointF about;
};
std::optional<Scale> groupScale(const QRectF &start, int corner, QPointF cursor);

// The originals scaled for the drag (positions, sizes, widths, fonts, radii); empty when the
// drag changes nothing.
drag::Originals resized(const drag::Originals &originals, const QRectF &start, int corner,
                        QPointF cursor);
// Writes `resized` into the document in one store; indices no longer in the list are skipped.
void apply(CanvasDocument &doc, const drag::Originals &originals, const QRectF &start, int corner,
           QPointF cursor);

// A corner drag of a flat card: where the fixed corner lies on screen with the card turned by
// `rotation` radians about its centre, and the cursor's reach from it along the card's own axes
// (never negative).
struct CardMeasure {
    QPointF pivot;
    double dw = 0;
    double dh = 0;
};
CardMeasure cardResizeMeasure(QPointF cursor, QPointF anchor, QSizeF startCard, int corner,
                              double rotation);

// The document mapping q -> image + (q - content) * scale before and after a placement change
// gives the factor and offset that keep every annotation at its canvas place and size; none
// when the mapping did not change or a scale is 0.0001 or less.
struct Mapping {
    QPointF image;   // where the content rectangle is drawn
    double scale;    // view units per document unit
    QPointF content; // origin of the document rectangle shown there
};
struct Fixing {
    double factor = 1;
    QPointF translate;
};
std::optional<Fixing> fixingFor(const Mapping &before, const Mapping &after);
// Runs `change` once, then moves and scales every annotation so that it stays where it was on
// the canvas.
void keepingAnnotationsFixed(CanvasDocument &doc, const std::function<void()> &change);

} // namespace GroupResize
} // namespace pictavo
