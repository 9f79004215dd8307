/*
 * Exercises tester mode end to end: switching it, or starting a session while it is on, posts the
 * app log to the stub server. The base fixture gives each test a fresh server and cleared tester
 * keys; a test then drives a TesterMode object, waits for the request and reads the JSON body
 * back. The upload cut, the time format and the journal fallback are checked as direct calls, with
 * no server traffic. The last test runs the usage, crash and tester senders side by side and
 * compares the install ID in their bodies.
 */
#include "foundation/TesterMode.h"
#include "EventuallyTrue.h"
#include "ReportingTestSupport.h"
#include "foundation/CrashReporter.h"
#include "foundation/ImproveReporter.h"
#include "platform/JournalExport.h"
#include "platform/Utf8.h"

#include <csignal>
#include <set>

#include <sys/wait.h>

namespace pictavo {
namespace {

class TesterModeTest : public test::ReportingTest {
protected:
    // The default period of 3600 s keeps the timer out of a test, so an upload seen there comes
    // from toggle or start. The callback returns a fixed text, which lets a test match the system
    // log section exactly.
    TesterMode::Options options(double period = 3600) {
        return {period, [](double) { return std::string("(oslog export failed: test)"); }};
    }
    std::vector<nlohmann::json> uploads() {
        std::vector<nlohmann::json> out;
        for (const auto &r : server.requests("/api/testlog"))
            out.push_back(nlohmann::json::parse(r["body"].get<std::string>()));
        return out;
    }
};

TEST_F(TesterModeTest, SwitchingOnUploadsSevenStringsAndOffSendsOneLastUpload) {
    TesterMode mode(options(0.4));
    std::vector<bool> seen;
    mode.observe([&](bool on) { seen.push_back(on); });
    mode.toggle();
    EXPECT_TRUE(mode.enabled());
    EXPECT_EQ(Defaults::standard().boolValue(TesterMode::enabledKey), true);
    ASSERT_TRUE(server.waitFor("/api/testlog", 1));
    const auto on = uploads()[0];
    EXPECT_TRUE(test::jqHolds(on.dump(), "(keys | length) == 7 and "
                                         "([.[] | type] | unique) == [\"string\"]"));
    EXPECT_EQ(on["type"], "testlog");
    EXPECT_EQ(on["app"], "pictavo");
    const std::string onLog = on["log"];
    // Searching backwards from position 0 can match only at the start, so this is a prefix check.
    EXPECT_EQ(onLog.rfind("== app log (DebugLog) ==\n", 0), 0u);
    EXPECT_NE(onLog.find("tester: mode ON\n\n\n== unified log (own process, since "),
              std::string::npos);
    EXPECT_NE(onLog.find(") ==\n(oslog export failed: test)"), std::string::npos);

    ASSERT_TRUE(server.waitFor("/api/testlog", 2, 3)) << "the timer uploads while on";
    mode.toggle();
    EXPECT_FALSE(mode.enabled());
    // Uploads run in the background, so the last one may land before a timer upload that was
    // already on its way: look for it by its text rather than by its place.
    std::string offLog;
    ASSERT_TRUE(test::eventuallyTrue(
        [&] {
            for (const auto &u : uploads()) {
                const std::string log = u["log"];
                if (log.find("tester: mode OFF") != std::string::npos)
                    offLog = log;
            }
            return !offLog.empty();
        },
        10000));
    EXPECT_NE(offLog.find("tester: mode OFF\n\n\n== unified log"), std::string::npos);
    // Uploads already under way get half a second to land before the count is taken. The next
    // second spans two timer periods of 0.4 s, so a timer still running would raise the count.
    test::spinEvents(0.5);
    const std::size_t atOff = server.requests("/api/testlog").size();
    test::spinEvents(1.0);
    EXPECT_EQ(server.requests("/api/testlog").size(), atOff) << "nothing after switching off";
    // One call per toggle, and none at the moment observe registers the callback.
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST_F(TesterModeTest, StartDoesNothingWhileOffAndUploadsWhileOn) {
    {
        TesterMode off(options());
        off.start();
        test::spinEvents(0.3);
        EXPECT_TRUE(server.requests("/api/testlog").empty());
    }
    // The stored key alone puts the next object in the on state; toggle is not called, so the
    // upload must come from start.
    Defaults::standard().setBool(TesterMode::enabledKey, true);
    TesterMode on(options());
    on.start();
    ASSERT_TRUE(server.waitFor("/api/testlog", 1));
    EXPECT_NE(uploads()[0]["log"].get<std::string>().find("tester: session start (v"),
              std::string::npos);
}

TEST_F(TesterModeTest, TheUploadIsCutToItsLast700000BytesOnACharacterBoundary) {
    struct Case {
        const char *name;
        std::string text;
    };
    std::string mixed;
    // 150,000 pairs of 6 + 2 bytes make 1,200,000 bytes, well over the limit.
    for (int i = 0; i < 300000; ++i)
        mixed += i % 2 ? "ab" : "日本"; // 2 and 6 bytes
    const Case cases[] = {
        {"ascii", std::string(800000, 'a') + "END"},
        {"japanese", mixed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string cut = TesterMode::cutToUploadLimit(c.text);
        EXPECT_LE(cut.size(), TesterMode::uploadLimitBytes);
        // A UTF-8 character has at most 4 bytes, so moving the cut to a boundary costs at most 3.
        EXPECT_GE(cut.size(), TesterMode::uploadLimitBytes - 3);
        EXPECT_TRUE(isValidUtf8(cut));
        EXPECT_EQ(c.text.compare(c.text.size() - cut.size(), cut.size(), cut), 0)
            << "the end of the text is kept";
    }
    EXPECT_EQ(TesterMode::cutToUploadLimit(std::string(800000, 'a')).size(), 700000u);
    EXPECT_EQ(TesterMode::cutToUploadLimit("short"), "short");
}

TEST_F(TesterModeTest, TheSinceTimeReadsAsDateTimeAndOffset) {
    // The time is 32,707 s after midnight UTC, or 9 h 5 min 7 s, so hour, minute and second each
    // show their leading zero.
    EXPECT_EQ(TesterMode::sinceDescription(1738314307), "2025-01-31 09:05:07 +0000");
}

TEST_F(TesterModeTest, WithoutAJournalTheSystemLogSectionSaysWhy) {
    if (std::filesystem::exists("/run/systemd/journal"))
        GTEST_SKIP() << "a journal is running here";
    const std::string text = JournalExport::ownProcessSince(0);
    EXPECT_EQ(text.rfind("(oslog export failed: ", 0), 0u) << text;
    EXPECT_EQ(text.back(), ')');
}

TEST_F(TesterModeTest, UsageCrashAndTesterBodiesCarryOneInstallID) {
    // With no stored ID, one has to be created during the test and then shared by all three
    // senders.
    Defaults::standard().remove(CrashConfig::installIDKey);
    ImproveReporter usage({freshFile("improve-queue.jsonl"), 3600, 3600});
    usage.record("app.env");
    usage.flushNow(false);
    ASSERT_TRUE(server.waitFor("/api/improve", 1));

    const auto crashes = freshFile("crashes");
    // The child crashes on purpose so that a report is left in the folder; _exit keeps it from
    // running on into the parent's test code.
    if (fork() == 0) {
        CrashCatcher::install(crashes);
        raise(SIGSEGV);
        _exit(0);
    }
    int status = 0;
    // The child must have ended before the folder is read, or its report might not be there yet.
    wait(&status);
    ASSERT_EQ(CrashReporter::sendPending(crashes), 1);

    TesterMode tester(options());
    tester.toggle();
    ASSERT_TRUE(server.waitFor("/api/testlog", 1));

    std::set<std::string> ids;
    for (const char *path : {"/api/improve", "/api/crash", "/api/testlog"})
        for (const auto &r : server.requests(path))
            ids.insert(nlohmann::json::parse(r["body"].get<std::string>())["installID"]
                           .get<std::string>());
    // The set drops duplicates, so a size of one means that the collected bodies agree.
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(*ids.begin(), Defaults::standard().string(CrashConfig::installIDKey));
    // 36 characters is the length of a hyphenated UUID: 32 hex digits and 4 hyphens. The next
    // check requires upper case.
    EXPECT_EQ(ids.begin()->size(), 36u);
    EXPECT_EQ(QString::fromStdString(*ids.begin()).toUpper().toStdString(), *ids.begin());
    usage.drain();
}

} // namespace
} // namespace pictavo
