/*
 * Keeps one time stamp per session in a map behind a mutex. Stamps and ages come from the same
 * injected clock, and the age queries build on lastCommand.
 */
#include "control/commands/SessionCommandDates.h"

#include "control/commands/CommandLog.h"

namespace pictavo {

SessionCommandDates::SessionCommandDates(Clock clock) : clock_(std::move(clock)) {}

SessionCommandDates &SessionCommandDates::shared() {
    static SessionCommandDates dates(CommandLog::uptimeSeconds);
    return dates;
}

void SessionCommandDates::touch(const std::string &sessionId) {
    const double now = clock_();
    std::lock_guard lock(mutex_);
    // An entry exactly 120 seconds old survives this, though busy() already denies it; only older
    // ones go.
    std::erase_if(dates_, [&](const auto &entry) { return now - entry.second > busySeconds; });
    dates_[sessionId] = now;
}

std::optional<double> SessionCommandDates::lastCommand(const std::string &sessionId) const {
    std::lock_guard lock(mutex_);
    const auto it = dates_.find(sessionId);
    return it == dates_.end() ? std::nullopt : std::optional<double>(it->second);
}

std::optional<double> SessionCommandDates::secondsSince(const std::string &sessionId) const {
    // lastCommand takes the mutex itself and std::mutex is not recursive, so it must not be held
    // here.
    const auto last = lastCommand(sessionId);
    return last ? std::optional<double>(clock_() - *last) : std::nullopt;
}

bool SessionCommandDates::busy(const std::string &sessionId) const {
    const auto age = secondsSince(sessionId);
    return age && *age < busySeconds;
}

void SessionCommandDates::clear() {
    std::lock_guard lock(mutex_);
    dates_.clear();
}

std::size_t SessionCommandDates::size() const {
    std::lock_guard lock(mutex_);
    return dates_.size();
}

} // namespace pictavo
