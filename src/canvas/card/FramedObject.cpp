/*
 * Gives an image object a window or device frame of its own and adjusts the object to suit.
 * Rendering takes a picture, asks the frame metrics for the layout, paints body, picture and
 * camera cut-out in that order, and returns PNG data without touching the document. Reshaping
 * works on the document instead: it reads the stored picture's size, so the new picture must
 * already be in the annotation when it is called.
 */
#include "canvas/card/FramedObject.h"

#include "canvas/card/FrameChrome.h"
#include "canvas/layout/FrameMetrics.h"
#include "canvas/state/CanvasDocument.h"
#include "document/payload/DeviceFrameColor.h"
#include "platform/DebugLog.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <string>

namespace pictavo::FramedObject {

std::optional<QByteArray> renderFramedObjectPNG(const QImage &image, FrameStyle style,
                                                std::int64_t colorIndex) {
    const double width = image.width(), height = image.height();
    if (width < 1 || height < 1)
        return std::nullopt;
    const auto m = frameMetrics(style, QSizeF(width, height), false);
    if (!m)
        return std::nullopt;
    const double W = std::round(m->total.width()), H = std::round(m->total.height());
    if (!(W > 0 && H > 0))
        return std::nullopt;
    // Checked before the image is allocated, so an oversized frame costs no memory.
    if (W * H > double(maxPixels)) {
        DebugLog::log("object frame: " + std::to_string(std::int64_t(W)) + "x" +
                      std::to_string(std::int64_t(H)) + " pixels is too large; not framed");
        return std::nullopt;
    }
    QImage out(int(W), int(H), QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return std::nullopt;
    out.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is encoded.
        QPainter p(&out);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF screen = m->screen;
        FrameChrome::drawFrameChrome(p, style, m->total, screen, m->corner,
                                     DeviceFrameColors::resolve(std::nullopt, style, colorIndex));
        p.save();
        QPainterPath clip;
        clip.addRoundedRect(screen, m->screenCorner, m->screenCorner);
        p.setClipPath(clip, Qt::IntersectClip);
        // The larger ratio makes the picture cover the screen. A 400 by 600 picture on a 400 by
        // 800 screen gets k = 1.333 and is drawn 533 by 800, with about 67 cut off on each side by
        // the clip.
        const double k = std::max(screen.width() / width, screen.height() / height);
        const QSizeF filled(width * k, height * k);
        p.drawImage(
            QRectF(screen.center() - QPointF(filled.width() / 2, filled.height() / 2), filled),
            image);
        p.restore();
        // Drawn after the restore, so it lies over the picture and is free of the screen's clip.
        FrameChrome::drawDeviceOverlay(p, style, screen);
    }
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !out.save(&buffer, "PNG"))
        return std::nullopt;
    return png;
}

void fitObjectRectToImageAspect(CanvasDocument &doc, std::int64_t index) {
    const auto &list = doc.annotations();
    if (index < 0 || std::size_t(index) >= list.size() || !list[std::size_t(index)].imagePNG)
        return;
    // Only the header is read: the aspect needs no pixels.
    QByteArray data = *list[std::size_t(index)].imagePNG;
    // The buffer works on data and the reader on the buffer, so all three must stay alive until
    // the size has been read.
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() <= 0 || size.height() <= 0)
        return;
    Annotation a = list[std::size_t(index)];
    const double w = std::abs(a.end.x() - a.start.x()), h = std::abs(a.end.y() - a.start.y());
    if (!(w > 1 && h > 1))
        return;
    const double aspect = double(size.width()) / size.height();
    if (std::abs(aspect - w / h) <= 0.001)
        return;
    const QPointF c = (a.start + a.end) / 2;
    // Area stays the same while the ratio changes: a 200 by 100 rectangle with an aspect of 0.5
    // becomes 100 by 200.
    const double W = std::sqrt(w * h * aspect), H = w * h / W;
    a.start = c - QPointF(W / 2, H / 2);
    // This first replacement carries the new start with the old end; only the second one holds the
    // finished rectangle.
    doc.replaceAnnotation(std::size_t(index), a);
    a.end = c + QPointF(W / 2, H / 2);
    doc.replaceAnnotation(std::size_t(index), a);
}

bool canTakeFrame(const CanvasDocument &doc, std::int64_t index) {
    const auto &list = doc.annotations();
    if (index < 0 || std::size_t(index) >= list.size())
        return false;
    const Annotation &a = list[std::size_t(index)];
    return a.tool == Tool::object && (a.imagePNG || a.objectFrameOriginalPNG);
}

} // namespace pictavo::FramedObject
