#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QSizeF>
#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace pictavo {

// Rendered object shadows by key (the key holds the document revision, so an edit makes every
// entry unreachable), least recently used dropped first. Bounded by the pixel bytes it holds,
// not by a small entry count: a count cap below the number of shadowed objects on the canvas
// would make every frame re-render every shadow. Locked: the bands of one repaint share it, so
// an entry is handed out as a copy (its images share their pixels).
class ShadowCache {
public:
    static constexpr std::int64_t defaultCostLimit = 134'217'728; // 128 MiB
    static constexpr std::size_t defaultCountLimit = 4096;

    struct Entry {
        std::vector<QImage> images; // in spec order
        QSizeF size;                // the silhouette rectangle's size in points
        // Images that are each a part of a larger extent (a long shadow reaches only a corner of
        // its pad): where each lies in it, and its size in pixels. Empty: every image is whole.
        std::vector<QPoint> offsets = {};
        QSize extent = {};
    };

    explicit ShadowCache(std::int64_t costLimit = defaultCostLimit,
                         std::size_t countLimit = defaultCountLimit)
        : costLimit_(costLimit), countLimit_(countLimit) {}

    std::optional<Entry> find(const std::string &key);
    void insert(const std::string &key, Entry entry);
    void clear();

    std::size_t count() const;
    std::int64_t totalCost() const;
    // Shadow images rendered (cache misses that built a shadow) since construction: lets tests
    // and benchmarks see whether a redraw reused the cache.
    std::int64_t renders() const { return renders_; }
    void noteRender() { ++renders_; }

private:
    struct Item {
        std::string key;
        Entry entry;
        std::int64_t cost;
    };
    void evict();

    std::int64_t costLimit_;
    std::size_t countLimit_;
    std::int64_t total_ = 0;
    std::atomic<std::int64_t> renders_{0};
    mutable std::mutex mutex_;
    std::list<Item> items_; // most recent first
    std::unordered_map<std::string, std::list<Item>::iterator> entries_;
};

} // namespace pictavo
