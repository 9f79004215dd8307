#pragma once

#include "terminal/graphics/KittyGraphicsPayload.h"

#include <QImage>
#include <cstdint>
#include <memory>
#include <unordered_map>

namespace pictavo::term {

// Decoded pictures of the images shown through placeholder cells, kept across paints: an entry
// is reused while the image id still holds the same payload, so a picture is decoded once, not
// on every paint. Bounded: emptied when a store finds it full.
class PlaceholderImageCache {
public:
    static constexpr std::size_t limit = 64;

    // The picture of `payload` under `imageId`: null when absent or undecodable.
    QImage image(std::uint32_t imageId, const std::shared_ptr<const KittyGraphicsPayload> &payload);

    std::uint64_t decodes() const { return decodes_; }
    void clear() { entries_.clear(); }

private:
    struct Entry {
        std::weak_ptr<const KittyGraphicsPayload> payload;
        QImage image;
    };
    std::unordered_map<std::uint32_t, Entry> entries_;
    std::uint64_t decodes_ = 0;
};

} // namespace pictavo::term
