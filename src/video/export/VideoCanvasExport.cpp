#include "video/export/VideoCanvasExport.h"

#include <QPainter>

namespace pictavo {

std::optional<QImage> VideoCanvasExport::pixelBuffer(const QImage &image, int width, int height) {
    if (width < 1 || height < 1 || width > maxSide || height > maxSide)
        return std::nullopt;
    QImage out(width, height, QImage::Format_RGB32);
    if (out.isNull())
        return std::nullopt;
    out.fill(Qt::black);
    if (!image.isNull()) {
        QPainter p(&out);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(0, 0, width, height), image);
    }
    return out;
}

} // namespace pictavo
