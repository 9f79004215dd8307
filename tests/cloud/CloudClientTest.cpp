/*
 * Drives the cloud client against a fake server and checks how answers are classified, which
 * headers and bodies go out, and which origins are accepted. The fixture points the
 * ReportEndpoints base at the fake before each test and clears it afterwards, so the client is
 * never handed an address itself. A test scripts the fake with configure, sends through roundTrip,
 * which turns the callback into a returned reply, and then reads back what the fake recorded. The
 * last test needs neither server nor client and probes the origin check alone.
 */
#include "cloud/CloudClient.h"
#include "FakeCloud.h"
#include "foundation/ReportEndpoints.h"
#include "platform/DebugLog.h"

#include <gtest/gtest.h>
#include <optional>

namespace pictavo {
namespace {

// Sends one request through a client and waits for its answer.
CloudReply roundTrip(CloudClient &client, const std::string &method, const std::string &path,
                     const std::optional<std::string> &token,
                     const std::optional<nlohmann::json> &body = std::nullopt,
                     double seconds = 20) {
    // Empty until the callback runs, so it doubles as the completion flag.
    std::optional<CloudReply> got;
    client.send(method, path, token, body, [&](CloudReply r) { got = std::move(r); });
    // An EXPECT, because gtest's ASSERT macros only work in functions returning void. After a
    // timeout the caller gets a default reply and its own checks go on.
    EXPECT_TRUE(test::spinUntil([&] { return got.has_value(); }, seconds)) << path;
    return got.value_or(CloudReply{});
}

class CloudClientTest : public testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no request is tried without a
    // server.
    void SetUp() override {
        ASSERT_TRUE(fake.running());
        fake.useAsOrigin();
    }
    // The override is held outside the fixture; left in place, it would point later tests at a
    // fake that is gone.
    void TearDown() override { ReportEndpoints::overrideBase(""); }
    // Declared before the client, so it is destroyed after it and outlives the client's last use.
    test::FakeCloud fake;
    CloudClient client;
};

TEST_F(CloudClientTest, RepliesAreReadAsTheContractSays) {
    using O = CloudReply::Outcome;
    // Any 2xx counts as ok, and a body that is not a JSON object reads as an empty object. A
    // failing status keeps its number but drops the body, as the 401 case shows. A broken
    // connection has status 0, even when a 200 had been announced before the cut.
    struct Case {
        const char *name;
        nlohmann::json route;
        O outcome;
        long status;
        nlohmann::json object;
    } cases[] = {
        {"empty", {{"status", 200}, {"raw", ""}}, O::ok, 200, nlohmann::json::object()},
        {"array", {{"status", 201}, {"raw", "[]"}}, O::ok, 201, nlohmann::json::object()},
        {"text", {{"status", 200}, {"raw", "x"}}, O::ok, 200, nlohmann::json::object()},
        {"object", {{"status", 200}, {"raw", "{\"a\":1}"}}, O::ok, 200, {{"a", 1}}},
        {"401 with a body",
         {{"status", 401}, {"raw", "{\"ok\":true}"}},
         O::unauthorized,
         401,
         nlohmann::json::object()},
        {"404", {{"status", 404}}, O::server, 404, nlohmann::json::object()},
        {"500", {{"status", 500}}, O::server, 500, nlohmann::json::object()},
        {"reset", {{"reset", true}}, O::transport, 0, nlohmann::json::object()},
        {"cut body", {{"status", 200}, {"cut", true}}, O::transport, 0, nlohmann::json::object()},
    };
    // One client serves all cases, so the cut body is also tried after a reset connection.
    for (const auto &c : cases) {
        fake.configure({{"anyToken", true}, {"routes", {{"/api/probe", c.route}}}});
        const CloudReply r = roundTrip(client, "GET", "probe", std::string("t"));
        EXPECT_EQ(r.outcome, c.outcome) << c.name;
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.object, c.object) << c.name;
        if (c.outcome == O::transport) {
            EXPECT_FALSE(r.transportError.empty()) << c.name;
        }
        // Holds in both directions: a good reply has no description, and a failed one must have
        // some.
        EXPECT_EQ(r.ok(), r.describe().isEmpty()) << c.name;
    }
}

TEST_F(CloudClientTest, TheBearerGoesOnlyWhereATokenIsGivenAndBodiesAreJson) {
    fake.configure({{"anyToken", true}});
    roundTrip(client, "POST", "app/token", std::nullopt, nlohmann::json{{"code", "c"}});
    roundTrip(client, "GET", "me", std::string("secret-token"));
    const auto posted = fake.requests("/api/app/token");
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_FALSE(posted[0]["headers"].contains("Authorization"));
    EXPECT_EQ(posted[0]["headers"].value("Content-Type", ""), "application/json");
    EXPECT_EQ(nlohmann::json::parse(posted[0]["body"].get<std::string>()),
              (nlohmann::json{{"code", "c"}}));
    const auto me = fake.requests("/api/me");
    ASSERT_EQ(me.size(), 1u);
    EXPECT_EQ(me[0]["headers"].value("Authorization", ""), "Bearer secret-token");
    EXPECT_FALSE(me[0]["headers"].contains("Content-Type"));
}

// A 307 to another origin is the answer itself: the bearer never reaches that origin.
TEST_F(CloudClientTest, ARedirectIsNotFollowedAndNoBearerLeavesTheOrigin) {
    test::FakeCloud elsewhere;
    ASSERT_TRUE(elsewhere.running());
    elsewhere.configure({{"anyToken", true}});
    // A 307 asks for the same request to be repeated at the new address, so following it would
    // show up at the second fake.
    fake.configure(
        {{"anyToken", true},
         {"routes",
          {{"/api/me", {{"status", 307}, {"location", elsewhere.origin() + "/api/steal"}}}}}});
    const CloudReply r = roundTrip(client, "GET", "me", std::string("secret-token"));
    EXPECT_EQ(r.outcome, CloudReply::Outcome::server);
    EXPECT_EQ(r.status, 307);
    // The condition never holds, so this just waits 0.3 s, giving a wrongly followed request time
    // to arrive before the check for none.
    test::spinUntil([] { return false; }, 0.3);
    EXPECT_TRUE(elsewhere.requests().empty());
}

TEST_F(CloudClientTest, TheIdleLimitEndsAStallButNotASlowTransfer) {
    // The transfer takes longer than the idle limit, its pieces 0.1 s apart; the limit is 2 s
    // rather than 1 so that a busy machine holding the fake server up for a second is not read
    // as a stall.
    client.setIdleSeconds(2);
    // The 5 s stall outlasts the 2 s limit. The trickle takes 4 s in all, which a limit on total
    // time would cut off, but its gaps stay far below 2 s. Both end within roundTrip's own 20 s.
    fake.configure({{"anyToken", true},
                    {"routes",
                     {{"/api/stall", {{"stall", 5}}},
                      {"/api/trickle",
                       {{"status", 200}, {"trickle", {{"bytes", 5 << 20}, {"seconds", 4}}}}}}}});
    const CloudReply stalled = roundTrip(client, "GET", "stall", std::string("t"));
    EXPECT_EQ(stalled.outcome, CloudReply::Outcome::transport);
    const CloudReply slow = roundTrip(client, "GET", "trickle", std::string("t"));
    EXPECT_EQ(slow.outcome, CloudReply::Outcome::ok) << slow.transportError;
}

TEST_F(CloudClientTest, NothingLeavesWithoutAnHttpsOrigin) {
    // One base is missing and the other is plain http. The outcome must be notSent, not transport,
    // which is what a failed connection gives.
    for (const char *base : {"", "http://127.0.0.1:9"}) {
        ReportEndpoints::overrideBase(base);
        const CloudReply r = roundTrip(client, "GET", "me", std::string("t"));
        EXPECT_EQ(r.outcome, CloudReply::Outcome::notSent) << base;
        EXPECT_FALSE(r.describe().isEmpty()) << base;
    }
    EXPECT_TRUE(fake.requests().empty());
}

// Each request leaves method, path and status in the diagnostic log, never the token or body.
TEST_F(CloudClientTest, TheLogNamesRequestsButNoSecrets) {
    fake.configure({{"anyToken", true}});
    // All three secrets contain the same capitalised word, so a single search of the log covers
    // them.
    roundTrip(client, "POST", "app/token", std::nullopt,
              nlohmann::json{{"code", "code-SECRET-1"}, {"verifier", "verifier-SECRET-2"}});
    roundTrip(client, "GET", "me", std::string("token-SECRET-3"));
    const std::string log = DebugLog::tail();
    EXPECT_NE(log.find("cloud: POST /api/app/token 400"), std::string::npos);
    EXPECT_NE(log.find("cloud: GET /api/me 200"), std::string::npos);
    EXPECT_EQ(log.find("SECRET"), std::string::npos);
}

TEST(CloudOrigin, OnlyExactHttpsOriginsCountFromTheEnvironment) {
    // An origin is scheme, host and optional port, nothing more: even a lone trailing slash or a
    // leading space is refused. Ports 0 and 65536 lie just outside the valid range.
    struct Case {
        const char *text;
        bool taken;
    } cases[] = {{"https://cloud.example.com", true},
                 {"https://127.0.0.1:8443", true},
                 {"https://[::1]:443", true},
                 {"http://cloud.example.com", false},
                 {"https://cloud.example.com/", false},
                 {"https://cloud.example.com/api", false},
                 {"https://a.b:0", false},
                 {"https://a.b:65536", false},
                 {"https://user@a.b", false},
                 {"https://a.b?x=1", false},
                 {" https://a.b", false},
                 {"", false}};
    for (const auto &c : cases)
        EXPECT_EQ(!ReportEndpoints::strictOrigin(c.text).empty(), c.taken) << c.text;
}

} // namespace
} // namespace pictavo
