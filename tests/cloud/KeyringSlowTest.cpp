// The keychain against a Secret Service that takes its time (a fake on keyring.sh's private bus,
// answering from this test's main thread): the main thread never waits for it.
#include "FakeCloud.h"
#include "FakeSecretService.h"
#include "KeychainWait.h"
#include "cloud/CloudAccount.h"
#include "cloud/CloudClient.h"
#include "foundation/Localization.h"
#include "foundation/ReportEndpoints.h"
#include "platform/Keychain.h"

#include <QCoreApplication>
#include <QTimer>
#include <future>
#include <gtest/gtest.h>
#include <memory>

namespace pictavo {
namespace {

using test::FakeSecretService;
using test::spinUntil;

// Runs `work` on another thread while this one keeps answering for the fake service.
template <class Work> auto offTheMainThread(Work work) {
    auto running = std::async(std::launch::async, std::move(work));
    while (running.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents();
    return running.get();
}

// Counts the turns of the main thread's event loop: a timer that fires only while it turns.
struct LoopTurns {
    QTimer timer;
    int count = 0;
    LoopTurns() {
        QObject::connect(&timer, &QTimer::timeout, [this] { ++count; });
        timer.start(1);
    }
};

class KeyringSlow : public testing::Test {
protected:
    static void TearDownTestSuite() { service_.reset(); }
    void SetUp() override {
        if (!test::underKeyringScript("KeyringSlow"))
            GTEST_SKIP() << "runs under keyring.sh only (a private bus without a keyring)";
        if (!service_)
            service_ = std::make_unique<FakeSecretService>();
        ASSERT_TRUE(service_->running());
        service_->reset();
        // Chosen (and memory emptied) while this thread answers for the service.
        offTheMainThread([] { Keychain::useStore(Keychain::Store::secretService); });
        ASSERT_EQ(offTheMainThread([] { return Keychain::store(); }),
                  Keychain::Store::secretService);
    }
    void TearDown() override {
        if (!service_)
            return;
        service_->release();
        offTheMainThread([] { Keychain::useStore(Keychain::Store::file); });
    }
    FakeSecretService &service() { return *service_; }

private:
    static inline std::unique_ptr<FakeSecretService> service_;
};

TEST_F(KeyringSlow, TheMainThreadTurnsWhileTheKeyringSitsOnWritesThatLandInOrder) {
    service().hold("CreateItem");
    std::optional<bool> first;
    std::optional<bool> second;
    Keychain::set("tok-slow", "cloudToken", [&](bool stored) { first = stored; });
    EXPECT_EQ(Keychain::get("cloudToken"), "tok-slow") << "read back at once, from memory";
    ASSERT_TRUE(spinUntil([&] { return service().heldCalls() == 1; }));

    // While the keyring sits on the write the loop turns, and a newer write reads back at once.
    LoopTurns turns;
    Keychain::set("tok-newer", "cloudToken", [&](bool stored) { second = stored; });
    EXPECT_EQ(Keychain::get("cloudToken"), "tok-newer");
    EXPECT_TRUE(spinUntil([&] { return turns.count >= 5; }));
    EXPECT_FALSE(first) << "answered while the keyring still sat on it";
    EXPECT_EQ(service().heldCalls(), 1) << "the newer write waits behind the first";

    service().release();
    ASSERT_TRUE(spinUntil([&] { return first && second; }));
    EXPECT_TRUE(*first);
    EXPECT_TRUE(*second);
    EXPECT_EQ(service().calls.count("CreateItem"), 2);
    EXPECT_EQ(service().secretOf("cloudToken"), "tok-newer");
    EXPECT_EQ(test::inKeychainStore("cloudToken"), "tok-newer");
}

TEST_F(KeyringSlow, AReadBeforeTheKeyringAnswersIsMissingAtOnceAndKnownOnceItDoes) {
    service().addItem("cloudEmail", "ada@example.com");
    service().addItem("cloudTier", "pro");
    service().hold("SearchItems");
    bool loaded = false;
    Keychain::load({"cloudEmail"}, [&] { loaded = true; });
    ASSERT_TRUE(spinUntil([&] { return service().heldCalls() == 1; }));
    LoopTurns turns;
    EXPECT_FALSE(Keychain::known("cloudEmail"));
    EXPECT_EQ(Keychain::get("cloudEmail"), std::nullopt);
    EXPECT_TRUE(spinUntil([&] { return turns.count >= 5; }));
    EXPECT_FALSE(loaded);

    service().release();
    ASSERT_TRUE(spinUntil([&] { return loaded; }));
    EXPECT_TRUE(Keychain::known("cloudEmail"));
    EXPECT_EQ(Keychain::get("cloudEmail"), "ada@example.com");
    // Another thread's first read waits for the store instead.
    EXPECT_EQ(offTheMainThread([] { return Keychain::get("cloudTier"); }), "pro");
    EXPECT_TRUE(Keychain::known("cloudTier"));
}

TEST_F(KeyringSlow, AWriteTheKeyringRefusesReachesTheCallerAndReadsAsTheKeyringHasIt) {
    service().addItem("cloudToken", "tok-kept");
    service().refuse("CreateItem");
    std::optional<bool> stored;
    Keychain::set("tok-refused", "cloudToken", [&](bool ok) { stored = ok; });
    EXPECT_EQ(Keychain::get("cloudToken"), "tok-refused");
    ASSERT_TRUE(spinUntil([&] { return stored.has_value(); }));
    EXPECT_FALSE(*stored);
    EXPECT_EQ(Keychain::get("cloudToken"), "tok-kept");
    EXPECT_EQ(service().secretOf("cloudToken"), "tok-kept");
}

// A removal the keyring refuses reaches the caller, and the item reads as the keyring still has
// it (before, it was told as made and read as gone until the next start found it again).
TEST_F(KeyringSlow, ARemovalTheKeyringRefusesReachesTheCallerAndTheItemStays) {
    service().addItem("cloudToken", "tok-kept");
    ASSERT_EQ(test::inKeychainStore("cloudToken"), "tok-kept");
    service().refuse("Delete");
    std::optional<bool> removed;
    Keychain::set(std::nullopt, "cloudToken", [&](bool ok) { removed = ok; });
    EXPECT_EQ(Keychain::get("cloudToken"), std::nullopt) << "memory takes the removal at once";
    ASSERT_TRUE(spinUntil([&] { return removed.has_value(); }));
    EXPECT_FALSE(*removed);
    EXPECT_EQ(Keychain::get("cloudToken"), "tok-kept");
    EXPECT_EQ(service().secretOf("cloudToken"), "tok-kept");
}

// Signing out while the keyring keeps the sign-in: signed out at once, then the account says the
// keyring kept it and shows what the keyring holds, which the next start would sign in with.
TEST_F(KeyringSlow, ASignOutTheKeyringRefusesSaysSo) {
    L10n::shared().setLanguage(AppLanguage::en);
    test::FakeCloud cloud;
    ASSERT_TRUE(cloud.running());
    cloud.useAsOrigin();
    ASSERT_TRUE(test::storedInKeychain("tok-kept", CloudAccount::tokenItem));
    ASSERT_TRUE(test::storedInKeychain("ada@example.com", CloudAccount::emailItem));
    service().refuse("Delete");
    CloudClient client;
    CloudAccount account(client, {});
    ASSERT_TRUE(account.state().signedIn);
    account.signOut();
    EXPECT_FALSE(account.state().signedIn) << "not signed out at once";
    ASSERT_TRUE(spinUntil([&] { return !account.problem().isEmpty(); }, 30));
    EXPECT_EQ(account.problem(), "The sign-in could not be removed from the keyring.");
    EXPECT_TRUE(account.state().signedIn);
    EXPECT_EQ(account.state().email, "ada@example.com");
    EXPECT_EQ(service().secretOf(CloudAccount::tokenItem), "tok-kept");
    ReportEndpoints::overrideBase("");
}

// The browser sign-in whose token the keyring refuses: the account says so, and is signed out.
TEST_F(KeyringSlow, ASignInTheKeyringRefusesSaysSo) {
    L10n::shared().setLanguage(AppLanguage::en);
    test::FakeCloud cloud;
    ASSERT_TRUE(cloud.running());
    cloud.useAsOrigin();
    cloud.configure({{"account", {{"email", "ada@example.com"}}}});
    service().refuse("CreateItem");
    CloudClient client;
    std::vector<std::string> pages;
    CloudAccount account(client, {.openBrowser =
                                      [&](const std::string &page) {
                                          pages.push_back(page);
                                          return true;
                                      },
                                  .ensureSchemeHandler = {}});
    ASSERT_TRUE(account.signIn().isEmpty());
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_TRUE(account.handleCallback(cloud.browse(pages.back())));
    ASSERT_TRUE(spinUntil([&] { return !account.problem().isEmpty(); }, 30));
    EXPECT_EQ(account.problem(), "The sign-in could not be stored in the keyring.");
    EXPECT_FALSE(account.state().signedIn);
    EXPECT_EQ(Keychain::get(CloudAccount::tokenItem), std::nullopt);
    EXPECT_FALSE(service().secretOf(CloudAccount::tokenItem));
    ReportEndpoints::overrideBase("");
}

// A keyring started anew knows the keychain's session no more: the call is sent again, once, in a
// new session, for a write as for a read.
TEST_F(KeyringSlow, ACallLostWithItsSessionIsSentAgainInANewOne) {
    ASSERT_TRUE(test::storedInKeychain("tok-first", "cloudToken"));
    const int opened = service().sessionsOpened;
    service().forgetSessions();
    service().calls.clear();
    ASSERT_TRUE(test::storedInKeychain("tok-again", "cloudToken"));
    EXPECT_EQ(service().sessionsOpened, opened + 1);
    EXPECT_EQ(service().calls.count("CreateItem"), 2);
    EXPECT_EQ(service().secretOf("cloudToken"), "tok-again");

    service().forgetSessions();
    service().calls.clear();
    EXPECT_EQ(test::inKeychainStore("cloudToken"), "tok-again");
    EXPECT_EQ(service().sessionsOpened, opened + 2);
    EXPECT_EQ(service().calls.count("GetSecrets"), 2);
}

} // namespace
} // namespace pictavo
