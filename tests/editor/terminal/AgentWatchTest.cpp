#include "editor/terminal/AgentWatch.h"

#include "foundation/Localization.h"

#include <gtest/gtest.h>

#include <limits>

namespace pictavo {
namespace {

// A foreground job on a fake clock: its group, its CPU time and its last output.
struct FakeJob {
    double now = 1000;
    std::optional<int> shell = 100;
    std::optional<int> group = 100; // the shell's own: at the prompt
    std::optional<std::uint64_t> cpu = 0;
    double lastOutput = -std::numeric_limits<double>::infinity();
    bool enabled = true;
    bool focused = false;
    std::vector<QString> posted;

    AgentWatch make() {
        AgentWatch::Probe probe;
        probe.shellPid = [this] { return shell; };
        probe.foregroundGroup = [this] { return group; };
        probe.cpuNanoseconds = [this](int) { return cpu; };
        AgentWatch::Hooks hooks;
        hooks.now = [this] { return now; };
        hooks.lastOutputAt = [this] { return lastOutput; };
        hooks.notificationsEnabled = [this] { return enabled; };
        hooks.terminalFocused = [this] { return focused; };
        hooks.post = [this](const QString &body) { posted.push_back(body); };
        return AgentWatch(probe, hooks);
    }
    // Advances the clock by a tick, with the job using `cpuRate` CPU seconds per second.
    void advance(double cpuRate = 0, double seconds = AgentWatch::tickSeconds) {
        now += seconds;
        if (cpu)
            *cpu += std::uint64_t(cpuRate * seconds * 1e9);
    }
};

QString waitingText() {
    return LE(QStringLiteral("ターミナルの AI が入力を待っています"));
}
QString finishedText() {
    return LE(QStringLiteral("ターミナルの処理が終わりました"));
}

TEST(AgentWatch, ClassifiesTheForegroundJob) {
    FakeJob job;
    AgentWatch watch = job.make();
    EXPECT_EQ(watch.processBusy(), AgentState::noJob); // the shell at its prompt
    job.shell.reset();
    EXPECT_EQ(watch.processBusy(), AgentState::noJob);
    job.shell = 100;
    job.group = 200;
    EXPECT_EQ(watch.processBusy(), AgentState::busy); // seen for the first time
    job.advance(0.0, 0.5);
    EXPECT_EQ(watch.processBusy(), AgentState::busy); // under a second: the stored verdict
    job.advance(0.0, 2.0);
    EXPECT_EQ(watch.processBusy(), AgentState::idle);
    job.advance(0.02, 2.0);
    EXPECT_EQ(watch.processBusy(), AgentState::idle); // below 0.03 CPU-s/s
    job.advance(0.05, 2.0);
    EXPECT_EQ(watch.processBusy(), AgentState::busy);
    job.advance(0, 2.0);
    job.lastOutput = job.now - 4.9;
    EXPECT_EQ(watch.processBusy(), AgentState::busy); // printed within 5 s
    job.lastOutput = job.now - 5.0;
    EXPECT_EQ(watch.processBusy(), AgentState::idle);
    job.cpu.reset();
    job.advance(0, 2.0);
    EXPECT_EQ(watch.processBusy(), AgentState::busy); // unreadable usage counts as busy
}

TEST(AgentWatch, AQuietJobNotifiesOnceOnItsSecondIdleTickAndAKeyRearms) {
    FakeJob job;
    AgentWatch watch = job.make();
    job.group = 200;
    job.lastOutput = job.now;
    watch.tick(); // printing: busy
    job.advance(1.0);
    job.lastOutput = job.now;
    watch.tick();
    EXPECT_TRUE(job.posted.empty());
    // It stops printing and waits, using almost no CPU.
    job.advance(0.001);
    watch.tick(); // output 4 s ago: still busy
    job.advance(0.001);
    watch.tick(); // quiet for 8 s: its first CPU sample, busy until measured
    EXPECT_EQ(watch.idleTicks(), 0);
    job.advance(0.001);
    watch.tick(); // first idle tick
    EXPECT_EQ(watch.idleTicks(), 1);
    EXPECT_TRUE(job.posted.empty());
    job.advance(0.001);
    watch.tick();
    EXPECT_EQ(job.posted, (std::vector<QString>{waitingText()}));
    for (int i = 0; i < 3; ++i) {
        job.advance(0.001);
        watch.tick();
    }
    EXPECT_EQ(job.posted.size(), 1u);
    EXPECT_TRUE(watch.attentionLatched());
    // The user answers; the agent works and falls quiet again.
    watch.keyPressed();
    EXPECT_FALSE(watch.attentionLatched());
    job.advance(1.0);
    watch.tick();
    for (int i = 0; i < 2; ++i) {
        job.advance(0.001);
        watch.tick();
    }
    EXPECT_EQ(job.posted.size(), 2u);
    // It waits on (no more notifications), then ends: the task has finished.
    for (int i = 0; i < 3; ++i) {
        job.advance(0.001);
        watch.tick();
    }
    EXPECT_EQ(job.posted.size(), 2u);
    job.group = 100;
    job.advance();
    watch.tick();
    EXPECT_EQ(job.posted.back(), finishedText());
    EXPECT_FALSE(watch.attentionLatched());
}

TEST(AgentWatch, BellsAndProgramNotificationsShareTheLatchAndTheTenSecondGap) {
    FakeJob job;
    AgentWatch watch = job.make();
    watch.bell();
    job.now += 3;
    watch.bell(); // latched: nothing
    EXPECT_EQ(job.posted, (std::vector<QString>{waitingText()}));
    watch.keyPressed();
    job.now += 3;
    watch.bell(); // unlatched, but within 10 s of the last
    EXPECT_EQ(job.posted.size(), 1u);
    job.now += 10.5;
    watch.terminalNotification("Build", "done");
    job.now += 11;
    watch.terminalNotification("", "only the body");
    EXPECT_EQ(job.posted, (std::vector<QString>{waitingText(), QStringLiteral("Build — done"),
                                                QStringLiteral("only the body")}));
}

TEST(AgentWatch, NothingWhileFocusedOrSwitchedOff) {
    FakeJob job;
    AgentWatch watch = job.make();
    job.focused = true;
    watch.notifyAttention(QStringLiteral("x"));
    job.focused = false;
    job.now += 1;
    watch.notifyAttention(QStringLiteral("y")); // the focused attempt started no gap
    EXPECT_EQ(job.posted, (std::vector<QString>{QStringLiteral("y")}));
    job.enabled = false;
    job.now += 20;
    watch.bell();
    EXPECT_EQ(job.posted.size(), 1u);
    EXPECT_TRUE(watch.attentionLatched()); // the latch still moves
}

TEST(AgentWatch, ABellLatchIsReArmedOnlyByThreeBusyTicks) {
    FakeJob job;
    AgentWatch watch = job.make();
    job.group = 200;
    watch.bell();
    for (int i = 0; i < 2; ++i) {
        job.advance(1.0);
        watch.tick();
    }
    EXPECT_TRUE(watch.attentionLatched());
    job.advance(1.0);
    watch.tick();
    EXPECT_FALSE(watch.attentionLatched());
}

} // namespace
} // namespace pictavo
