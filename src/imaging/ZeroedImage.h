#pragma once

#include <QImage>
#include <cstdlib>

namespace pictavo {

// A clear image (every byte 0) whose memory comes zeroed from the system, for the large, mostly
// clear images shadows and mattes are built on: pages nothing writes are never touched, where
// QImage::fill would write (and fault in) every one of them. Premultiplied ARGB or Grayscale8;
// a null image when the memory cannot be had.
inline QImage zeroedImage(QSize size, QImage::Format format = QImage::Format_ARGB32_Premultiplied) {
    if (size.isEmpty())
        return {};
    const int depth = format == QImage::Format_Grayscale8 ? 1 : 4;
    // Every scan line starts on a 32-bit boundary, as QImage requires of outside memory.
    const qsizetype bytesPerLine = (qsizetype(size.width()) * depth + 3) / 4 * 4;
    void *data = std::calloc(std::size_t(bytesPerLine) * std::size_t(size.height()), 1);
    if (!data)
        return {};
    return QImage(
        static_cast<uchar *>(data), size.width(), size.height(), bytesPerLine, format,
        [](void *p) { std::free(p); }, data);
}

} // namespace pictavo
