/*
 * Gives a picture's pixels as an image, and their size in memory, from whichever form carries it;
 * the planes take precedence when set.
 */
#include "video/sources/VideoPicture.h"

#include "video/sources/FrameImage.h"

#include <algorithm>

namespace pictavo {

std::optional<QImage> VideoPicture::toImage() const {
    if (!planes)
        return image.isNull() ? std::nullopt : std::optional<QImage>(image);
    BGRAConverter converter;
    AVFramePtr bgra = converter.convert(planes->frame());
    return bgra ? FrameImage::shared(bgra.get()) : std::nullopt;
}

std::size_t VideoPicture::bytes() const {
    if (!planes)
        return std::size_t(std::max<qsizetype>(image.sizeInBytes(), 0));
    // 1920×1080 in 4:2:0 with strides 1920 and 960 takes 1920 × 1080 + 2 × 960 × 540 = 3110400
    // bytes.
    const int chromaPlanes = planes->layout() == YUVPlanes::Layout::ThreePlanes ? 2 : 1;
    return std::size_t(planes->stride(0)) * std::size_t(planes->size().height()) +
           std::size_t(chromaPlanes) * std::size_t(planes->stride(1)) *
               std::size_t(planes->chromaSize().height());
}

} // namespace pictavo
