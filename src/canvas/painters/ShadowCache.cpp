/*
 * Pairs a recency list with a hash map from key to list position; both change together under one
 * mutex. A hit or a new entry goes to the front, and eviction takes from the back until both
 * limits hold. The map can keep list iterators because splicing and removing other items leave
 * them valid.
 */
#include "canvas/painters/ShadowCache.h"

namespace pictavo {

std::optional<ShadowCache::Entry> ShadowCache::find(const std::string &key) {
    const std::lock_guard lock(mutex_);
    const auto it = entries_.find(key);
    if (it == entries_.end())
        return std::nullopt;
    items_.splice(items_.begin(), items_, it->second);
    return it->second->entry;
}

std::size_t ShadowCache::count() const {
    const std::lock_guard lock(mutex_);
    return entries_.size();
}

std::int64_t ShadowCache::totalCost() const {
    const std::lock_guard lock(mutex_);
    return total_;
}

void ShadowCache::insert(const std::string &key, Entry entry) {
    std::int64_t cost = 0;
    for (const QImage &i : entry.images)
        cost += std::int64_t(i.bytesPerLine()) * i.height();
    // Such an entry could not stay within the limit, and storing it would first push out all the
    // others.
    if (cost > costLimit_)
        return;
    const std::lock_guard lock(mutex_);
    if (const auto it = entries_.find(key); it != entries_.end()) {
        total_ -= it->second->cost;
        items_.erase(it->second);
        entries_.erase(it);
    }
    items_.push_front(Item{key, std::move(entry), cost});
    entries_[key] = items_.begin();
    total_ += cost;
    evict();
}

// The caller must hold the mutex. The map entry goes before the list item, since its key is read
// from that item.
void ShadowCache::evict() {
    while (!items_.empty() && (total_ > costLimit_ || items_.size() > countLimit_)) {
        total_ -= items_.back().cost;
        entries_.erase(items_.back().key);
        items_.pop_back();
    }
}

void ShadowCache::clear() {
    const std::lock_guard lock(mutex_);
    items_.clear();
    entries_.clear();
    total_ = 0;
}

} // namespace pictavo
