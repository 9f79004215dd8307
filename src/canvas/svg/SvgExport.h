#pragma once

#include <QByteArray>
#include <QRectF>
#include <cstdint>
#include <optional>
#include <vector>

namespace pictavo {

struct Annotation;
class CanvasDocument;
struct CanvasViewState;
struct PainterSet;

// The vector export: the framed canvas, or only the selected annotations, as one SVG file.
// Annotations with a vector form become paths; everything else (blurs, magnifiers, image
// objects, knocked-out groups, perspective, styles SVG cannot express) becomes a PNG patch
// painted by the same painters as the canvas, and the background and card become full-canvas
// backdrop images. One group transform maps the annotations' own coordinates onto the canvas.
namespace SvgExport {

// The file as UTF-8; nothing for a canvas of 1 point or less, or a selection export without a
// valid selected index. A whole-canvas export records the document as saved; a selection
// export does not, since it never holds the whole document. Main thread.
std::optional<QByteArray> exportSVG(CanvasDocument &document, const CanvasViewState &view,
                                    const PainterSet &painters, bool selectionOnly);

// The rectangle a drop-shadow filter is placed around: the bounds grown by the strokes and
// outlines plus 4, through the annotation's rotation and flips.
QRectF worldBounds(const Annotation &a);

// What the raster patch of `indices` (an annotation then its knockouts) must cover in document
// coordinates, before clipping to the visible canvas: the bounds grown by strokes and shadows
// (at most 1200), through rotation, flips and tilt. Nothing for an invalid first index or a
// rectangle not wider and taller than 0.5.
std::optional<QRectF> patchCoverRect(const std::vector<Annotation> &list,
                                     const std::vector<std::int64_t> &indices);

} // namespace SvgExport
} // namespace pictavo
