#include "platform/Keychain.h"

#include <QProcess>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

// Against a real Secret Service (gnome-keyring under a private session bus, started by
// keyring.sh): the items are the ones `secret-tool` reads by "service" and "account".
TEST(KeyringStore, ItemsAreTheOnesSecretToolReads) {
    if (!std::getenv("PICTAVO_TEST_KEYRING"))
        GTEST_SKIP() << "runs under keyring.sh only (a private bus with gnome-keyring)";
    Keychain::useStore(Keychain::Store::secretService);
    ASSERT_EQ(Keychain::store(), Keychain::Store::secretService);
    ASSERT_TRUE(Keychain::set("tok-from-pictavo", "cloudToken"));
    ASSERT_TRUE(Keychain::set("tok-replaced", "cloudToken"));
    EXPECT_EQ(Keychain::get("cloudToken"), "tok-replaced");
    QProcess lookup;
    lookup.start("secret-tool", {"lookup", "service", Keychain::service, "account", "cloudToken"});
    ASSERT_TRUE(lookup.waitForFinished(10000));
    EXPECT_EQ(lookup.readAllStandardOutput().trimmed(), "tok-replaced");
    // An item stored by the tool is read back by its attributes.
    QProcess store;
    store.start("secret-tool",
                {"store", "--label=x", "service", Keychain::service, "account", "cloudEmail"});
    ASSERT_TRUE(store.waitForStarted(5000));
    store.write("ada@example.com");
    store.closeWriteChannel();
    ASSERT_TRUE(store.waitForFinished(10000));
    EXPECT_EQ(Keychain::get("cloudEmail"), "ada@example.com");
    Keychain::remove("cloudToken");
    Keychain::remove("cloudEmail");
    EXPECT_EQ(Keychain::get("cloudToken"), std::nullopt);
    EXPECT_EQ(Keychain::get("cloudEmail"), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(Keychain::filePath()));
    Keychain::useStore(Keychain::Store::file);
}

} // namespace
} // namespace pictavo
