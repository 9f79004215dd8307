/*
 * Exercises a queue of events, kept in a file with one JSON object per line, and its upload in
 * batches. Tests fill the file directly or through record(), choose the server's answer with
 * route(), and mostly start an upload with flushNow(false). They wait for the request to reach the
 * server and then call settle(), since only after that do the file and the upload state hold
 * still. The enabled setting and the endpoint base live outside the reporter, so a loop case that
 * changes one puts it back for the next.
 */
#include "foundation/ImproveReporter.h"
#include "ReportingTestSupport.h"
#include "platform/SystemInfo.h"

#include <QDateTime>
#include <QThread>
#include <cmath>
#include <limits>

namespace pictavo {
namespace {

using test::fileLines;
using test::jqHolds;
using test::secondsNow;
namespace fs = std::filesystem;

class ImproveReporterTest : public test::ReportingTest {
protected:
    // A reporter whose timer never fires within a test.
    std::unique_ptr<ImproveReporter> makeReporter() {
        return std::make_unique<ImproveReporter>(
            ImproveReporter::Options{freshFile("improve-queue.jsonl"), 3600, 3600});
    }

    // Appends events numbered from 0, so tag "old" with count 250 gives old0 to old249, and a
    // second call adds after the first. The stream closes on return, which puts the lines on disk
    // before a flush can read them.
    static void writeEvents(const fs::path &file, int count, double t, const std::string &tag) {
        std::ofstream out(file, std::ios::app);
        for (int i = 0; i < count; ++i)
            out << nlohmann::json{{"t", t}, {"n", tag + std::to_string(i)}, {"p", {}}}.dump()
                << "\n";
    }

    // Waits for the reporter's upload to be answered and handled.
    static void settle(ImproveReporter &r) {
        // Work already queued may itself start an upload, so it is drained before uploading() is
        // polled. The poll gives up after 1000 sleeps of 10 ms, about ten seconds. The last drain
        // lets the handling of the answer finish its changes to the file.
        r.drain();
        for (int i = 0; i < 1000 && r.uploading(); ++i)
            QThread::msleep(10);
        r.drain();
    }

    void route(nlohmann::json r) { server.configure({{"routes", {{"/api/improve", r}}}}); }
    std::size_t uploads() { return server.requests("/api/improve").size(); }
    // Needs at least one recorded request, because back() on an empty array is undefined; callers
    // wait for the upload first.
    nlohmann::json lastBody() {
        return nlohmann::json::parse(
            server.requests("/api/improve").back()["body"].get<std::string>());
    }
};

TEST_F(ImproveReporterTest, ABatchTakesTheFirst200AndKeepsTheRestWithWhatCameMeanwhile) {
    auto r = makeReporter();
    writeEvents(r->file(), 250, secondsNow(), "old");
    // The stalled answer holds the upload open long enough for the two records below to arrive
    // while it is in flight.
    route({{"status", 200}, {"stall", 0.8}});
    r->flushNow(false);
    // Once the request is at the server its batch is fixed, so the late events cannot be part of
    // it.
    ASSERT_TRUE(server.waitFor("/api/improve", 1));
    r->record("late.one");
    r->record("late.two");
    settle(*r);

    const auto body = lastBody();
    ASSERT_EQ(body["events"].size(), 200u);
    EXPECT_EQ(body["events"][0]["n"], "old0");
    EXPECT_EQ(body["events"][199]["n"], "old199");
    const auto left = fileLines(r->file());
    // 250 - 200 = 50 old lines plus the 2 late ones, with the old ones still in front.
    ASSERT_EQ(left.size(), 52u);
    EXPECT_EQ(nlohmann::json::parse(left[0])["n"], "old200");
    EXPECT_EQ(nlohmann::json::parse(left[49])["n"], "old249");
    EXPECT_EQ(nlohmann::json::parse(left[50])["n"], "late.one");
    EXPECT_EQ(nlohmann::json::parse(left[51])["n"], "late.two");
}

TEST_F(ImproveReporterTest, TheAnswerDecidesWhetherTheBatchGoes) {
    struct Case {
        long status; // 0: nothing listens, so no HTTP answer at all
        std::size_t linesLeft;
    };
    // Any answer below 500 here uses the batch up, even a refusal such as 404. A server error or
    // no answer keeps all five lines for another try.
    const Case cases[] = {{200, 0}, {404, 0}, {499, 0}, {500, 5}, {503, 5}, {0, 5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        auto r = makeReporter();
        writeEvents(r->file(), 5, secondsNow(), "e");
        // The request log is shared by all the cases, so each waits for one more than it found.
        const std::size_t before = uploads();
        if (c.status)
            route({{"status", c.status}});
        else
            ReportEndpoints::overrideBase("http://127.0.0.1:1");
        r->flushNow(false);
        if (c.status) {
            ASSERT_TRUE(server.waitFor("/api/improve", before + 1));
        }
        settle(*r);
        EXPECT_EQ(fileLines(r->file()).size(), c.linesLeft);
        // A queue with nothing left is deleted, not kept as an empty file.
        EXPECT_EQ(fs::exists(r->file()), c.linesLeft > 0);
        ReportEndpoints::overrideBase(server.base());
    }
}

TEST_F(ImproveReporterTest, EventsOlderThanSevenDaysAreNotSentAndGoAfterASuccess) {
    auto r = makeReporter();
    // In seconds, like the events' own times: 691200, a day past the limit of 604800.
    const double eightDays = 8 * 86400;
    writeEvents(r->file(), 2, secondsNow() - eightDays, "stale");
    writeEvents(r->file(), 3, secondsNow(), "fresh");
    { std::ofstream(r->file(), std::ios::app) << "not json\n{\"n\":\"no time\"}\n"; }
    route({{"status", 200}});
    r->flushNow(false);
    ASSERT_TRUE(server.waitFor("/api/improve", 1));
    settle(*r);
    const auto body = lastBody();
    // Seven lines were queued: 2 stale, 3 fresh, 1 that is not JSON and 1 without a time. Only the
    // fresh ones are sent, and the success then takes the whole file.
    ASSERT_EQ(body["events"].size(), 3u);
    for (const auto &e : body["events"])
        EXPECT_EQ(e["n"].get<std::string>().rfind("fresh", 0), 0u);
    EXPECT_FALSE(fs::exists(r->file()));

    // Only stale events: the file goes without any request.
    auto r2 = makeReporter();
    writeEvents(r2->file(), 4, secondsNow() - eightDays, "stale");
    r2->flushNow(false);
    r2->drain();
    EXPECT_FALSE(fs::exists(r2->file()));
    // Leaves time for an unwanted request to show up; the one counted below is from the first half
    // of the test.
    test::spinEvents(0.3);
    EXPECT_EQ(uploads(), 1u);
}

TEST_F(ImproveReporterTest, The200thEventStartsAnUploadAtOnce) {
    auto r = makeReporter();
    route({{"status", 200}});
    // One short of the threshold. The fixture's timer is an hour away, so an upload in this test
    // can come only from the count.
    for (int i = 0; i < 199; ++i)
        r->record("e", {{"i", i}});
    r->drain();
    test::spinEvents(0.3);
    EXPECT_EQ(uploads(), 0u);
    r->record("e", {{"i", 199}});
    ASSERT_TRUE(server.waitFor("/api/improve", 1, 5));
    EXPECT_EQ(lastBody()["events"].size(), 200u);
    // The last event sits at index 199 with its own property, so order and values survive the trip
    // through the file.
    EXPECT_EQ(lastBody()["events"][199]["p"]["i"], 199);
}

TEST_F(ImproveReporterTest, AfterAFailedUploadNewEventsWaitForTheTimer) {
    auto r = makeReporter();
    // The first request is answered with 503 and the later ones with 200.
    route({{"statuses", {503}}, {"status", 200}});
    for (int i = 0; i < 200; ++i)
        r->record("e");
    ASSERT_TRUE(server.waitFor("/api/improve", 1));
    settle(*r);
    // The queue is already at 200, so each of these leaves it over the threshold and would start
    // an upload if the failure did not hold that back.
    for (int i = 0; i < 20; ++i)
        r->record("more");
    r->drain();
    test::spinEvents(0.5);
    EXPECT_EQ(uploads(), 1u) << "each event after a failure must not start another request";
    // The 200 events of the failed batch are still there, followed by the 20 new ones.
    EXPECT_EQ(fileLines(r->file()).size(), 220u);
    r->flushNow(false); // what the timer does
    ASSERT_TRUE(server.waitFor("/api/improve", 2));
    settle(*r);
    // The retry again takes the first 200, which leaves the 20 that came after them.
    EXPECT_EQ(fileLines(r->file()).size(), 20u);
}

TEST_F(ImproveReporterTest, ClearingDuringAnUploadLeavesNothingBehind) {
    struct Case {
        const char *name;
        bool optOut; // also turn sharing off, as the settings switch does
    };
    for (const Case c : {Case{"clear only", false}, Case{"opt out", true}}) {
        SCOPED_TRACE(c.name);
        auto r = makeReporter();
        // 200 events go out and 50 stay behind. The danger is that handling the answer writes
        // those 50 back after the queue was cleared.
        writeEvents(r->file(), 250, secondsNow(), "e");
        const std::size_t before = uploads();
        route({{"status", 200}, {"stall", 0.8}});
        r->flushNow(false);
        ASSERT_TRUE(server.waitFor("/api/improve", before + 1));
        if (c.optOut)
            Defaults::standard().setBool(ImproveReporter::enabledKey, false);
        // Runs while the answer is still stalled, so the clearing comes before the end of the
        // upload.
        r->clearQueue();
        settle(*r);
        EXPECT_FALSE(fs::exists(r->file())) << "the 50 held-back events came back";
        Defaults::standard().setBool(ImproveReporter::enabledKey, true);
    }
}

TEST_F(ImproveReporterTest, SharingOffKeepsNothingAndStartDeletesTheQueue) {
    Defaults::standard().setBool(ImproveReporter::enabledKey, false);
    auto r = makeReporter();
    r->record("ignored");
    r->drain();
    EXPECT_FALSE(fs::exists(r->file()));
    // Written straight to the file, past the setting, to stand for events queued while sharing was
    // still on.
    writeEvents(r->file(), 3, secondsNow(), "queued-before");
    r->flushNow(false);
    r->drain();
    EXPECT_TRUE(fs::exists(r->file())) << "a flush while off neither sends nor deletes";
    r->start();
    r->drain();
    EXPECT_FALSE(fs::exists(r->file()));
    EXPECT_EQ(uploads(), 0u);
}

// Started with sharing off the reporter runs no periodic flush; sharing turned on later, the
// first event recorded starts it, and the timer sends what was recorded.
TEST_F(ImproveReporterTest, SharingTurnedOnLaterStartsTheTimerWithItsFirstEvent) {
    Defaults::standard().setBool(ImproveReporter::enabledKey, false);
    // Built directly because makeReporter() sets an hour where this test needs a flush interval of
    // 0.2 seconds.
    ImproveReporter r(ImproveReporter::Options{freshFile("improve-queue.jsonl"), 0.2, 3600});
    route({{"status", 200}});
    r.start();
    test::spinEvents(0.5);
    EXPECT_EQ(uploads(), 0u);
    Defaults::standard().setBool(ImproveReporter::enabledKey, true);
    // A single event is far below the 200 that start an upload, so the request awaited next has to
    // come from the timer.
    r.record("after-opt-in");
    ASSERT_TRUE(server.waitFor("/api/improve", 1)) << "the timer never flushed";
    const nlohmann::json body = lastBody();
    ASSERT_EQ(body["events"].size(), 1u);
    EXPECT_EQ(body["events"][0]["n"], "after-opt-in");
}

TEST_F(ImproveReporterTest, PropertiesKeepOnlySimpleValues) {
    const QString long300(300, QChar('a'));
    // This character takes two UTF-16 units, so the string has 300 characters but a QString size
    // of 600. A cut at 256 units would keep only 128 of them.
    const QString emoji300 = QString::fromUtf8("👍").repeated(300);
    const QVariantMap props{
        {"text", long300},
        {"emoji", emoji300},
        {"ok", true},
        {"ms", 1234},
        {"big", qint64(1) << 40},
        {"ratio", 0.25},
        {"nan", std::numeric_limits<double>::quiet_NaN()},
        {"inf", std::numeric_limits<double>::infinity()},
        {"dict", QVariantMap{{"a", 1}}},
        {"list", QVariantList{1, 2}},
        {"date", QDateTime::currentDateTimeUtc()},
        {"null", QVariant()},
    };
    const auto p = ImproveReporter::filterProperties(props);
    // size() counts bytes, which equals characters here because the text is ASCII.
    EXPECT_EQ(p["text"].get<std::string>().size(), 256u);
    EXPECT_EQ(QString::fromStdString(p["emoji"].get<std::string>()),
              QString::fromUtf8("👍").repeated(256))
        << "cut by characters, never inside one";
    EXPECT_EQ(p["ok"], true);
    EXPECT_EQ(p["ms"], 1234);
    // 2^40 does not fit in 32 bits, so this fails if integers are narrowed on the way.
    EXPECT_EQ(p["big"], qint64(1) << 40);
    EXPECT_EQ(p["ratio"], 0.25);
    // JSON has no form for NaN or infinity; the others are nested, a date or empty. None may leave
    // even a key behind.
    for (const char *dropped : {"nan", "inf", "dict", "list", "date", "null"})
        EXPECT_FALSE(p.contains(dropped)) << dropped;
    // Twelve properties went in and six were dropped, so nothing else was added.
    EXPECT_EQ(p.size(), 6u);
}

TEST_F(ImproveReporterTest, TheBodyHasEightMembersAndTheTokenOnlyWhenSignedIn) {
    struct Case {
        std::optional<std::string> token;
        const char *authFilter;
    };
    const Case cases[] = {
        {std::nullopt, ".headers | has(\"Authorization\") | not"},
        {"tok-123", ".headers.Authorization == \"Bearer tok-123\""},
    };
    route({{"status", 200}});
    for (const Case &c : cases) {
        auto r = makeReporter();
        // The lambda holds its own copy of the token, so it does not depend on the loop's case
        // object. An empty optional means signed out, and then the header must be absent, not
        // blank.
        r->setTokenProvider([t = c.token] { return t; });
        r->record("capture.result", {{"kind", "area"}, {"ok", true}});
        const std::size_t before = uploads();
        r->flushNow(false);
        ASSERT_TRUE(server.waitFor("/api/improve", before + 1));
        settle(*r);
        const auto request = server.requests("/api/improve").back();
        const std::string body = request["body"];
        // An exact match on the sorted keys, so a new member in the body has to be added here too.
        EXPECT_TRUE(jqHolds(body, "keys == [\"app\",\"appVersion\",\"arch\",\"build\","
                                  "\"events\",\"installID\",\"locale\",\"os\"]"));
        EXPECT_TRUE(jqHolds(body, ".app == \"pictavo\" and (.installID | length) == 36 and "
                                  ".events[0].n == \"capture.result\" and "
                                  "(.events[0] | keys) == [\"n\",\"p\",\"t\"]"));
        // The filter runs on the whole request record, because the headers lie outside the body.
        EXPECT_TRUE(jqHolds(request.dump(), c.authFilter)) << request.dump();
        EXPECT_EQ(request["headers"]["Content-Type"], "application/json");
        const auto parsed = nlohmann::json::parse(body);
        EXPECT_EQ(parsed["arch"], SystemInfo::architecture());
        EXPECT_NE(parsed["arch"], "arm64") << "the machine's own architecture, not a fixed one";
    }
}

TEST_F(ImproveReporterTest, TheQueueStopsGrowingAtTenThousandLines) {
    auto r = makeReporter();
    // One line below the limit: "fits" makes it 10000 and "dropped" finds the queue full.
    writeEvents(r->file(), 9999, secondsNow(), "e");
    // The queue is well past 200, so recording may start an upload. The 503 makes sure that such
    // an upload removes no lines before they are counted.
    route({{"status", 503}});
    r->record("fits");
    r->record("dropped");
    r->drain();
    settle(*r);
    const auto lines = fileLines(r->file());
    ASSERT_EQ(lines.size(), 10000u);
    EXPECT_EQ(nlohmann::json::parse(lines.back())["n"], "fits");
}

TEST_F(ImproveReporterTest, TheQuitFlushSendsWhileTheMainThreadWaits) {
    auto r = makeReporter();
    writeEvents(r->file(), 3, secondsNow(), "e");
    route({{"status", 200}});
    // With a provider set, fetching the token is part of the path that has to work without the
    // main thread's event loop.
    r->setTokenProvider([] { return std::optional<std::string>("t"); });
    // Called on the main thread without letting its event loop run, as at quit.
    r->flushNow(true);
    // No settle() comes before this check: flushNow(true) may return only once the answer has been
    // handled and the file removed.
    EXPECT_FALSE(fs::exists(r->file())) << "the upload needed the blocked main thread";
    EXPECT_EQ(uploads(), 1u);
}

} // namespace
} // namespace pictavo
