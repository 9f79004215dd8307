/*
 * Draws the canvas in parts while some clips are played by the GPU, so that annotations can go
 * below and above the movies. setGPUPlayback stores the clip indices and the split in view_;
 * without a stored split, drawGPUSegmentPass paints nothing. gpuHostFrame gives the widget
 * rectangle that belongs to one annotation.
 */
#include "canvas/CanvasView.h"
#include "canvas/interaction/text/InCanvasTextEditor.h"

#include <QPainter>
#include <algorithm>

namespace pictavo {

void CanvasView::setGPUPlayback(const std::vector<int> &clipIndices,
                                std::optional<int> frontSplit) {
    // As a set, order and repeats don't count: {2, 1, 2} equals a stored {1, 2} and causes no
    // redraw.
    std::set<std::int64_t> clips(clipIndices.begin(), clipIndices.end());
    const std::optional<std::int64_t> split =
        frontSplit ? std::optional<std::int64_t>(*frontSplit) : std::nullopt;
    if (clips == view_.gpuClipIndices && split == view_.gpuFrontSplit)
        return;
    view_.gpuClipIndices = std::move(clips);
    view_.gpuFrontSplit = split;
    // What the canvas kept of its last drawing has the clips and the annotations above them.
    refresh();
}

void CanvasView::drawGPUSegmentPass(QPainter &p, int from, int to, bool isTop, const QRect &dirty) {
    if (!view_.gpuFrontSplit)
        return;
    const double m = sizer_.magnification();
    const QPointF origin = sizer_.canvasOrigin();
    const QRect area = dirty.intersected(rect());
    // Written as !(m > 0) so that a NaN is refused too; m is a divisor below.
    if (area.isEmpty() || !(m > 0))
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(area, Qt::IntersectClip);
    p.scale(m, m);
    // Comes after the scale, so the origin counts in canvas units: with m = 2 and origin (10, 5),
    // canvas point (0, 0) lands on widget point (20, 10).
    p.translate(origin);
    CanvasRenderer::Options options;
    options.magnification = m;
    options.backingScale = devicePixelRatioF();
    // The inverse of that mapping, for the area to paint: widget x 20 gives 20 / 2 - 10 = 0.
    options.viewBounds = QRectF(QPointF(area.topLeft()) / m - origin, QSizeF(area.size()) / m);
    const QRectF canvas(QPointF(0, 0), document_.layout().canvas);
    {
        CanvasRenderer renderer(document_, view_, caches_, painters_);
        renderer.drawGPUSegmentPass(p, from, to, isTop, canvas, options);
        annotationsDrawn_ += renderer.annotationsDrawn();
    }
    // The text being typed, the marquee and the snap guides go over the movies, once.
    if (isTop)
        text_->drawEditingDecor(p);
    p.restore();
}

QRect CanvasView::gpuHostFrame(int index) const {
    const Annotation a = document_.displayAnnotation(index);
    // Normalized because an annotation's end may lie left of or above its start.
    return documentToWidget(QRectF(a.start, a.end).normalized()).toRect();
}

} // namespace pictavo
