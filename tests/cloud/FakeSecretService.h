#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

namespace pictavo::test {

// A Secret Service of a few items on the session bus (its own connection, served by the thread
// that made it), enough for the keychain: sessions, the search, the secrets, the default
// collection (never locked), the items' creation and deletion. A test can make it sit on the
// calls of a method until `release`, refuse them, or forget its sessions as a service started
// anew does.
class FakeSecretService : public QDBusVirtualObject {
public:
    struct Item {
        QMap<QString, QString> attributes;
        QByteArray secret;
    };

    FakeSecretService();
    ~FakeSecretService() override;
    // Whether the service owns its name on the bus.
    bool running() const { return running_; }

    // Back to no items, no calls, nothing held or refused (the sessions stay).
    void reset();
    // The calls of `method` ("CreateItem", "SearchItems"...) are taken and answered at `release`.
    void hold(const QString &method) { held_.insert(method); }
    // Answers what was held, and holds nothing more.
    void release();
    int heldCalls() const { return int(waiting_.size()); }
    // The calls of `method` are answered with an error.
    void refuse(const QString &method) { refused_.insert(method); }
    // The open sessions are known no more: a call in one is answered "NoSession".
    void forgetSessions() { session_.clear(); }

    // The items by path.
    std::map<QString, Item> items;
    // Every method called, in order.
    QStringList calls;
    int sessionsOpened = 0;
    // The secret of the one item of `account`, or none.
    std::optional<QByteArray> secretOf(const QString &account) const;
    void addItem(const QString &account, const QByteArray &secret);

    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    QDBusMessage answer(const QDBusMessage &message);
    QDBusConnection bus_;
    bool running_ = false;
    QString session_;
    int nextItem_ = 1;
    QSet<QString> held_;
    QSet<QString> refused_;
    std::vector<QDBusMessage> waiting_;
};

} // namespace pictavo::test
