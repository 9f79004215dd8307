#include "cloud/CloudAccount.h"
#include "FakeCloud.h"
#include "KeychainWait.h"
#include "WatchedGate.h"
#include "cloud/AccountInfo.h"
#include "cloud/CloudClient.h"
#include "foundation/Localization.h"
#include "foundation/ReportEndpoints.h"
#include "platform/DebugLog.h"
#include "platform/Keychain.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace pictavo {
namespace {

// The account against the fake: the browser is a recorder of the pages it was asked to open.
class CloudAccountTest : public testing::Test {
protected:
    void SetUp() override {
        Keychain::useStore(Keychain::Store::file);
        for (const char *item : {CloudAccount::tokenItem, CloudAccount::emailItem,
                                 CloudAccount::tierItem, CloudAccount::deviceIDItem})
            Keychain::remove(item);
        ASSERT_TRUE(fake.running());
        fake.useAsOrigin();
        account = std::make_unique<CloudAccount>(
            client, CloudAccount::Hooks{.openBrowser =
                                            [this](const std::string &page) {
                                                pages.push_back(page);
                                                return true;
                                            },
                                        .ensureSchemeHandler = {}});
        account->observe([this](CloudAccount::Change c) {
            if (c == CloudAccount::Change::state)
                ++statePublications;
        });
    }
    void TearDown() override {
        // A test that failed early lets its held logout go and end before the fixture goes.
        if (heldLogout.joinable()) {
            logoutGate->open();
            heldLogout.join();
            test::spinUntil([&] { return logoutAnswered; }, 60);
        }
        ReportEndpoints::overrideBase("");
    }

    std::string browse(const std::string &page) { return fake.browse(page); }

    bool signedInAs(const char *email) {
        return test::spinUntil(
            [&] { return account->state().signedIn && account->state().email == QString(email); });
    }

    test::FakeCloud fake;
    // While `logoutGate` is set, a logout is held at it on a thread of its own, as by a service
    // that takes its time to answer, and only then goes on to the fake.
    std::optional<test::WatchedGate> logoutGate;
    std::thread heldLogout;
    bool logoutAnswered = false;
    CloudClient client{[this](HttpRequest request, std::function<void(HttpResponse)> done) {
        if (!logoutGate || request.url.find("/app/logout") == std::string::npos) {
            HttpClient::shared().startOnMain(std::move(request), std::move(done));
            return;
        }
        heldLogout = std::thread(
            [this, gate = &*logoutGate, request = std::move(request), done = std::move(done)] {
                gate->stopHere();
                QMetaObject::invokeMethod(QCoreApplication::instance(), [this, request, done] {
                    HttpClient::shared().startOnMain(request, [this, done](HttpResponse response) {
                        logoutAnswered = true;
                        done(std::move(response));
                    });
                });
            });
    }};
    std::unique_ptr<CloudAccount> account;
    std::vector<std::string> pages;
    int statePublications = 0;
};

TEST_F(CloudAccountTest, TheBrowserSignInStoresTheTokenAndShowsTheAccount) {
    fake.configure({{"account",
                     {{"email", "ada@example.com"},
                      {"tier", "pro"},
                      {"team", {{"id", "t1"}, {"name", "Lab"}, {"role", "owner"}}}}}});
    ASSERT_TRUE(account->signIn().isEmpty());
    ASSERT_EQ(pages.size(), 1u);
    const std::string page = pages[0];
    EXPECT_EQ(page.rfind(fake.origin() + "/app/connect?app=pictavo&challenge=", 0), 0u) << page;
    const std::string callback = browse(page);
    ASSERT_EQ(callback.rfind("pictavo://auth?code=", 0), 0u) << callback;
    EXPECT_TRUE(account->handleCallback(callback));
    EXPECT_FALSE(account->signInPending());
    ASSERT_TRUE(signedInAs("ada@example.com"));
    ASSERT_TRUE(test::spinUntil([&] { return account->team().has_value(); }));
    EXPECT_EQ(account->team()->name, "Lab");
    EXPECT_EQ(account->team()->memberCount, 1);
    EXPECT_EQ(account->state().tier, "pro");
    const auto token = Keychain::get(CloudAccount::tokenItem);
    ASSERT_TRUE(token);
    EXPECT_EQ(token->rfind("tok-", 0), 0u);
    EXPECT_EQ(Keychain::get(CloudAccount::emailItem), "ada@example.com");
    // The exchange carried the device identifier that stays with this machine.
    const auto exchange = fake.requests("/api/app/token");
    ASSERT_EQ(exchange.size(), 1u);
    const auto body = nlohmann::json::parse(exchange[0]["body"].get<std::string>());
    EXPECT_EQ(body["deviceId"], CloudAccount::deviceID());
    EXPECT_EQ(body["deviceId"].get<std::string>().size(), 36u);
    // Neither the token nor the code or verifier reached the diagnostic log.
    const std::string log = DebugLog::tail();
    EXPECT_EQ(log.find(*token), std::string::npos);
    EXPECT_EQ(log.find(body["verifier"].get<std::string>()), std::string::npos);
    EXPECT_EQ(log.find(body["code"].get<std::string>()), std::string::npos);

    // A fresh account over the same keyring is signed in at once, before any request.
    CloudAccount again(client, {});
    EXPECT_TRUE(again.state().signedIn);
    EXPECT_EQ(again.state().email, "ada@example.com");

    // Signing out with the service gone forgets everything but the device at once: the call
    // returns while its logout is still held on the way to the service, and the event loop turns
    // meanwhile. (A sign-out that waited for the answer would return only once the gate's
    // watchdog let the logout go.)
    const std::string device = CloudAccount::deviceID();
    fake.stop();
    test::WatchedGate &gate = logoutGate.emplace(std::chrono::seconds(20));
    account->signOut();
    EXPECT_TRUE(gate.held()) << "the sign-out waited for the service";
    ASSERT_TRUE(test::spinUntil([&] { return gate.reached(); }, 60)) << "no logout was sent";
    bool timerServed = false;
    QTimer::singleShot(0, [&] { timerServed = true; });
    EXPECT_TRUE(test::spinUntil([&] { return timerServed || !gate.held(); }, 60));
    EXPECT_TRUE(timerServed) << "the event loop stood still while the logout was held";
    EXPECT_TRUE(gate.open()) << "the sign-out waited for the service";
    // Let go, the logout finds the service gone and ends.
    EXPECT_TRUE(test::spinUntil([&] { return logoutAnswered; }, 60));
    EXPECT_FALSE(account->state().signedIn);
    EXPECT_FALSE(account->team());
    EXPECT_FALSE(Keychain::get(CloudAccount::tokenItem));
    EXPECT_FALSE(Keychain::get(CloudAccount::emailItem));
    EXPECT_FALSE(Keychain::get(CloudAccount::tierItem));
    EXPECT_EQ(Keychain::get(CloudAccount::deviceIDItem), device);
}

TEST_F(CloudAccountTest, OnlyTheCallbackOfTheSignInUnderWayIsTaken) {
    ASSERT_TRUE(account->signIn().isEmpty());
    const std::string first = browse(pages.back());
    ASSERT_TRUE(account->signIn().isEmpty()); // a second sign-in stales the first
    const std::string second = browse(pages.back());
    const std::string query = second.substr(second.find('?'));
    const std::string state = query.substr(query.find("state="));
    for (const std::string &refused :
         {first, "pictavo://AUTH" + query, "pictavo://other" + query, "pictavo://auth?" + state,
          "pictavo://auth?code=&" + state, "pictavo://auth?code&" + state,
          std::string("pictavo://auth?code=abc&state=stale")})
        EXPECT_FALSE(account->handleCallback(refused)) << refused;
    EXPECT_TRUE(account->signInPending());
    EXPECT_TRUE(fake.requests("/api/app/token").empty());
    EXPECT_TRUE(account->handleCallback(second));
    EXPECT_TRUE(signedInAs("ada@example.com"));
    EXPECT_FALSE(account->handleCallback(second)); // used up
}

TEST_F(CloudAccountTest, RepliesFillTheirDefaults) {
    // A token reply without "token" leaves the account signed out; one without e-mail and tier
    // signs in with "" and "free".
    fake.configure({{"routes", {{"/api/app/token", {{"status", 200}, {"body", {{"x", 1}}}}}}}});
    account->signIn();
    ASSERT_TRUE(account->handleCallback(browse(pages.back())));
    ASSERT_TRUE(test::spinUntil([&] { return statePublications >= 1; }));
    EXPECT_FALSE(account->state().signedIn);
    EXPECT_FALSE(account->problem().isEmpty());

    fake.configure({{"account", {{"team", {{"id", "t1"}}}}}});
    account->signIn();
    ASSERT_TRUE(account->handleCallback(browse(pages.back())));
    ASSERT_TRUE(signedInAs(""));
    EXPECT_EQ(account->state().tier, "free");
    ASSERT_TRUE(test::spinUntil([&] { return fake.requests("/api/me").size() == 1; }));
    test::spinUntil([] { return false; }, 0.3);
    EXPECT_FALSE(account->team()); // a team without "name" is none

    // A 401 on "me" forgets the token, e-mail and tier but keeps the device.
    const std::string device = CloudAccount::deviceID();
    fake.configure({{"routes", {{"/api/me", {{"status", 401}}}}}});
    bool refreshed = false;
    account->refresh([&] { refreshed = true; });
    ASSERT_TRUE(test::spinUntil([&] { return refreshed; }));
    EXPECT_FALSE(account->state().signedIn);
    EXPECT_FALSE(Keychain::get(CloudAccount::tokenItem));
    EXPECT_FALSE(Keychain::get(CloudAccount::emailItem));
    EXPECT_FALSE(Keychain::get(CloudAccount::tierItem));
    EXPECT_EQ(Keychain::get(CloudAccount::deviceIDItem), device);
}

// A failed exchange says what the keyring says: a stored token still works.
TEST_F(CloudAccountTest, AFailedExchangeKeepsAStoredSignIn) {
    Keychain::set("still-good", CloudAccount::tokenItem);
    Keychain::set("old@example.com", CloudAccount::emailItem);
    fake.configure({{"routes", {{"/api/app/token", {{"status", 500}}}}}});
    account->signIn();
    ASSERT_TRUE(account->handleCallback(browse(pages.back())));
    ASSERT_TRUE(test::spinUntil([&] { return statePublications >= 1; }));
    EXPECT_TRUE(account->state().signedIn);
    EXPECT_EQ(account->state().email, "old@example.com");
    EXPECT_EQ(Keychain::get(CloudAccount::tokenItem), "still-good");
    EXPECT_FALSE(account->problem().isEmpty());
}

TEST_F(CloudAccountTest, WithoutACloudAddressSignInSaysSoAndNothingConnects) {
    L10n::shared().setLanguage(AppLanguage::en);
    ReportEndpoints::overrideBase("");
    const QString why = account->signIn();
    EXPECT_EQ(why, "No cloud service is set up. Enter its address in the Account tab.");
    EXPECT_TRUE(pages.empty());
    EXPECT_FALSE(account->signInPending());
    std::optional<std::optional<CloudAccount::AiUsageInfo>> usage;
    Keychain::set("t", CloudAccount::tokenItem);
    account->fetchAiUsage([&](auto u) { usage = u; });
    ASSERT_TRUE(test::spinUntil([&] { return usage.has_value(); }));
    EXPECT_FALSE(*usage);
    EXPECT_TRUE(fake.requests().empty());
}

// The launch reads the keyring on a worker; something that made the shared account before that
// read came back (the Account tab, say) saw it signed out, and sees what the keyring holds once
// the read is in. The one test of this process that makes the shared account.
TEST(CloudAccountStart, AnAccountMadeBeforeTheKeyringWasReadShowsItOnceItIs) {
    test::FakeCloud fake;
    ASSERT_TRUE(fake.running());
    fake.useAsOrigin();
    // The refresh at the start fails: what the account shows comes from the keyring alone.
    fake.configure({{"routes", {{"/api/me", {{"status", 500}}}}}});
    Keychain::useStore(Keychain::Store::file);
    ASSERT_TRUE(test::storedInKeychain("tok-at-start", CloudAccount::tokenItem));
    ASSERT_TRUE(test::storedInKeychain("ada@example.com", CloudAccount::emailItem));
    ASSERT_TRUE(test::storedInKeychain("DEVICE-AT-START", CloudAccount::deviceIDItem));
    Keychain::useStore(Keychain::Store::file); // as at a launch: nothing read yet

    CloudAccount &account = CloudAccount::shared();
    EXPECT_FALSE(account.state().signedIn);
    bool made = false;
    CloudAccount::whenShared([&] { made = true; });
    EXPECT_TRUE(made);
    CloudAccount::startShared();
    ASSERT_TRUE(test::spinUntil([&] { return account.state().signedIn; }));
    EXPECT_EQ(account.state().email, "ada@example.com");
    EXPECT_EQ(CloudAccount::deviceID(), "DEVICE-AT-START") << "read at the start, not made anew";
    ASSERT_TRUE(test::spinUntil([&] { return fake.requests("/api/me").size() == 1; }));
    EXPECT_EQ(fake.requests("/api/me")[0]["headers"].value("Authorization", std::string()),
              "Bearer tok-at-start");
    for (const char *item :
         {CloudAccount::tokenItem, CloudAccount::emailItem, CloudAccount::deviceIDItem})
        Keychain::remove(item);
    ReportEndpoints::overrideBase("");
}

TEST(AccountInfo, UsageAndItsResetTime) {
    const auto usage = AccountInfo::aiUsage(nlohmann::json::parse(
        R"({"tier":"pro","resetAt":"2026-12-16T09:00:00+09:00",
            "image":{"used":3,"limit":10.0,"costMicros":"5","costLimitMicros":1000}})"));
    ASSERT_TRUE(usage);
    EXPECT_EQ(usage->tier, "pro");
    EXPECT_EQ(usage->used, 3);
    EXPECT_EQ(usage->limit, 10);
    EXPECT_EQ(usage->costMicros, 0);
    EXPECT_EQ(usage->costLimitMicros, 1000);
    ASSERT_TRUE(usage->resetAt);
    EXPECT_EQ(usage->resetAt->toUTC().toString(Qt::ISODate), "2026-12-16T00:00:00Z");
    EXPECT_FALSE(AccountInfo::aiUsage(nlohmann::json::parse(R"({"tier":"pro"})")));
    struct Case {
        const char *text;
        bool date;
    } cases[] = {{"2026-12-16T00:00:00Z", true},    {"2026-12-16T00:00:00-05:30", true},
                 {"2026-12-16T00:00:00.5Z", false}, {"2026-12-16T00:00:00", false},
                 {"2026-12-16 00:00:00Z", false},   {"2026-02-30T00:00:00Z", false},
                 {"2026-12-16T24:00:00Z", false},   {"2026-12-16T00:00:00+0900", false},
                 {"2026-12-16t00:00:00z", false},   {"", false}};
    for (const auto &c : cases)
        EXPECT_EQ(AccountInfo::internetDateTime(c.text).has_value(), c.date) << c.text;
    const auto team = AccountInfo::team(
        nlohmann::json::parse(R"({"team":{"id":"t","name":"N","memberCount":"many"}})"));
    ASSERT_TRUE(team);
    EXPECT_EQ(team->memberCount, 1);
    EXPECT_EQ(team->role, "member");
}

} // namespace
} // namespace pictavo
