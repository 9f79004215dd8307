/*
 * Returns the decoded picture of an image id, decoding its payload only when the entry is missing
 * or was made from another payload.
 */
#include "terminal/view/draw/PlaceholderImageCache.h"

#include "terminal/view/ImagePlacer.h"

namespace pictavo::term {

QImage PlaceholderImageCache::image(std::uint32_t imageId,
                                    const std::shared_ptr<const KittyGraphicsPayload> &payload) {
    if (!payload)
        return {};
    if (auto it = entries_.find(imageId); it != entries_.end()) {
        // The entry does not keep its payload alive: an expired one locks to null, which cannot
        // equal the non-null `payload`, so the picture is decoded again.
        if (it->second.payload.lock() == payload)
            return it->second.image;
        entries_.erase(it);
    }
    ++decodes_;
    QImage decoded;
    if (payload->kind == KittyGraphicsPayload::Kind::rgba) {
        decoded = ImagePlacer::imageFromRgba(payload->bytes, payload->width, payload->height);
    } else if (payload->width > 0 && payload->height > 0 &&
               payload->width <= kittylimits::pixelLimit &&
               payload->height <= kittylimits::pixelLimit) {
        decoded.loadFromData(payload->bytes.data(), int(payload->bytes.size()), "PNG");
    }
    // Failures are not stored, so each later call with this payload tries again.
    if (decoded.isNull())
        return {};
    if (entries_.size() >= limit)
        entries_.clear();
    entries_[imageId] = {payload, decoded};
    return decoded;
}

} // namespace pictavo::term
