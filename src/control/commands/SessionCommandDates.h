#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace pictavo {

// When each terminal session last sent a command, in seconds of the uptime clock. A terminal
// pane counts itself busy while its session's last command is younger than `busySeconds`;
// older entries are of no use to anyone, so each write drops them and the map stays small
// however many sessions come and go.
class SessionCommandDates {
public:
    static constexpr double busySeconds = 120;
    using Clock = std::function<double()>;

    explicit SessionCommandDates(Clock clock);
    static SessionCommandDates &shared();

    void touch(const std::string &sessionId);
    std::optional<double> lastCommand(const std::string &sessionId) const;
    // Seconds from the session's last command to now; none when it has no entry.
    std::optional<double> secondsSince(const std::string &sessionId) const;
    bool busy(const std::string &sessionId) const;
    void clear();
    std::size_t size() const;

private:
    Clock clock_;
    mutable std::mutex mutex_; // the asynchronous frame writes from its own completions too
    std::map<std::string, double> dates_;
};

} // namespace pictavo
