#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pictavo {

// The desktop's keyring spoken to over the session bus (the Secret Service's own D-Bus
// interface), for the keychain's items: each found by its attributes "service" and "account" and
// written with "xdg:schema" beside them, as libsecret-based tools write and find them. A session
// with the "plain" algorithm carries the secrets; locked items and collections are never unlocked
// (that would prompt): a locked item reads as missing and a locked collection refuses writes.
// Every call is bounded by `timeoutMs`. Not thread-safe: the keychain calls it on its queue.
class KeychainSecretService {
public:
    static constexpr int timeoutMs = 3000;
    // Written on every item beside "service" and "account" (the name the items' schema had).
    static constexpr const char *schemaName = "com.zantrel.Pictavo.Keychain";

    // Opens a session with the service on `bus`; none (with why) when it does not answer.
    static std::optional<KeychainSecretService> open(QDBusConnection bus, std::string *why);

    // The secret of the first unlocked item of `service` and `account`; none when there is none.
    std::optional<std::string> get(std::string_view service, std::string_view account);
    // Creates or replaces the item in the default collection; false when refused.
    bool set(std::string_view service, std::string_view account, const std::string &value);
    // Deletes every item of `service` and `account`; false when one is left (a call unanswered
    // or refused, a prompt asked for, an item in a locked collection).
    bool remove(std::string_view service, std::string_view account);

private:
    KeychainSecretService(QDBusConnection bus, QString session)
        : bus_(std::move(bus)), session_(std::move(session)) {}
    bool reopenSession();
    // The answer of `send`, sent again once in a new session when the service lost the first.
    QDBusMessage callInSession(const std::function<QDBusMessage()> &send);

    QDBusConnection bus_;
    QString session_;
};

} // namespace pictavo
