/*
 * Keeps composed layers from one pass to the next and drops those a pass leaves unused. Within a
 * pass, find() notes the key and marks a hit, and keep() stores a new layer; endPass() then sweeps
 * and turns this pass's keys into the last pass's. The methods that touch the lists take one
 * mutex, which is not recursive, so none of them may call another while holding it.
 */
#include "canvas/render/KnockoutLayerCache.h"

#include <algorithm>

namespace pictavo {

bool KnockoutLayerCache::Key::operator==(const Key &other) const {
    return members == other.members && toDevice == other.toDevice && area == other.area &&
           hints == other.hints;
}

QImage KnockoutLayerCache::find(const Key &key) {
    const std::lock_guard lock(mutex_);
    // The bands of one pass ask for the same group.
    if (std::find(asked_.begin(), asked_.end(), key) == asked_.end())
        asked_.push_back(key);
    for (Kept &k : kept_)
        if (k.key == key) {
            k.used = true;
            return k.layer;
        }
    return {};
}

bool KnockoutLayerCache::askedLastPass(const Key &key) const {
    const std::lock_guard lock(mutex_);
    return std::find(askedBefore_.begin(), askedBefore_.end(), key) != askedBefore_.end();
}

bool KnockoutLayerCache::keep(Key key, QImage layer) {
    const long long pixels = (long long)layer.width() * layer.height();
    const std::lock_guard lock(mutex_);
    if (std::any_of(kept_.begin(), kept_.end(), [&](const Kept &k) { return k.key == key; }))
        return false;
    // With 20 million pixels kept, a layer of 4 million still fits and one of 5 million is
    // refused.
    if (pixels_ + pixels > maxPixels)
        return false;
    ++made_;
    pixels_ += pixels;
    // Starts as used, so the endPass() of this same pass leaves it.
    kept_.push_back({std::move(key), std::move(layer), true});
    return true;
}

std::size_t KnockoutLayerCache::size() const {
    const std::lock_guard lock(mutex_);
    return kept_.size();
}

std::int64_t KnockoutLayerCache::made() const {
    const std::lock_guard lock(mutex_);
    return made_;
}

void KnockoutLayerCache::endPass() {
    const std::lock_guard lock(mutex_);
    std::erase_if(kept_, [this](const Kept &k) {
        if (k.used)
            return false;
        pixels_ -= (long long)k.layer.width() * k.layer.height();
        return true;
    });
    for (Kept &k : kept_)
        k.used = false;
    // The clear() after the move is needed: a moved-from vector's contents are unspecified.
    askedBefore_ = std::move(asked_);
    asked_.clear();
}

void KnockoutLayerCache::clear() {
    const std::lock_guard lock(mutex_);
    kept_.clear();
    asked_.clear();
    askedBefore_.clear();
    pixels_ = 0;
}

} // namespace pictavo
