#pragma once

#include "editor/sidebars/HistoryThumbnail.h"

#include <QString>
#include <deque>
#include <filesystem>
#include <optional>
#include <unordered_map>

namespace pictavo {

// The library thumbnails of every editor, by key ("<path>@<modification seconds since
// 2001-01-01>", so a changed file gets a new key and its old entry ages out). First in, first
// out: past the cap the key that entered first goes, and reading an entry never refreshes it.
// Never cleared. Main thread only; a load off the main thread works on a copy.
class HistoryThumbCache {
public:
    static constexpr std::size_t initialCap = 200;
    static constexpr std::size_t largestCap = 1200;

    static HistoryThumbCache &shared();
    explicit HistoryThumbCache(std::size_t cap = initialCap) : cap_(cap) {}

    // Stores or replaces; a key already present keeps its place in the order.
    void insert(const QString &key, HistoryThumbnail thumbnail);
    const HistoryThumbnail *find(const QString &key) const;
    bool contains(const QString &key) const { return find(key) != nullptr; }
    std::size_t size() const { return order_.size(); }
    std::size_t cap() const { return cap_; }
    // The sidebar shows more rows: the cap becomes at least `displayLimit` + 50, never above
    // largestCap (and is never lowered).
    void raiseCapFor(std::size_t displayLimit);
    const std::deque<QString> &order() const { return order_; }

    // The key of a file as it is now; none when it cannot be read.
    static std::optional<QString> key(const std::filesystem::path &file);
    static QString key(const std::filesystem::path &file, double secondsSinceReferenceDate);

private:
    void trim();

    std::size_t cap_;
    std::deque<QString> order_;
    std::unordered_map<QString, HistoryThumbnail> entries_;
};

} // namespace pictavo
