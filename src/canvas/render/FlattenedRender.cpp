#include "canvas/render/FlattenedRender.h"

#include "canvas/painters/OffscreenImage.h"
#include "canvas/render/CanvasRenderer.h"
#include "canvas/state/CanvasDocument.h"

#include <QPainter>
#include <cmath>

namespace pictavo::FlattenedRender {

namespace {

std::optional<QImage> render(const CanvasDocument &document, const CanvasViewState &view,
                             const PainterSet &painters, double width, double height) {
    const QSizeF canvas = document.layout().canvas;
    if (!std::isfinite(width) || !std::isfinite(height) ||
        width * height > OffscreenImage::maxPixels || !(canvas.width() > 0) ||
        !(canvas.height() > 0))
        return std::nullopt;
    QImage image(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return std::nullopt;
    image.fill(Qt::transparent);
    RenderCaches caches; // an export never shares the widget's caches
    CanvasRenderer renderer(document, view, caches, painters);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(width / canvas.width(), height / canvas.height());
        CanvasRenderer::Options options;
        options.isExporting = true;
        renderer.draw(p, options);
    }
    return image;
}

} // namespace

std::optional<QImage> exportRep(CanvasDocument &document, const CanvasViewState &view,
                                const PainterSet &painters) {
    if (document.commitTextField)
        document.commitTextField();
    const QSizeF canvas = document.layout().canvas;
    const int d = document.image().pixelDensity();
    const double w = std::max(std::round(canvas.width() * d), 1.0);
    const double h = std::max(std::round(canvas.height() * d), 1.0);
    std::optional<QImage> image = render(document, view, painters, w, h);
    if (image)
        image->setDevicePixelRatio(d);
    return image;
}

std::optional<QImage> renderFlattenedImage(const CanvasDocument &document,
                                           const CanvasViewState &view, const PainterSet &painters,
                                           double pxScale) {
    const QSizeF canvas = document.layout().canvas;
    const double w = std::max(std::round(pxScale * canvas.width()), 2.0);
    const double h = std::max(std::round(pxScale * canvas.height()), 2.0);
    return render(document, view, painters, w, h);
}

} // namespace pictavo::FlattenedRender
