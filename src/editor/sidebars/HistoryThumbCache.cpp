/*
 * Holds decoded thumbnails in a map and their keys in a queue, which decides what goes first.
 * insert adds to both containers and trim removes from both, so they keep the same keys. A file's
 * key comes from its path and modification time, and callers pass that key to find or insert.
 */
#include "editor/sidebars/HistoryThumbCache.h"

#include <QLocale>
#include <chrono>

namespace pictavo {

HistoryThumbCache &HistoryThumbCache::shared() {
    static HistoryThumbCache cache;
    return cache;
}

void HistoryThumbCache::insert(const QString &key, HistoryThumbnail thumbnail) {
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        order_.push_back(key);
        entries_.emplace(key, std::move(thumbnail));
    } else {
        it->second = std::move(thumbnail);
    }
    trim();
}

const HistoryThumbnail *HistoryThumbCache::find(const QString &key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
}

void HistoryThumbCache::raiseCapFor(std::size_t displayLimit) {
    // A limit of 400 gives a cap of 450; 1180 stops at 1200.
    cap_ = std::max(cap_, std::min(displayLimit + 50, largestCap));
}

void HistoryThumbCache::trim() {
    while (order_.size() > cap_) {
        entries_.erase(order_.front());
        order_.pop_front();
    }
}

QString HistoryThumbCache::key(const std::filesystem::path &file, double seconds) {
    // The shortest form that reads back as the same double keeps fractions of a second, so two
    // writes within one second can still get different keys.
    return QString::fromStdString(file.string()) + QLatin1Char('@') +
           QString::number(seconds, 'g', QLocale::FloatingPointShortest);
}

std::optional<QString> HistoryThumbCache::key(const std::filesystem::path &file) {
    std::error_code ec;
    const auto written = std::filesystem::last_write_time(file, ec);
    if (ec)
        return std::nullopt;
    using namespace std::chrono;
    const auto system = file_clock::to_sys(written);
    // 2001-01-01T00:00:00Z, the reference date of the library's modification stamps.
    constexpr double referenceDate = 978307200.0;
    const double unixSeconds = duration_cast<duration<double>>(system.time_since_epoch()).count();
    return key(file, unixSeconds - referenceDate);
}

} // namespace pictavo
