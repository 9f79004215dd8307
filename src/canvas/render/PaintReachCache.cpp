/*
 * Looks up each entry's reach by the address it points to and works it out on the first request,
 * with one lock guarding map and counter alike.
 */
#include "canvas/render/PaintReachCache.h"

#include "canvas/render/PaintReach.h"

#include <unordered_set>

namespace pictavo {

const std::optional<QRectF> &PaintReachCache::of(const SharedAnnotations::Entry &entry) {
    const std::lock_guard lock(mutex_);
    const auto [it, added] = reaches_.try_emplace(entry.get());
    if (added) {
        it->second = Known{entry, PaintReach::of(*entry)};
        ++computed_;
    }
    // The reference outlives the lock: an unordered_map leaves its elements in place when another
    // band's insertion rehashes it, so only an erase ends it.
    return it->second.reach;
}

std::size_t PaintReachCache::size() const {
    const std::lock_guard lock(mutex_);
    return reaches_.size();
}

std::int64_t PaintReachCache::computed() const {
    const std::lock_guard lock(mutex_);
    return computed_;
}

void PaintReachCache::keepOnly(const SharedAnnotations &shown, const SharedAnnotations &current) {
    const std::lock_guard lock(mutex_);
    // With 10 entries in each list, the sweep starts only above 104 cached entries.
    if (reaches_.size() <= 2 * (shown.size() + current.size()) + 64)
        return;
    std::unordered_set<const Annotation *> live;
    for (const SharedAnnotations *list : {&shown, &current})
        for (const SharedAnnotations::Entry &e : list->entries())
            live.insert(e.get());
    std::erase_if(reaches_, [&](const auto &kv) { return !live.count(kv.first); });
}

} // namespace pictavo
