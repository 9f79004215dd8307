/*
 * Lets real child processes die of fatal signals, then follows the reports they leave behind. A
 * child writes into the fixture's folder, CrashCatcher::pending reads that folder back,
 * CrashReporter::sendPending empties it, and the test server's request log shows what was sent.
 * The parent has to wait for the child before it looks at the folder.
 */
#include "foundation/CrashReporter.h"
#include "ReportingTestSupport.h"
#include "platform/SystemInfo.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace pictavo {
namespace {

namespace fs = std::filesystem;

enum class CrashHow { nullWrite, abort, raiseFpe };

// Forks a child that installs the handlers and dies; returns the signal it died of (0 when it
// exited otherwise).
int crashChild(const fs::path &folder, CrashHow how) {
    // The handlers are installed in the child alone, so the test process keeps its own signal
    // handling and survives the crash.
    const pid_t pid = fork();
    if (pid == 0) {
        CrashCatcher::install(folder);
        switch (how) {
        case CrashHow::nullWrite: {
            // Volatile keeps the compiler from dropping the store, which has to happen for the
            // signal to be raised.
            volatile int *p = nullptr;
            *p = 42;
            break;
        }
        case CrashHow::abort:
            std::abort();
        case CrashHow::raiseFpe:
            raise(SIGFPE);
            break;
        }
        // Reached only if the signal did not kill the child. _exit skips the exit handlers and
        // stdio buffers copied from the test process, and the caller then gets 0.
        _exit(0);
    }
    int status = 0;
    // Blocks until the child is gone, so whatever it wrote is in the folder when this function
    // returns.
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

class CrashReporterTest : public test::ReportingTest {
protected:
    fs::path folder = freshFile("crashes");
    // Bodies in the order the server lists them. Each is held as text inside the request record
    // and so needs a parse of its own.
    std::vector<nlohmann::json> crashBodies() {
        std::vector<nlohmann::json> out;
        for (const auto &r : server.requests("/api/crash"))
            out.push_back(nlohmann::json::parse(r["body"].get<std::string>()));
        return out;
    }
};

TEST_F(CrashReporterTest, AFatalSignalLeavesAReportThatTheNextLaunchSendsOnce) {
    struct Case {
        CrashHow how;
        int signal;
    };
    for (const Case c : {Case{CrashHow::nullWrite, SIGSEGV}, Case{CrashHow::abort, SIGABRT},
                         Case{CrashHow::raiseFpe, SIGFPE}}) {
        SCOPED_TRACE(c.signal);
        // An empty folder for each signal lets the check below ask for exactly one report.
        fs::remove_all(folder);
        EXPECT_EQ(crashChild(folder, c.how), c.signal) << "the process must still die of it";
        const auto pending = CrashCatcher::pending(folder);
        ASSERT_EQ(pending.size(), 1u);
        EXPECT_EQ(pending[0].signal, c.signal);
        EXPECT_FALSE(pending[0].frames.empty());
        EXPECT_EQ(pending[0].arch, SystemInfo::architecture());

        // The server's log grows over the cases, so the test compares with the count before
        // sending: the second case goes from 1 to 2.
        const std::size_t before = server.requests("/api/crash").size();
        EXPECT_EQ(CrashReporter::sendPending(folder), 1);
        ASSERT_EQ(server.requests("/api/crash").size(), before + 1);
        EXPECT_TRUE(CrashCatcher::pending(folder).empty()) << "sent reports are removed";
        EXPECT_EQ(CrashReporter::sendPending(folder), 0) << "and not sent twice";

        const nlohmann::json body = crashBodies().back();
        // jq's keys come sorted, so this equality fails on an extra member as well as on a missing
        // one.
        EXPECT_TRUE(test::jqHolds(body.dump(),
                                  "keys == [\"app\",\"appVersion\",\"arch\",\"build\","
                                  "\"callStack\",\"installID\",\"osVersion\",\"signal\","
                                  "\"type\"]"));
        EXPECT_EQ(body["type"], "crash");
        EXPECT_EQ(body["app"], "pictavo");
        EXPECT_EQ(body["signal"], c.signal);
        EXPECT_EQ(body["installID"], CrashConfig::installID());
        // callStack is a string that itself holds a JSON array, hence the second parse.
        const auto stack = nlohmann::json::parse(body["callStack"].get<std::string>());
        ASSERT_TRUE(stack.is_array());
        EXPECT_FALSE(stack.empty());
        EXPECT_EQ(server.requests("/api/crash").back()["headers"]["Content-Type"],
                  "application/json");
    }
}

TEST_F(CrashReporterTest, ReportsGoOutInTheOrderTheCrashesHappened) {
    ASSERT_EQ(crashChild(folder, CrashHow::nullWrite), SIGSEGV);
    // The first child has been waited for by now, so the order is certain, and the differing
    // signals make it visible in the bodies.
    ASSERT_EQ(crashChild(folder, CrashHow::abort), SIGABRT);
    EXPECT_EQ(CrashReporter::sendPending(folder), 2);
    const auto bodies = crashBodies();
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[0]["signal"], SIGSEGV);
    EXPECT_EQ(bodies[1]["signal"], SIGABRT);
}

TEST_F(CrashReporterTest, ReportingOffDropsPendingReportsUnsent) {
    ASSERT_EQ(crashChild(folder, CrashHow::nullWrite), SIGSEGV);
    // Turned off after the crash, so a report is already on disk when sendPending has to drop it.
    Defaults::standard().setBool(CrashReporter::enabledKey, false);
    EXPECT_EQ(CrashReporter::sendPending(folder), 0);
    EXPECT_TRUE(CrashCatcher::pending(folder).empty());
    // Gives a request that was sent late time to arrive before the log is checked.
    test::spinEvents(0.2);
    EXPECT_TRUE(server.requests("/api/crash").empty());

    // Turned on again, the next crash is sent.
    Defaults::standard().setBool(CrashReporter::enabledKey, true);
    ASSERT_EQ(crashChild(folder, CrashHow::abort), SIGABRT);
    EXPECT_EQ(CrashReporter::sendPending(folder), 1);
    EXPECT_EQ(server.requests("/api/crash").size(), 1u);
}

TEST_F(CrashReporterTest, UnreadableAndHalfWrittenFilesAreRemovedUnsent) {
    fs::create_directories(folder);
    struct Case {
        const char *name;
        const char *text;
    };
    // In turn: no header, a signal that is not a number, no signal line, and a .partial file whose
    // header and signal are readable but which lacks the closing dashes.
    const Case cases[] = {
        {"crash-00000000000000000001-1.report", "not a report"},
        {"crash-00000000000000000002-1.report", "pictavo-crash 1\nsignal eleven\n--\n"},
        {"crash-00000000000000000003-1.report", "pictavo-crash 1\nos x\n--\n"}, // no signal
        {"crash-00000000000000000004-1.partial", "pictavo-crash 1\nsignal 11\n"},
    };
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // sendPending reads it.
    for (const Case &c : cases)
        std::ofstream(folder / c.name) << c.text;
    // Its name has neither the prefix nor an ending of a report, so the clean-up must pass over
    // it.
    std::ofstream(folder / "notes.txt") << "left alone";
    EXPECT_EQ(CrashReporter::sendPending(folder), 0);
    for (const Case &c : cases)
        EXPECT_FALSE(fs::exists(folder / c.name)) << c.name;
    EXPECT_TRUE(fs::exists(folder / "notes.txt"));
}

} // namespace
} // namespace pictavo
