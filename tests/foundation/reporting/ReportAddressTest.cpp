#include "ReportingTestSupport.h"
#include "foundation/CrashReporter.h"
#include "foundation/ImproveReporter.h"
#include "foundation/Settings.h"
#include "foundation/SettingsKeys.h"
#include "foundation/TesterMode.h"

#include <QThread>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace pictavo {
namespace {

using test::fileLines;
using test::secondsNow;
namespace fs = std::filesystem;

class ReportAddressTest : public test::ReportingTest {
protected:
    // No test override: the endpoints come from the setting alone.
    void SetUp() override {
        test::ReportingTest::SetUp();
        ReportEndpoints::overrideBase("");
    }

    // Leaves one pending crash report in `folder`.
    static void crashOnce(const fs::path &folder) {
        if (fork() == 0) {
            CrashCatcher::install(folder);
            raise(SIGSEGV);
            _exit(0);
        }
        int status = 0;
        wait(&status);
    }

    static void settle(ImproveReporter &r) {
        r.drain();
        for (int i = 0; i < 1000 && r.uploading(); ++i)
            QThread::msleep(10);
        r.drain();
    }
};

// A fresh install has both switches off and no address: nothing would be sent even if a
// report were queued.
TEST(ReportConsent, OffAndAddresslessUntilTheUserSetsThem) {
    for (const char *key : {"improveDataSharing", "crashReportingEnabled", "reportServerAddress"})
        Defaults::standard().remove(key);
    EXPECT_FALSE(ImproveReporter::enabled());
    EXPECT_FALSE(CrashReporter::enabled());
    EXPECT_FALSE(Settings::shared().bool_(SettingsKeys::improveDataSharing));
    EXPECT_FALSE(Settings::shared().bool_(SettingsKeys::crashReportingEnabled));
    EXPECT_EQ(ReportEndpoints::base(), "");
    for (const std::string &endpoint :
         {ReportEndpoints::crash(), ReportEndpoints::improve(), ReportEndpoints::testlog()})
        EXPECT_EQ(endpoint, "");
}

// With both switches on, the address setting alone decides whether anything leaves: a usable
// http address sends to it; an empty, absent or unusable one sends nothing and keeps the queued
// events and the crash reports on disk.
TEST_F(ReportAddressTest, OnlyAUsableAddressSettingSendsReports) {
    const std::string stub = server.base();
    struct Case {
        std::optional<std::string> setting;
        bool sends;
    };
    const Case cases[] = {
        {stub, true},
        {"  " + stub + "//  ", true},
        {std::nullopt, false},
        {"", false},
        {"   ", false},
        {"ftp" + stub.substr(4), false},
        {stub + "?to=elsewhere", false},
        {"127.0.0.1", false},
    };
    std::size_t improveSeen = 0, crashSeen = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setting.value_or("(absent)"));
        if (c.setting)
            Defaults::standard().setString(SettingsKeys::reportServerAddress, *c.setting);
        else
            Defaults::standard().remove(SettingsKeys::reportServerAddress);

        ImproveReporter usage({freshFile("improve-queue.jsonl"), 3600, 3600});
        {
            std::ofstream out(usage.file());
            out << nlohmann::json{{"t", secondsNow()}, {"n", "e"}, {"p", {}}}.dump() << "\n";
        }
        usage.flushNow(false);
        const fs::path crashes = freshFile("crashes");
        crashOnce(crashes);
        ASSERT_EQ(CrashCatcher::pending(crashes).size(), 1u);
        const int sent = CrashReporter::sendPending(crashes);

        if (c.sends) {
            ASSERT_TRUE(server.waitFor("/api/improve", improveSeen + 1));
            settle(usage);
            EXPECT_FALSE(fs::exists(usage.file()));
            EXPECT_EQ(sent, 1);
            EXPECT_TRUE(CrashCatcher::pending(crashes).empty());
            ++improveSeen;
            ++crashSeen;
        } else {
            settle(usage);
            test::spinEvents(0.2);
            EXPECT_EQ(fileLines(usage.file()).size(), 1u) << "the event stays queued";
            EXPECT_EQ(sent, 0);
            EXPECT_EQ(CrashCatcher::pending(crashes).size(), 1u) << "the report stays on disk";
        }
        EXPECT_EQ(server.requests("/api/improve").size(), improveSeen);
        EXPECT_EQ(server.requests("/api/crash").size(), crashSeen);
    }
}

// The tester log follows the same setting: once the user cleared the address, a session start
// while tester mode is on sends nothing.
TEST_F(ReportAddressTest, TesterLogsGoOnlyWhileAnAddressIsSet) {
    Defaults::standard().setString(SettingsKeys::reportServerAddress, server.base());
    {
        TesterMode tester({3600, [](double) { return std::string(); }});
        tester.toggle();
        ASSERT_TRUE(server.waitFor("/api/testlog", 1));
    }
    Defaults::standard().remove(SettingsKeys::reportServerAddress);
    {
        TesterMode tester({3600, [](double) { return std::string(); }});
        ASSERT_TRUE(tester.enabled());
        tester.start();
        test::spinEvents(0.8);
    }
    EXPECT_EQ(server.requests("/api/testlog").size(), 1u);
    Defaults::standard().remove(TesterMode::enabledKey);
}

} // namespace
} // namespace pictavo
