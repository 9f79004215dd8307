#pragma once

#include "document/Tool.h"

#include <QImage>
#include <QSizeF>
#include <functional>
#include <optional>

class QPainter;

namespace pictavo {

struct Annotation;
struct LineStyle;
struct PainterSet;
struct ShapeStyle;

// The small pictures of saved shape and line styles in the style preset bars: a sample
// rectangle or a rising line painted with the style by the canvas's own painters, on a dark
// rounded tile, with the style's sizes shrunk to the tile.
namespace StyleSwatch {

// The backing scale of a swatch: the window's (or screen's) when known, at least 1; 2 when
// there is neither.
double backingScale(std::optional<double> windowScale);

// A bitmap of `size` points at `scale` (max(round(side x scale), 1) pixels a side, the scale
// as its pixel ratio), drawn by `body` in points with y down. An empty image when the bitmap
// cannot be made.
QImage rasterizeSwatch(QSizeF size, double scale, const std::function<void(QPainter &)> &body);

// The sample annotations, the style applied and its sizes shrunk to a tile of `size`.
Annotation shapeSwatchSample(const ShapeStyle &style, QSizeF size);
Annotation lineSwatchSample(const LineStyle &style, QSizeF size);
// The shape sample's shrinking alone: widths, radii (negative corner entries stay), shadows.
void shrinkShapeSample(Annotation &a, QSizeF size);

// An annotation preset of `tool` on a tile of `size`: the preset's style on a sample spanning
// the tile (a line rising across it, a text sample "Aa"), its sizes shrunk to the tile.
Annotation presetSwatchSample(const Annotation &preset, Tool tool, QSizeF size);
QImage renderPresetSwatch(const Annotation &preset, Tool tool, QSizeF size,
                          const PainterSet &painters,
                          std::optional<double> windowScale = std::nullopt);

QImage renderShapeStyleSwatch(const ShapeStyle &style, QSizeF size, const PainterSet &painters,
                              std::optional<double> windowScale = std::nullopt);
QImage renderLineStyleSwatch(const LineStyle &style, QSizeF size, const PainterSet &painters,
                             std::optional<double> windowScale = std::nullopt);

} // namespace StyleSwatch
} // namespace pictavo
