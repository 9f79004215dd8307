#pragma once

#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace pictavo {

// Bitmaps of finished texts, keyed by everything about a text except its place, so that moving
// a text re-blits one bitmap. Least recently used entries leave first; the limits are checked
// after each insertion. One cache per canvas; locked, since the bands of one repaint share it, so
// an entry is handed out as a copy (its bitmap shares its pixels).
class TextRasterCache {
public:
    static constexpr std::size_t maxEntries = 128;
    static constexpr std::int64_t maxBytes = 0xC000000; // 192 MiB
    // A bitmap above this share of the budget is drawn directly: caching it would push out
    // most other entries, and beyond the budget itself, on every draw.
    static constexpr std::int64_t maxEntryBytes = maxBytes / 8;

    struct Entry {
        QImage img;     // premultiplied ARGB, device pixels
        QPointF offset; // painted rectangle's origin minus the annotation's start
        QSizeF size;    // painted rectangle in points
        std::int64_t bytes = 0;
    };

    // The entry under `key`, marked as the most recently used; counts a hit or a miss.
    std::optional<Entry> use(const QString &key);
    // Stores an entry (replacing one under the same key), then evicts down to the limits.
    void insert(const QString &key, Entry entry);
    void clear();

    std::size_t size() const;
    std::int64_t bytes() const;
    bool contains(const QString &key) const;
    std::vector<QString> order() const;
    std::uint64_t hits() const;
    std::uint64_t misses() const;

private:
    std::unordered_map<QString, Entry> entries_;
    std::vector<QString> order_; // oldest first
    std::int64_t bytes_ = 0;
    std::uint64_t hits_ = 0;
    std::uint64_t misses_ = 0;
    mutable std::mutex mutex_;
};

} // namespace pictavo
