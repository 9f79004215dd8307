#pragma once

#include <QBrush>
#include <QRectF>

class QPainter;

namespace pictavo {

// A fill in bands of 64 scanlines. The raster engine hands a taller fill to its thread pool in
// pieces, and on a busy machine that hand-over costs more than the fill itself: the 200-row
// track header column took several times as long to repaint when filled in one piece.
void fillInBands(QPainter &p, const QRectF &r, const QBrush &brush);

} // namespace pictavo
