/*
 * Prepares images for the filters and lends their pixels to OpenCV. Inputs are first reduced to a
 * few premultiplied or grey layouts, so filter loops meet one or four bytes per pixel. Results go
 * into a new image from blankLike(), which matOf() can expose as a matrix.
 */
#include "imaging/PixelMat.h"

#include "imaging/ZeroedImage.h"
#include "platform/LazyLibrary.h"

#include <QPainter>

namespace pictavo::imaging {

QImage workingImage(const QImage &image) {
    if (image.isNull())
        return {};
    switch (image.format()) {
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBA8888_Premultiplied:
    case QImage::Format_Grayscale8:
        return image;
    default:
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
}

QImage colourImage(const QImage &image) {
    const QImage w = workingImage(image);
    if (w.format() == QImage::Format_Grayscale8)
        return w.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return w;
}

// Grayscale8 would also get the ARGB32 offsets, so the answer has meaning only for four-channel
// formats.
ChannelOrder channelOrder(QImage::Format format) {
    if (format == QImage::Format_RGBA8888_Premultiplied)
        return {0, 1, 2, 3};
    // ARGB32 is a native-endian 32-bit word 0xAARRGGBB.
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
        return {2, 1, 0, 3};
    else
        return {1, 2, 3, 0};
}

bool openCvReady() {
    return LazyLibrary::ensure(LazyLibrary::Group::imaging);
}

cv::Mat matOf(QImage &image) {
    const int type = image.format() == QImage::Format_Grayscale8 ? CV_8UC1 : CV_8UC4;
    // The matrix borrows the pixels, so the image must outlive it. The non-const bits() first
    // detaches a shared image, so writes stay out of its other copies.
    return cv::Mat(image.height(), image.width(), type, image.bits(), size_t(image.bytesPerLine()));
}

cv::Mat matOf(const QImage &image) {
    const int type = image.format() == QImage::Format_Grayscale8 ? CV_8UC1 : CV_8UC4;
    // constBits() does not detach, so a write through this matrix would reach every image sharing
    // the pixels.
    return cv::Mat(image.height(), image.width(), type, const_cast<uchar *>(image.constBits()),
                   size_t(image.bytesPerLine()));
}

QImage blankLike(const QImage &like) {
    // A large result gets memory mapped in large pages (few page faults); its zeroing is free.
    QImage out = writtenImage(like.size(), like.format());
    out.setDevicePixelRatio(like.devicePixelRatio());
    return out;
}

QImage placedAt(const QImage &source, QSize size, QImage::Format format) {
    if (!source.isNull() && source.size() == size && source.format() == format)
        return source;
    QImage out(size, format);
    if (out.isNull())
        return {};
    out.fill(Qt::transparent);
    if (!source.isNull()) {
        QPainter p(&out);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        QImage s = source.convertToFormat(format);
        // At ratio 2 the painter would draw the image at half size; ratio 1 keeps pixels one to
        // one.
        s.setDevicePixelRatio(1.0);
        p.drawImage(QPoint(0, 0), s);
    }
    return out;
}

} // namespace pictavo::imaging
