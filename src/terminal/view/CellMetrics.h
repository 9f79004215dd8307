#pragma once

#include <QSizeF>

class QFont;

namespace pictavo::term {

// What the cell size is computed from: the regular face's vertical metrics and the advance of
// its "W", in points.
struct FontMeasures {
    double ascent = 0;
    double descent = 0;
    double leading = 0;
    double advance = 0;

    static FontMeasures of(const QFont &font);
};

// The size of one grid cell.
struct CellMetrics {
    // Largest cell height: beyond it a cell would not fit any drawing surface.
    static constexpr double maxCellHeight = 8192;

    // The line height × spacing rounded up to whole points, then to a whole device pixel at
    // `backingScale`; clamped to 1…8192. The width is the advance, at least 1.
    static QSizeF cellSize(const FontMeasures &font, double lineSpacing, double backingScale);
};

} // namespace pictavo::term
