#pragma once

#include <QRectF>
#include <QSizeF>

namespace pictavo {

// Where the enlarged view of a scoped magnifier goes: twice the lens (at least 24 points a side),
// 24 points right of, left of, below or above the lens, the first that fits on the capture of
// `documentSize`; the right-hand place when none fits.
QRectF placeScopeMonitorRect(const QRectF &lens, QSizeF documentSize);

} // namespace pictavo
