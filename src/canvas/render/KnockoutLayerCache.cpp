#include "canvas/render/KnockoutLayerCache.h"

#include <algorithm>

namespace pictavo {

bool KnockoutLayerCache::Key::operator==(const Key &other) const {
    return members == other.members && toDevice == other.toDevice && area == other.area &&
           hints == other.hints;
}

const QImage *KnockoutLayerCache::find(const Key &key) {
    for (Kept &k : kept_)
        if (k.key == key) {
            k.used = true;
            return &k.layer;
        }
    return nullptr;
}

bool KnockoutLayerCache::keep(Key key, QImage layer) {
    const long long pixels = (long long)layer.width() * layer.height();
    if (pixels_ + pixels > maxPixels)
        return false;
    ++made_;
    pixels_ += pixels;
    kept_.push_back({std::move(key), std::move(layer), true});
    return true;
}

void KnockoutLayerCache::endPass() {
    std::erase_if(kept_, [this](const Kept &k) {
        if (k.used)
            return false;
        pixels_ -= (long long)k.layer.width() * k.layer.height();
        return true;
    });
    for (Kept &k : kept_)
        k.used = false;
}

void KnockoutLayerCache::clear() {
    kept_.clear();
    pixels_ = 0;
}

} // namespace pictavo
