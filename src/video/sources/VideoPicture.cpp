#include "video/sources/VideoPicture.h"

#include "video/sources/FrameImage.h"

namespace pictavo {

std::optional<QImage> VideoPicture::toImage() const {
    if (!planes)
        return image.isNull() ? std::nullopt : std::optional<QImage>(image);
    BGRAConverter converter;
    AVFramePtr bgra = converter.convert(planes->frame());
    return bgra ? FrameImage::shared(bgra.get()) : std::nullopt;
}

} // namespace pictavo
