#pragma once

#include "video/sources/YUVPlanes.h"

#include <QImage>
#include <cstddef>
#include <memory>
#include <optional>

namespace pictavo {

// A movie frame as a player hands it out: a premultiplied BGRA image, or the decoder's YCbCr
// planes for a surface that converts them itself.
struct VideoPicture {
    QImage image; // null when the planes carry the picture
    std::shared_ptr<const YUVPlanes> planes;

    bool isNull() const { return !planes && image.isNull(); }
    // The same picture (not merely equal pixels): what a surface need not upload again.
    bool sameAs(const VideoPicture &other) const {
        return planes || other.planes ? planes == other.planes
                                      : image.cacheKey() == other.image.cacheKey();
    }
    // The picture as a BGRA image (the planes converted); none when that fails.
    std::optional<QImage> toImage() const;
    // The memory its pixels take: what a queue of pictures is bounded by.
    std::size_t bytes() const;
};

} // namespace pictavo
