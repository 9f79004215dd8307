#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <cstdint>

namespace pictavo {

struct Annotation;
struct PaintCall;

// Blur boxes: a (rounded) box showing a filtered copy of what lies below it (the background,
// the base picture and the annotations in front of the card and below the box; never another
// blur box): pixellated, Gaussian-blurred, hexagonally pixellated, crystallised or halftoned.
namespace MosaicPainter {

// Strength used when blurPixelScale is 0 or less.
inline constexpr double defaultScale = 35;

// The body painter of the blur family (alpha: the annotation's opacity). The filtered copy
// replaces the box's pixels (transparency included) at alpha 0.999 and above, and is laid
// over them below that.
void drawMosaic(const PaintCall &call);

// The mosaic filters, with s = `scale` (35 when 0 or less) in the image's pixels and the cell
// lattice through `centre` (pixel coordinates):
//   0 (and any other value) pixellate, cells of s;
//   1 Gaussian blur, edges extended, radius max(0.65 s, 4);
//   2 hexagonal pixellate, cells of 0.85 s;
//   3 crystallise, radius 0.9 s.
// Same size as the input; a null image for a null input. Style 4 (halftone) is not one of
// them: drawMosaic sends it to the halftone filter.
QImage applyMosaicFilter(const QImage &image, std::int64_t style, double scale,
                         QPointF centre = {});

// The part of `bounds` (the drawing rectangle, one pixel per point from its corner) that must
// be filtered for the pixels inside `box` to come out as if all of `bounds` were: `box` grown
// by the filter's reach and snapped outward to whole pixels. Empty when the box misses the
// bounds.
QRectF filterRegion(const QRectF &box, const QRectF &bounds, std::int64_t style, double scale);

} // namespace MosaicPainter
} // namespace pictavo
