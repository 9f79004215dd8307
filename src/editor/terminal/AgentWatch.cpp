/*
 * Judges whether a terminal's foreground job is working or waiting, and posts a notification when
 * the user is wanted. Each tick classifies the job from its output time and CPU use, then updates
 * counters and the attention latch, which bells and program notifications share. The final filter
 * for settings, focus and spacing is notifyAttention.
 */
#include "editor/terminal/AgentWatch.h"

#include "foundation/Localization.h"

namespace pictavo {

namespace {

QString agentWaitingText() {
    return LE(QStringLiteral("ターミナルの AI が入力を待っています"));
}

} // namespace

AgentState AgentWatch::processBusy() {
    const auto shell = probe_.shellPid ? probe_.shellPid() : std::nullopt;
    if (!shell || *shell < 1)
        return AgentState::noJob;
    const auto group = probe_.foregroundGroup();
    // A foreground group equal to the shell means that no job runs. Dropping the sample makes the
    // next job start with a fresh measurement.
    if (!group || *group < 1 || *group == *shell) {
        sample_.reset();
        return AgentState::noJob;
    }
    const double now = hooks_.now();
    if (now - hooks_.lastOutputAt() < recentOutputSeconds)
        return AgentState::busy;
    const auto cpu = probe_.cpuNanoseconds(*group);
    if (!cpu)
        return AgentState::busy;
    // A rate needs two readings, so a newly seen group counts as busy until a later one.
    if (!sample_ || sample_->pid != *group) {
        sample_ = Sample{*group, *cpu, now, true};
        return AgentState::busy;
    }
    const double dt = now - sample_->at;
    // Too short an interval repeats the last verdict and keeps the old sample, so the interval can
    // grow.
    if (dt < minimumSampleSeconds)
        return sample_->busy ? AgentState::busy : AgentState::idle;
    // A group whose leader changed may report less than before: that is no CPU use.
    const double used = *cpu >= sample_->cpu ? double(*cpu - sample_->cpu) / 1e9 : 0.0;
    // Over a 4 s interval, 0.2 s of CPU is a rate of 0.05 and busy, while 0.1 s is 0.025 and idle.
    const bool busy = used / dt > busyCpuRate;
    sample_ = Sample{*group, *cpu, now, busy};
    return busy ? AgentState::busy : AgentState::idle;
}

void AgentWatch::tick() {
    switch (processBusy()) {
    case AgentState::noJob:
        if (wasRunning_) {
            wasRunning_ = false;
            notifyAttention(LE(QStringLiteral("ターミナルの処理が終わりました")));
        }
        idleTicks_ = 0;
        idleNotified_ = false;
        busyTicks_ = 0;
        attentionLatched_ = false;
        break;
    case AgentState::busy:
        idleTicks_ = 0;
        idleNotified_ = false;
        wasRunning_ = true;
        // Three busy ticks in a row re-arm the latch; a shorter burst does not start a new waiting
        // period.
        if (++busyTicks_ >= 3)
            attentionLatched_ = false;
        break;
    case AgentState::idle:
        busyTicks_ = 0;
        if (++idleTicks_ >= 2 && !idleNotified_ && !attentionLatched_) {
            idleNotified_ = true;
            attentionLatched_ = true;
            notifyAttention(agentWaitingText());
        }
        break;
    }
}

void AgentWatch::bell() {
    if (attentionLatched_)
        return;
    attentionLatched_ = true;
    notifyAttention(std::nullopt);
}

void AgentWatch::terminalNotification(const QString &title, const QString &body) {
    // Unlike a bell, this is not held back by the latch, but it silences the bell and idle notices
    // that follow.
    attentionLatched_ = true;
    notifyAttention(title.isEmpty() ? body : title + QStringLiteral(" — ") + body);
}

void AgentWatch::notifyAttention(const std::optional<QString> &body) {
    if (hooks_.notificationsEnabled && !hooks_.notificationsEnabled())
        return;
    if (hooks_.terminalFocused && hooks_.terminalFocused())
        return;
    const double now = hooks_.now();
    if (now - lastNotification_ <= notificationGapSeconds)
        return;
    lastNotification_ = now;
    if (hooks_.post)
        hooks_.post(body ? *body : agentWaitingText());
}

} // namespace pictavo
