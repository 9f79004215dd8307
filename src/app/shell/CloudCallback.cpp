#include "app/shell/CloudCallback.h"

#include "platform/DebugLog.h"

#include <QUrl>

namespace pictavo::CloudCallback {

Hooks &hooks() {
    static Hooks installed;
    return installed;
}

bool handle(const QString &text, const Hooks &h) {
    const QUrl address(text);
    if (!address.isValid() || address.isRelative()) {
        DebugLog::log("app: a handed-over text is no address; dropped");
        return false;
    }
    if (address.scheme() != QLatin1String(scheme)) {
        DebugLog::log("app: an address of scheme " + address.scheme().toStdString() +
                      " is not ours; dropped");
        return false;
    }
    if (!h.handleCallback) {
        DebugLog::log("app: no cloud account is installed; dropped the callback");
        return false;
    }
    if (!h.handleCallback(text))
        return false;
    if (h.showAccountTab)
        h.showAccountTab();
    else
        DebugLog::log("app: the settings window is not installed; the account tab stays shut");
    return true;
}

} // namespace pictavo::CloudCallback
