/*
 * Lends one block of pixels to one image at a time; the image's cleanup function clears the flag
 * that keeps others off it.
 */
#include "imaging/ScratchPixels.h"

namespace pictavo {

QImage ScratchPixels::image(QSize size, QImage::Format format) {
    if (size.width() <= 0 || size.height() <= 0 ||
        QImage::toPixelFormat(format).bitsPerPixel() != 32)
        return {};
    const std::size_t count = std::size_t(size.width()) * std::size_t(size.height());
    // Dividing the limit avoids overflow in a byte count.
    if (lent_ || count > keptBytes_ / sizeof(std::uint32_t))
        return QImage(size, format);
    if (pixels_.size() < count) {
        pixels_ = std::vector<std::uint32_t>(); // the smaller block freed first
        pixels_.resize(count);
    }
    lent_ = true;
    // The cleanup holds this object's address, so it must outlive the image.
    return QImage(
        reinterpret_cast<uchar *>(pixels_.data()), size.width(), size.height(),
        qsizetype(size.width()) * qsizetype(sizeof(std::uint32_t)), format,
        [](void *owner) { static_cast<ScratchPixels *>(owner)->lent_ = false; }, this);
}

} // namespace pictavo
