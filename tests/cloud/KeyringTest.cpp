#include "platform/Keychain.h"

#include "KeychainWait.h"
#include "platform/DebugLog.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QMap>
#include <QProcess>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

using Attributes = QMap<QString, QString>;
using test::inKeychainStore;
using test::storedInKeychain;
using test::underKeyringScript;

QDBusMessage keyringCall(const QString &path, const QString &interface, const QString &method,
                         const QList<QVariant> &arguments) {
    qDBusRegisterMetaType<Attributes>();
    QDBusMessage message =
        QDBusMessage::createMethodCall("org.freedesktop.secrets", path, interface, method);
    message.setArguments(arguments);
    return QDBusConnection::sessionBus().call(message, QDBus::Block, 10000);
}

// The items the service finds for `attributes`: the unlocked ones, then the locked ones.
std::pair<QList<QDBusObjectPath>, QList<QDBusObjectPath>>
searchItems(const Attributes &attributes) {
    const QDBusMessage reply =
        keyringCall("/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "SearchItems",
                    {QVariant::fromValue(attributes)});
    if (reply.type() != QDBusMessage::ReplyMessage)
        return {};
    return {qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(0)),
            qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(1))};
}

Attributes itemOf(const char *account) {
    return {{"service", Keychain::service}, {"account", account}};
}

// Against a real Secret Service (gnome-keyring under a private session bus, started by
// keyring.sh): the items are the ones `secret-tool` reads by "service" and "account".
TEST(KeyringStore, ItemsAreTheOnesSecretToolReads) {
    if (!underKeyringScript("KeyringStore"))
        GTEST_SKIP() << "runs under keyring.sh only (a private bus with gnome-keyring)";
    Keychain::useStore(Keychain::Store::secretService);
    ASSERT_EQ(Keychain::store(), Keychain::Store::secretService);
    ASSERT_TRUE(storedInKeychain("tok-from-pictavo", "cloudToken"));
    ASSERT_TRUE(storedInKeychain("tok-replaced", "cloudToken"));
    EXPECT_EQ(inKeychainStore("cloudToken"), "tok-replaced");
    // Replaced, not added; and written with the schema's name that libsecret-based readers (and
    // older builds of this program) match on.
    Attributes withSchema = itemOf("cloudToken");
    withSchema.insert("xdg:schema", "com.zantrel.Pictavo.Keychain");
    EXPECT_EQ(searchItems(itemOf("cloudToken")).first.size(), 1);
    EXPECT_EQ(searchItems(withSchema).first.size(), 1);
    // Text beyond ASCII and an empty value come back byte for byte.
    ASSERT_TRUE(storedInKeychain("Åsa 日本", "cloudTier"));
    EXPECT_EQ(inKeychainStore("cloudTier"), "Åsa 日本");
    ASSERT_TRUE(storedInKeychain("", "cloudTier"));
    EXPECT_EQ(inKeychainStore("cloudTier"), "");
    Keychain::remove("cloudTier");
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
    EXPECT_EQ(inKeychainStore("cloudEmail"), "ada@example.com");
    Keychain::remove("cloudToken");
    Keychain::remove("cloudEmail");
    EXPECT_EQ(inKeychainStore("cloudToken"), std::nullopt);
    EXPECT_EQ(inKeychainStore("cloudEmail"), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(Keychain::filePath()));
    Keychain::useStore(Keychain::Store::file);
}

// A locked collection (locked here through the service, as a screen lock would): its item reads
// as missing, writes and removals are refused without a prompt, and the item is still there.
// Last of its process: unlocking again would need the password prompt.
TEST(KeyringLocked, ALockedKeyringReadsEmptyAndRefusesWrites) {
    if (!underKeyringScript("KeyringLocked"))
        GTEST_SKIP() << "runs under keyring.sh only (a private bus with gnome-keyring)";
    Keychain::useStore(Keychain::Store::secretService);
    ASSERT_EQ(Keychain::store(), Keychain::Store::secretService);
    ASSERT_TRUE(storedInKeychain("tok-before-lock", "cloudToken"));
    const QDBusMessage alias =
        keyringCall("/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "ReadAlias",
                    {QString("default")});
    ASSERT_EQ(alias.type(), QDBusMessage::ReplyMessage) << alias.errorMessage().toStdString();
    const QDBusObjectPath collection = alias.arguments().at(0).value<QDBusObjectPath>();
    const QDBusMessage lock =
        keyringCall("/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "Lock",
                    {QVariant::fromValue(QList<QDBusObjectPath>{collection})});
    ASSERT_EQ(lock.type(), QDBusMessage::ReplyMessage) << lock.errorMessage().toStdString();
    ASSERT_EQ(searchItems(itemOf("cloudToken")).second.size(), 1) << "the item is locked";

    EXPECT_EQ(inKeychainStore("cloudToken"), std::nullopt);
    EXPECT_FALSE(storedInKeychain("tok-while-locked", "cloudToken"));
    EXPECT_FALSE(storedInKeychain("ada@example.com", "cloudEmail"));
    // Memory gives back what the store holds: nothing readable.
    EXPECT_EQ(Keychain::get("cloudToken"), std::nullopt);
    EXPECT_FALSE(storedInKeychain(std::nullopt, "cloudToken"))
        << "a removal the locked keyring cannot make was told as made";
    EXPECT_EQ(searchItems(itemOf("cloudToken")).second.size(), 1) << "a locked item is kept";
    EXPECT_TRUE(searchItems(itemOf("cloudEmail")).second.isEmpty());
    // Nothing went to the file instead.
    EXPECT_FALSE(std::filesystem::exists(Keychain::filePath()));
    Keychain::useStore(Keychain::Store::file);
}

// A session bus with no Secret Service on it: the items live in the private file, and the
// diagnostic log says why.
TEST(KeyringAbsent, WithoutAServiceOnTheBusTheItemsLiveInTheFile) {
    if (!underKeyringScript("KeyringAbsent"))
        GTEST_SKIP() << "runs under keyring.sh only (a private bus that cannot start a keyring)";
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
    Keychain::useStore(Keychain::Store::undecided);
    EXPECT_EQ(Keychain::store(), Keychain::Store::file);
    EXPECT_NE(DebugLog::tail().find("keychain: no Secret Service ("), std::string::npos);
    ASSERT_TRUE(storedInKeychain("tok-in-file", "cloudToken"));
    EXPECT_EQ(inKeychainStore("cloudToken"), "tok-in-file");
    EXPECT_TRUE(std::filesystem::exists(Keychain::filePath()));
    Keychain::remove("cloudToken");
    EXPECT_EQ(inKeychainStore("cloudToken"), std::nullopt);
    Keychain::useStore(Keychain::Store::file);
}

// A Secret Service that takes every call and never answers: it holds no caller for more than
// the keychain's bound, and the items then live in the private file.
class SilentService : public QDBusVirtualObject {
public:
    std::atomic<int> calls = 0;
    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &, const QDBusConnection &) override {
        ++calls;
        return true; // taken, never answered
    }
};

TEST(KeyringSilent, AServiceThatNeverAnswersLeavesTheItemsInTheFile) {
    if (!underKeyringScript("KeyringSilent"))
        GTEST_SKIP() << "runs under keyring.sh only (a private bus without a keyring)";
    QDBusConnection fake = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "silent");
    ASSERT_TRUE(fake.isConnected());
    ASSERT_TRUE(fake.registerService("org.freedesktop.secrets"));
    SilentService service;
    ASSERT_TRUE(
        fake.registerVirtualObject("/org/freedesktop/secrets", &service, QDBusConnection::SubPath));
    Keychain::useStore(Keychain::Store::undecided);
    // Asked from another thread: the service's calls are taken on this one.
    auto asked = std::async(std::launch::async, [] { return Keychain::store(); });
    while (asked.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        QCoreApplication::processEvents();
    EXPECT_GE(service.calls.load(), 1) << "the keychain asked the service";
    EXPECT_EQ(asked.get(), Keychain::Store::file);
    EXPECT_TRUE(storedInKeychain("tok-in-file", "cloudToken"));
    EXPECT_EQ(inKeychainStore("cloudToken"), "tok-in-file");
    EXPECT_TRUE(std::filesystem::exists(Keychain::filePath()));
    Keychain::remove("cloudToken");
    fake.unregisterObject("/org/freedesktop/secrets");
    QDBusConnection::disconnectFromBus("silent");
    Keychain::useStore(Keychain::Store::file);
}

} // namespace
} // namespace pictavo
