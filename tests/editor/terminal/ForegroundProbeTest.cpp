/*
 * Checks the process probe first on literal text, then on live children. The parsers get strings
 * in the layout of Linux's /proc stat and cmdline files, broken ones included. The last test
 * starts four processes: two that should be recognised by name or argument, one that burns
 * processor time and one that sleeps. Its order matters: the sleeper is measured once it is
 * asleep, the spinner then runs on, and the sleeper is measured again.
 */
#include "editor/terminal/ForegroundProbe.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <thread>

namespace pictavo {
namespace {

TEST(ForegroundProbe, ReadsCpuTimeAfterTheNameWhateverItHolds) {
    // The name itself holds ") ", so fields can be counted only from the last parenthesis. User
    // and system time are 250 and 130 ticks: 380 ticks at 100 a second are 3.8 s.
    const std::string stat =
        "4242 (a) b (c) S 1 4242 4242 34816 4242 4194304 100 0 0 0 250 130 0 0 20 0 1 0 1 2 3";
    EXPECT_EQ(ForegroundProbe::cpuNanosecondsFromStat(stat, 100), 3'800'000'000ULL);
    EXPECT_EQ(ForegroundProbe::cpuNanosecondsFromStat(stat, 1000), 380'000'000ULL);
    EXPECT_FALSE(ForegroundProbe::cpuNanosecondsFromStat("4242 (a) S 1 2", 100));
    EXPECT_FALSE(ForegroundProbe::cpuNanosecondsFromStat("no name here", 100));
    // The bad number sits where the user time belongs; it must not be read as 12.
    EXPECT_FALSE(
        ForegroundProbe::cpuNanosecondsFromStat("1 (x) S 1 1 1 1 1 1 1 1 1 1 12x 1 0", 100));
}

TEST(ForegroundProbe, ArgumentBasenames) {
    using V = std::vector<std::string>;
    // The explicit length keeps the inner NULs, at which a plain C string would end. Directories
    // and capitals go, and the fourth argument is left out.
    EXPECT_EQ(ForegroundProbe::argvBasenamesFromCmdline(
                  std::string("node\0/usr/local/bin/Claude\0--x\0more\0", 36)),
              (V{"node", "claude", "--x"}));
    // Ten characters stop short of a closing NUL, so the last argument counts as cut off and is
    // dropped.
    EXPECT_EQ(ForegroundProbe::argvBasenamesFromCmdline(std::string("sh\0cut-off", 10)), V{"sh"});
    EXPECT_EQ(ForegroundProbe::argvBasenamesFromCmdline(""), V{});
}

TEST(ForegroundProbe, RealProcessesByNameArgumentsAndCpu) {
    QTemporaryDir dir;
    const QString tool = dir.filePath("claude");
    ASSERT_TRUE(QFile::copy("/bin/sleep", tool));
    QProcess named;
    named.start(tool, {"30"});
    ASSERT_TRUE(named.waitForStarted());
    // In a subfolder because the copied program already has this name. The process is a shell
    // here, and only its argument names the script.
    const QString script = dir.filePath("sub/claude");
    QDir(dir.path()).mkdir("sub");
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A shell may replace itself with its last command; with one more after the sleep it stays,
    // and so does the script's path among its arguments.
    file.write("sleep 30\ntrue\n");
    file.close();
    QProcess interpreted;
    interpreted.start("/bin/sh", {script});
    ASSERT_TRUE(interpreted.waitForStarted());
    QProcess spin;
    // Only shell built-ins, so the time is spent in this process and not in children.
    spin.start("/bin/sh", {"-c", "while :; do :; done"});
    ASSERT_TRUE(spin.waitForStarted());
    QProcess quiet;
    quiet.start("/bin/sleep", {"30"});
    ASSERT_TRUE(quiet.waitForStarted());
    std::this_thread::sleep_for(std::chrono::milliseconds(600));

    EXPECT_TRUE(ForegroundProbe::isClaude(int(named.processId())));
    EXPECT_TRUE(ForegroundProbe::isClaude(int(interpreted.processId())));
    EXPECT_FALSE(ForegroundProbe::isClaude(int(quiet.processId())));
    EXPECT_EQ(ForegroundProbe::processName(int(quiet.processId())), "sleep");
    // The spinning loop reaches 200 ms of processor time, however loaded the machine is.
    const auto spinCpu = [&] {
        // A failed reading counts as 0, so the wait below runs to its limit and the check after it
        // fails.
        return ForegroundProbe::cpuNanoseconds(int(spin.processId())).value_or(0);
    };
    // A sleeping process gains no processor time while the spinning one gains 200 ms: a reading
    // of its age, or of anyone's time but its own, would move.
    // Once it has gone to sleep (its state in /proc, after the loading of the program).
    const auto asleep = [&] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(quiet.processId()));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        return close > 0 && line.mid(close + 1).trimmed().startsWith('S');
    };
    for (int waited = 0; waited < 15'000 && !asleep(); waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(asleep());
    const std::optional<std::uint64_t> quietBefore =
        ForegroundProbe::cpuNanoseconds(int(quiet.processId()));
    ASSERT_TRUE(quietBefore);
    for (int waited = 0; waited < 15'000 && spinCpu() <= 200'000'000ULL; waited += 100)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_GT(spinCpu(), 200'000'000ULL);
    // Some clock ticks pass between the two readings, whatever the probe reads the spin's by.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Compares optionals, so a reading that fails the second time is a mismatch too.
    EXPECT_EQ(ForegroundProbe::cpuNanoseconds(int(quiet.processId())), quietBefore);
    EXPECT_LT(*quietBefore, spinCpu());
    EXPECT_FALSE(ForegroundProbe::foregroundGroup(-1));
    for (QProcess *p : {&named, &interpreted, &spin, &quiet}) {
        p->kill();
        p->waitForFinished();
    }
    // After waitForFinished() processId() is 0, for which the probe must give no value, not a time
    // of zero.
    EXPECT_FALSE(ForegroundProbe::cpuNanoseconds(int(quiet.processId())));
}

} // namespace
} // namespace pictavo
