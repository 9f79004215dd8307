#pragma once

#include <QImage>
#include <QPointF>
#include <QSize>
#include <QSizeF>
#include <functional>
#include <optional>

class QPainter;

namespace pictavo {

class CanvasDocument;
struct CanvasViewState;
struct PainterSet;

// Offscreen renders of a canvas document through the same passes as the widget, each with its
// own caches (safe to run beside the widget's drawing). Images are ARGB32 premultiplied.
namespace FlattenedRender {

// The flattened export's size in pixels at the capture's own density, and the size it is
// rendered at: the same, or, when that would exceed the offscreen pixel budget, the largest
// size of the same shape within it.
struct ExportSize {
    QSize full;
    QSize written;
    bool reduced() const { return written != full; }
};
ExportSize exportSize(const CanvasDocument &document);

// The flattened canvas at `exportSize(document).written`: a canvas too large for the budget at
// the capture's own whole pixel density is rendered smaller rather than not at all. The image's
// device pixel ratio is its density, so its size in points is the canvas size. Ends an in-canvas
// text entry first. Rendering does not mark the document saved. Nothing when the bitmap cannot
// be made.
std::optional<QImage> exportRep(CanvasDocument &document, const CanvasViewState &view,
                                const PainterSet &painters);

// The flattened canvas at `pxScale` pixels per point, at least 2 x 2 pixels.
std::optional<QImage> renderFlattenedImage(const CanvasDocument &document,
                                           const CanvasViewState &view, const PainterSet &painters,
                                           double pxScale);

} // namespace FlattenedRender
} // namespace pictavo
