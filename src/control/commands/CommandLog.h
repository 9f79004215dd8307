#pragma once

#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace pictavo {

// The timeline of control commands that the session-log commands read: one entry per command
// ("t" seconds from the origin, "cmd", "ms", "ok") and marker entries ("t", "mark"). It keeps
// the most recent `maxEntries` command entries. Its origin is taken on first use and reset by
// `clear`. The clock is the monotonic uptime in seconds; tests pass their own.
class CommandLog {
public:
    static constexpr std::size_t maxEntries = 4000;
    using Clock = std::function<double()>;

    explicit CommandLog(Clock clock = uptimeSeconds);

    static CommandLog &shared();
    static double uptimeSeconds();
    // The log's clock, in seconds: what the durations of its entries are measured by. Any
    // thread (a connection times its request on its own).
    double now() const { return clock_(); }

    // Appends a command entry; the session and catalogue commands themselves are not recorded.
    void record(const std::string &cmd, double ms, bool ok);
    // Appends a marker entry. Markers are trimmed like commands (a client marking in a loop
    // would otherwise grow the log without end), and a label is kept to its first
    // `maxLabelBytes` bytes, cut at a character boundary.
    static constexpr std::size_t maxLabelBytes = 1024;
    void mark(const std::string &label);
    void clear();
    std::vector<nlohmann::json> entries() const;

private:
    double sinceStart();        // under the lock
    void makeRoomForOneEntry(); // under the lock

    Clock clock_;
    mutable std::mutex mutex_;
    std::vector<nlohmann::json> entries_;
    std::optional<double> start_;
};

// Rounds to `decimals` places, halves away from zero.
double roundHalfAway(double value, int decimals);

} // namespace pictavo
