/*
 * Reads a font's measures and turns them into a grid cell size whose height, between the limits,
 * fills whole device pixels.
 */
#include "terminal/view/CellMetrics.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace pictavo::term {

FontMeasures FontMeasures::of(const QFont &font) {
    const QFontMetricsF metrics(font);
    return FontMeasures{metrics.ascent(), metrics.descent(), metrics.leading(),
                        metrics.horizontalAdvance(QLatin1Char('W'))};
}

QSizeF CellMetrics::cellSize(const FontMeasures &font, double lineSpacing, double backingScale) {
    const double scale = backingScale > 0 ? backingScale : 1.0;
    const double lineHeight = std::ceil((font.ascent + font.descent + font.leading) * lineSpacing);
    // A 17 point line at scale 1.5 becomes ceil(25.5) / 1.5, about 17.33 points or 26 device
    // pixels.
    double height = std::ceil(lineHeight * scale) / scale;
    height = std::clamp(height, 1.0, maxCellHeight);
    const double width = std::max(font.advance, 1.0);
    return QSizeF(width, height);
}

} // namespace pictavo::term
