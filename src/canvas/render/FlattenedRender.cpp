/*
 * Draws a canvas document into an image in memory, for export or at a scale the caller picks. Both
 * ways work out a pixel size and end in the same helper, which maps canvas points onto that size
 * and runs the renderer in export mode. A size that cannot be drawn comes out as an empty
 * optional, so callers must test the result.
 */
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
    // Tested as doubles before the casts to int, which are undefined for values out of range; the
    // negated comparisons turn away a NaN canvas side too.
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
        // The inner scope ends the painter before the image is handed back.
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

ExportSize exportSize(const CanvasDocument &document) {
    const QSizeF canvas = document.layout().canvas;
    const int d = document.image().pixelDensity();
    const auto size = [&](double density) {
        const auto side = [&](double points) {
            // 100.4 points at density 2 give 201 pixels; a NaN or a side of 2e9 or more gives 0,
            // which render() then refuses as a null image.
            const double v = std::max(std::round(points * density), 1.0);
            return std::isfinite(v) && v < 2e9 ? int(v) : 0;
        };
        return QSize(side(canvas.width()), side(canvas.height()));
    };
    ExportSize out{size(d), size(d)};
    const double fit = OffscreenImage::fittingDensity(canvas, d);
    if (fit > 0 && fit < d)
        out.written = size(fit);
    return out;
}

std::optional<QImage> exportRep(CanvasDocument &document, const CanvasViewState &view,
                                const PainterSet &painters) {
    // Comes before the layout is read, so that size and drawing see the same state.
    if (document.commitTextField)
        document.commitTextField();
    const QSizeF canvas = document.layout().canvas;
    const ExportSize size = exportSize(document);
    const QSize px = size.written;
    std::optional<QImage> image = render(document, view, painters, px.width(), px.height());
    // A canvas 4000 points wide written at 6000 pixels gets a ratio of 1.5.
    if (image)
        image->setDevicePixelRatio(size.reduced() ? px.width() / canvas.width()
                                                  : document.image().pixelDensity());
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
