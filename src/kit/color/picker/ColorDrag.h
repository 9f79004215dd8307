#pragma once

#include <QColor>
#include <QPixmap>
#include <QSizeF>

class QWidget;

namespace pictavo::ColorDrag {

// The drag image of a colour: a rounded rectangle (radius 3) filled with it, edged white at 30 %.
QPixmap colorSwatchImage(const QColor &color, const QSizeF &size, double dpr = 2.0);

// Drags the colour out of `source` (copy), as colour data any application can read. Returns when
// the drag ends.
void start(QWidget *source, const QColor &color);

// Whether a press that started at `down` has moved far enough (more than 4 points) to drag.
bool beyondThreshold(const QPointF &down, const QPointF &now);

} // namespace pictavo::ColorDrag
