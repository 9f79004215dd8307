#pragma once

#include "platform/portal/PortalRequest.h"
#include "platform/portal/PortalSession.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace pictavo::Portal {

inline const QString kGlobalShortcutsInterface =
    QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
// Creating the session asks nothing of the user; binding may show the desktop's dialog.
inline constexpr std::chrono::milliseconds kSessionTimeout{10000};
inline constexpr std::chrono::milliseconds kBindTimeout{120000};

// Whether the desktop's portal offers global shortcuts (it answers for the interface's version).
bool globalShortcutsOffered(const QDBusConnection &bus);

// One shortcut as the portal takes it: an id of ours, what it does (shown in the desktop's
// dialog), and the combination we would like, in the portal's trigger syntax ("CTRL+SHIFT+a").
struct GlobalShortcut {
    QString id;
    QString description;
    QString preferredTrigger; // may be empty: the desktop chooses or asks
};

// What the desktop bound: the id and how it describes the trigger it gave it.
struct BoundShortcut {
    QString id;
    QString triggerDescription;
};

// A session of org.freedesktop.portal.GlobalShortcuts: the shortcuts bound in it press and
// release through the Activated and Deactivated signals, delivered to the handlers on the main
// thread. Closing the object closes the session (its shortcuts go).
class GlobalShortcutsSession : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const QString &id)>;

    // Creates a session; null with `error` (English) set when the portal does not answer or
    // refuses.
    static std::unique_ptr<GlobalShortcutsSession>
    open(const QDBusConnection &bus, std::string *error,
         std::chrono::milliseconds timeout = kSessionTimeout);
    ~GlobalShortcutsSession() override;

    QString handle() const { return session_.handle(); }
    void onActivated(Handler handler) { activated_ = std::move(handler); }
    void onDeactivated(Handler handler) { deactivated_ = std::move(handler); }

    // Binds the whole set (the desktop may ask the user, once); `bound` receives what it bound.
    Answer bind(const std::vector<GlobalShortcut> &shortcuts, std::vector<BoundShortcut> *bound,
                std::chrono::milliseconds timeout = kBindTimeout);

private slots:
    void onActivatedSignal(const QDBusObjectPath &session, const QString &id, qulonglong time,
                           const QVariantMap &options);
    void onDeactivatedSignal(const QDBusObjectPath &session, const QString &id, qulonglong time,
                             const QVariantMap &options);

private:
    GlobalShortcutsSession(QDBusConnection bus, QString handle);

    PortalSession session_; // closed after the signals are let go
    Handler activated_, deactivated_;
};

// The portal's trigger text for a combination of Qt modifiers and a key name ("a", "F5",
// "Print"): "CTRL+ALT+SHIFT+LOGO+a" with the modifiers present, in that order.
QString triggerText(bool ctrl, bool alt, bool shift, bool logo, const QString &key);

} // namespace pictavo::Portal
