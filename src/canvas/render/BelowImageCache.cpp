/*
 * Turns each key into a string and stores one image under it in a ShadowCache. validate() has to
 * run before find() for each request, because find() compares no stamps.
 */
#include "canvas/render/BelowImageCache.h"

#include <cstdio>

namespace pictavo {

std::string BelowImageCache::Key::text() const {
    char buf[256];
    std::snprintf(buf, sizeof buf, "%c %lld %lld %d %.4f %.4f %.4f %.4f %.4f ", kind,
                  static_cast<long long>(lower), static_cast<long long>(upper), nested ? 1 : 0,
                  region.x(), region.y(), region.width(), region.height(), ppp);
    // The filter is appended outside the fixed buffer, so its length is not bound by it.
    return buf + filter;
}

void BelowImageCache::validate(const Stamp &stamp) {
    if (stamp_ && *stamp_ == stamp)
        return;
    images_.clear();
    stamp_ = stamp;
}

std::optional<QImage> BelowImageCache::find(const Key &key) {
    if (const std::optional<ShadowCache::Entry> hit = images_.find(key.text()))
        return hit->images.front();
    return std::nullopt;
}

void BelowImageCache::insert(const Key &key, const QImage &image) {
    // The limit is 12,000,000 pixels: 4000 by 3000 is still kept.
    if (image.isNull() || std::int64_t(image.width()) * image.height() > maxEntryPixels)
        return;
    images_.insert(key.text(), ShadowCache::Entry{{image}, QSizeF(image.size())});
}

void BelowImageCache::clear() {
    images_.clear();
    stamp_.reset();
}

} // namespace pictavo
