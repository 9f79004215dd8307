#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <span>

namespace pictavo {

struct BGLayout;
struct CanvasFraming;

// The workspace around the framed canvas inside the editor's scroll view: margins that keep a
// small canvas centred in the visible area and keep whatever reaches past the canvas (the card,
// annotations) reachable by scrolling.
struct WorkspaceFrame {
    double left = 0, top = 0, right = 0, bottom = 0; // margins around the canvas, in points
    QSizeF frameSize;                                // canvas plus margins
    QPointF boundsOrigin; // the canvas point at the workspace's top-left: (-left, -top)

    bool operator==(const WorkspaceFrame &) const = default;
};

// The rectangle whose overhang the workspace must hold: the whole canvas of a blank document;
// else the card when the canvas shows a background, framing or a fixed size; else the image.
QRectF workspaceReference(const CanvasFraming &f, const BGLayout &layout, bool isBlankCanvas);

// The workspace for a canvas of `canvas` points seen through a viewport of `visible` points
// (zero outside a scroll view): each side's margin is the larger of the overhang there (of
// `reference` and of every rectangle in `overhangs`, all in canvas points, rounded up to whole
// points) and the pad that centres the canvas in the viewport.
WorkspaceFrame workspaceFrame(QSizeF canvas, const QRectF &reference,
                              std::span<const QRectF> overhangs, QSizeF visible);

} // namespace pictavo
