#include "app/shell/CloudCallback.h"

#include "platform/DebugLog.h"

#include <QStringList>

namespace pictavo::CloudCallback {

Hooks &hooks() {
    static Hooks installed;
    return installed;
}

bool handle(const QUrl &address, const Hooks &h) {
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
    if (!h.handleCallback(address))
        return false;
    if (h.showAccountTab)
        h.showAccountTab();
    else
        DebugLog::log("app: the settings window is not installed; the account tab stays shut");
    return true;
}

std::optional<SignInFields> signInFields(const QUrl &address) {
    if (!address.isValid() || address.host() != QLatin1String("auth"))
        return std::nullopt;
    // The query is split by hand: an item without "=" has no value, unlike one with "=" and
    // nothing after it, and "+" is no space in these addresses.
    std::optional<QString> code, state;
    bool sawCode = false, sawState = false;
    const QString query = address.query(QUrl::FullyEncoded);
    for (const QString &item : query.split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype eq = item.indexOf(u'=');
        const QString name =
            QUrl::fromPercentEncoding(item.left(eq < 0 ? item.size() : eq).toUtf8());
        std::optional<QString> value;
        if (eq >= 0)
            value = QUrl::fromPercentEncoding(item.mid(eq + 1).toUtf8());
        if (name == QLatin1String("code") && !sawCode) {
            sawCode = true;
            code = value;
        } else if (name == QLatin1String("state") && !sawState) {
            sawState = true;
            state = value;
        }
    }
    if (!code || code->isEmpty() || !state || state->isEmpty())
        return std::nullopt;
    return SignInFields{*code, *state};
}

} // namespace pictavo::CloudCallback
