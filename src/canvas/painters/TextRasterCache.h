#pragma once

#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace pictavo {

// Bitmaps of finished texts, keyed by everything about a text except its place, so that moving
// a text re-blits one bitmap. Least recently used entries leave first; the limits are checked
// after each insertion. One cache per canvas; locked, since the bands of one repaint share it, so
// an entry is handed out as a copy (its bitmap shares its pixels). A text that lies across
// several bands is missed by each of them at once after an edit; the first to miss builds its
// bitmap and the others wait for that one rather than building the same pixels again.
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
    // As use(), but a miss claims `key` for the caller, who must end the claim with insert() or
    // abandon(). While another thread holds the claim, waits for its entry (counted a hit);
    // when that thread abandons it, the claim passes to the caller.
    std::optional<Entry> useOrClaim(const QString &key);
    // Stores an entry (replacing one under the same key), then evicts down to the limits; ends
    // a claim on `key`.
    void insert(const QString &key, Entry entry);
    // Ends a claim on `key` without an entry.
    void abandon(const QString &key);
    void clear();

    std::size_t size() const;
    std::int64_t bytes() const;
    bool contains(const QString &key) const;
    std::vector<QString> order() const;
    std::uint64_t hits() const;
    std::uint64_t misses() const;

private:
    std::optional<Entry> useLocked(const QString &key);
    void endClaimLocked(const QString &key);

    std::unordered_map<QString, Entry> entries_;
    std::vector<QString> order_; // oldest first
    std::int64_t bytes_ = 0;
    std::uint64_t hits_ = 0;
    std::uint64_t misses_ = 0;
    std::vector<QString> building_; // claimed keys
    mutable std::mutex mutex_;
    std::condition_variable built_;
};

} // namespace pictavo
