/*
 * Builds the command timeline: record and mark each append one JSON entry stamped with the seconds
 * since the origin, after dropping the oldest entries to make room. One mutex guards both the
 * entries and the origin, so the private helpers expect it to be held already. A command on the
 * skip list leaves record before the lock is taken.
 */
#include "control/commands/CommandLog.h"

#include <algorithm>

#include "control/catalogue/CommandSets.h"

#include <cmath>
#include <ctime>

namespace pictavo {

double roundHalfAway(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale; // std::round rounds halves away from zero
}

CommandLog::CommandLog(Clock clock) : clock_(std::move(clock)) {}

CommandLog &CommandLog::shared() {
    static CommandLog log;
    return log;
}

double CommandLog::uptimeSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

double CommandLog::sinceStart() {
    const double now = clock_();
    // The first call fixes the origin and so returns 0; with an origin of 12.5, a call at 15.75
    // returns 3.25.
    if (!start_)
        start_ = now;
    return now - *start_;
}

void CommandLog::record(const std::string &cmd, double ms, bool ok) {
    if (CommandSets::isLogSkipped(cmd))
        return;
    std::lock_guard lock(mutex_);
    nlohmann::json entry{{"t", roundHalfAway(sinceStart(), 3)},
                         {"cmd", cmd},
                         {"ms", roundHalfAway(ms, 1)},
                         {"ok", ok}};
    makeRoomForOneEntry();
    entries_.push_back(std::move(entry));
}

void CommandLog::makeRoomForOneEntry() {
    if (entries_.size() >= maxEntries) {
        // Markers count as entries here too: drop from the front until exactly the limit
        // remains with the new entry.
        entries_.erase(entries_.begin(),
                       entries_.begin() + static_cast<long>(entries_.size() - maxEntries + 1));
    }
}

void CommandLog::mark(const std::string &label) {
    // If a character begins at byte 1023 and runs on past byte 1024, keep steps back from 1024 to
    // 1023 and the character is dropped whole.
    std::size_t keep = std::min(label.size(), maxLabelBytes);
    // Back up over UTF-8 continuation bytes so that no character is cut in two.
    while (keep < label.size() && keep > 0 &&
           (static_cast<unsigned char>(label[keep]) & 0xC0) == 0x80)
        --keep;
    std::lock_guard lock(mutex_);
    makeRoomForOneEntry();
    entries_.push_back({{"t", roundHalfAway(sinceStart(), 3)}, {"mark", label.substr(0, keep)}});
}

void CommandLog::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
    start_ = clock_();
}

std::vector<nlohmann::json> CommandLog::entries() const {
    std::lock_guard lock(mutex_);
    // The copy is made under the lock, so the caller can read it without one.
    return entries_;
}

} // namespace pictavo
