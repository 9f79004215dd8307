#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>

namespace pictavo {

// The foreground job of a terminal pane's shell: none (the shell owns the terminal), busy
// (printing or using CPU) or idle (quiet, typically waiting for input).
enum class AgentState { noJob, busy, idle };

// Watches a pane's foreground job every few seconds and says when the user is wanted: a busy job
// that fell idle (an AI agent waiting for input), a job that ended after working, a bell, or a
// notification a program sent. One waiting period gives one notification (the attention
// latch), none while the terminal has the keyboard focus, and at most one per ten seconds.
class AgentWatch {
public:
    static constexpr double tickSeconds = 4.0;
    static constexpr double recentOutputSeconds = 5.0;
    static constexpr double minimumSampleSeconds = 1.0;
    // CPU seconds per second above which a quiet job still counts as busy.
    static constexpr double busyCpuRate = 0.03;
    static constexpr double notificationGapSeconds = 10.0;

    struct Probe {
        // The shell's process id; none while no shell runs.
        std::function<std::optional<int>()> shellPid;
        // The terminal's foreground process group; none without a terminal or a group.
        std::function<std::optional<int>()> foregroundGroup;
        std::function<std::optional<std::uint64_t>(int pid)> cpuNanoseconds;
    };
    struct Hooks {
        // Seconds on a monotonic clock.
        std::function<double()> now;
        // When program output last arrived that did not answer a key within a second.
        std::function<double()> lastOutputAt;
        std::function<bool()> notificationsEnabled;
        // The terminal has the keyboard focus in the active window.
        std::function<bool()> terminalFocused;
        std::function<void(const QString &body)> post;
    };

    AgentWatch(Probe probe, Hooks hooks) : probe_(std::move(probe)), hooks_(std::move(hooks)) {}

    AgentState processBusy();
    // One watch tick.
    void tick();
    // A bell rang / a program sent a notification.
    void bell();
    void terminalNotification(const QString &title, const QString &body);
    // A key reached the focused terminal: the user has seen it.
    void keyPressed() { attentionLatched_ = false; }
    // Posts unless notifications are off, the terminal has the focus, or one went out less than
    // ten seconds ago. No body: the waiting text.
    void notifyAttention(const std::optional<QString> &body);

    bool attentionLatched() const { return attentionLatched_; }
    int idleTicks() const { return idleTicks_; }
    int busyTicks() const { return busyTicks_; }

private:
    struct Sample {
        int pid = 0;
        std::uint64_t cpu = 0;
        double at = 0;
        bool busy = true;
    };

    Probe probe_;
    Hooks hooks_;
    std::optional<Sample> sample_;
    double lastNotification_ = -std::numeric_limits<double>::infinity();
    int idleTicks_ = 0;
    bool idleNotified_ = false;
    int busyTicks_ = 0;
    bool attentionLatched_ = false;
    bool wasRunning_ = false;
};

} // namespace pictavo
