/*
 * Keeps a map of entries beside a vector of keys that runs from oldest to newest, with a running
 * byte total, under one mutex. A caller that misses in useOrClaim() owns the key until insert() or
 * abandon() takes it off the claimed list and wakes the waiting threads. Methods ending in Locked
 * expect the mutex to be held already, since it is not recursive.
 */
#include "canvas/painters/TextRasterCache.h"

#include <algorithm>

namespace pictavo {

std::optional<TextRasterCache::Entry> TextRasterCache::use(const QString &key) {
    const std::lock_guard lock(mutex_);
    return useLocked(key);
}

std::optional<TextRasterCache::Entry> TextRasterCache::useLocked(const QString &key) {
    const auto it = entries_.find(key);
    if (it == entries_.end()) {
        ++misses_;
        return std::nullopt;
    }
    ++hits_;
    // A key already at the back needs no move, which spares the linear search when one text is
    // asked for repeatedly.
    if (order_.empty() || order_.back() != key) {
        const auto at = std::find(order_.begin(), order_.end(), key);
        if (at != order_.end()) {
            order_.erase(at);
            order_.push_back(key);
        }
    }
    return it->second;
}

std::optional<TextRasterCache::Entry> TextRasterCache::useOrClaim(const QString &key) {
    std::unique_lock lock(mutex_);
    const auto claimed = [&] {
        return std::find(building_.begin(), building_.end(), key) != building_.end();
    };
    if (claimed()) {
        // The wait releases the mutex, so the builder can get in to end its claim. If no entry is
        // there afterwards, useLocked() counts a miss and this caller claims the key; other
        // waiters then find it claimed again and keep waiting.
        built_.wait(lock, [&] { return !claimed(); });
        if (const auto it = entries_.find(key); it != entries_.end()) {
            ++hits_;
            return it->second;
        }
    }
    std::optional<Entry> found = useLocked(key);
    if (!found)
        building_.push_back(key);
    return found;
}

void TextRasterCache::endClaimLocked(const QString &key) {
    const auto at = std::find(building_.begin(), building_.end(), key);
    if (at == building_.end())
        return;
    building_.erase(at);
    built_.notify_all();
}

void TextRasterCache::abandon(const QString &key) {
    const std::lock_guard lock(mutex_);
    endClaimLocked(key);
}

void TextRasterCache::insert(const QString &key, Entry entry) {
    const std::lock_guard lock(mutex_);
    if (const auto old = entries_.find(key); old != entries_.end()) {
        // The old size leaves the total first: replacing 100 bytes with 300 raises it by 200.
        bytes_ -= old->second.bytes;
        order_.erase(std::remove(order_.begin(), order_.end(), key), order_.end());
        entries_.erase(old);
    }
    bytes_ += entry.bytes;
    entries_.emplace(key, std::move(entry));
    order_.push_back(key);
    endClaimLocked(key);
    while (order_.size() > maxEntries || (!order_.empty() && bytes_ > maxBytes)) {
        // Copied, because erasing the front destroys the string the lookup below needs.
        const QString first = order_.front();
        order_.erase(order_.begin());
        if (const auto it = entries_.find(first); it != entries_.end()) {
            bytes_ -= it->second.bytes;
            entries_.erase(it);
        }
    }
}

// Claims and the hit and miss counters outlive a clear.
void TextRasterCache::clear() {
    const std::lock_guard lock(mutex_);
    entries_.clear();
    order_.clear();
    bytes_ = 0;
}

std::size_t TextRasterCache::size() const {
    const std::lock_guard lock(mutex_);
    return entries_.size();
}

std::int64_t TextRasterCache::bytes() const {
    const std::lock_guard lock(mutex_);
    return bytes_;
}

bool TextRasterCache::contains(const QString &key) const {
    const std::lock_guard lock(mutex_);
    return entries_.count(key) != 0;
}

std::vector<QString> TextRasterCache::order() const {
    const std::lock_guard lock(mutex_);
    return order_;
}

std::uint64_t TextRasterCache::hits() const {
    const std::lock_guard lock(mutex_);
    return hits_;
}

std::uint64_t TextRasterCache::misses() const {
    const std::lock_guard lock(mutex_);
    return misses_;
}

} // namespace pictavo
