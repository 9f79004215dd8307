#pragma once

#include "app/ShortcutIntents.h"

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <functional>
#include <string>

namespace pictavo {

// The Shortcuts actions on the session bus: the name "com.zantrel.Pictavo", the object
// "/com/zantrel/Pictavo" and the interface "com.zantrel.Pictavo.Shortcuts" with CaptureArea,
// CaptureWindow, PerformShortcut (a hot-key action's stored name: what its hot key does),
// OpenLatestCapture (→ path), AddText (text, options a{sv} with optional "x"
// and "y" → index) and RunControlCommand (cmd, argsJSON → reply text). Each method also takes
// the control token as one more string argument at the end; while the control server requires
// its token, a call without it (or with another) is refused like a control request, since these
// actions reach the same commands. A failed action answers the error "com.zantrel.Pictavo.Error"
// with the action's message.
class ApplicationInterface;

class ShortcutsBus : public QDBusVirtualObject {
public:
    static constexpr const char *serviceName = "com.zantrel.Pictavo";
    static constexpr const char *objectPath = "/com/zantrel/Pictavo";
    static constexpr const char *interfaceName = "com.zantrel.Pictavo.Shortcuts";
    static constexpr const char *errorName = "com.zantrel.Pictavo.Error";

    // Whether a call carrying this token may run (the control server's rule).
    using TokenCheck = std::function<bool(const std::string &token)>;
    static constexpr const char *tokenRefusal =
        "control token required — pass the content of the control.token file as the last "
        "argument (pictavo --action does so), or turn the token off in Settings › MCP";

    ShortcutsBus(ShortcutIntents &actions, TokenCheck tokenAccepted, QObject *parent = nullptr);

    // Registers the object and takes the name on the connection; false (and a log line) when
    // the bus refuses, for example because another instance holds the name.
    bool registerOn(QDBusConnection connection);
    // Also serves org.freedesktop.Application on the same object (the single instance).
    void setApplicationInterface(ApplicationInterface *application) { application_ = application; }

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    ShortcutIntents &actions_;
    TokenCheck tokenAccepted_;
    ApplicationInterface *application_ = nullptr;
};

} // namespace pictavo
