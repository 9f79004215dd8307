#include "canvas/CanvasView.h"

#include "canvas/layout/CardLayout.h"
#include "canvas/render/FlattenedRender.h"

#include <QPaintEvent>
#include <QPainter>
#include <cmath>

namespace pictavo {

CanvasView::CanvasView(CapturedImage image, QWidget *parent)
    : QWidget(parent), document_(std::move(image)), painters_(PainterSet::builtIn()), sizer_(this) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    applyWorkspaceFrame();
}

void CanvasView::applyWorkspaceFrame() {
    const BGLayout layout = document_.layout();
    const QRectF reference =
        workspaceReference(document_.framing, layout, document_.image().isBlankCanvas);
    sizer_.apply(workspaceFrame(layout.canvas, reference, {}, sizer_.visibleSize()));
}

std::optional<QImage> CanvasView::exportRep() {
    return FlattenedRender::exportRep(document_, view_, painters_);
}

std::optional<QImage> CanvasView::renderFlattenedImage(double pxScale) const {
    return FlattenedRender::renderFlattenedImage(document_, view_, painters_, pxScale);
}

void CanvasView::undo() {
    if (document_.undo())
        update();
}

void CanvasView::redo() {
    if (document_.redo())
        update();
}

void CanvasView::paintEvent(QPaintEvent *) {
    const double dpr = devicePixelRatioF();
    const QSize pixels(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
    if (pixels.isEmpty())
        return;
    // One raster pass into the widget's device pixels: the same passes, helpers and pixel
    // operations as an export.
    QImage frame(pixels, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    const double m = sizer_.magnification();
    const QPointF origin = sizer_.canvasOrigin();
    {
        QPainter p(&frame);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr * m, dpr * m);
        p.translate(origin);
        CanvasRenderer renderer(document_, view_, caches_, painters_);
        CanvasRenderer::Options options;
        options.magnification = m;
        options.viewBounds = QRectF(-origin, QSizeF(width() / m, height() / m));
        renderer.draw(p, options);
    }
    frame.setDevicePixelRatio(dpr);
    QPainter(this).drawImage(QPointF(0, 0), frame);
}

} // namespace pictavo
