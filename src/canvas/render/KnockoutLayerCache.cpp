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

void KnockoutLayerCache::keep(Key key, QImage layer) {
    ++made_;
    kept_.push_back({std::move(key), std::move(layer), true});
}

void KnockoutLayerCache::endPass() {
    std::erase_if(kept_, [](const Kept &k) { return !k.used; });
    for (Kept &k : kept_)
        k.used = false;
}

void KnockoutLayerCache::clear() {
    kept_.clear();
}

} // namespace pictavo
