#include "foundation/ReportEndpoints.h"

#include "foundation/SettingsKeys.h"
#include "platform/DebugLog.h"
#include "platform/Defaults.h"

#include <QRegularExpression>
#include <cstdlib>

#include <QUrl>
#include <QUuid>
#include <mutex>

namespace pictavo {

namespace {

std::mutex reportBaseMutex;
std::string reportBaseOverride;
std::mutex installIDMutex;

} // namespace

namespace ReportEndpoints {

std::string normalizedBase(const std::string &text) {
    QString trimmed = QString::fromStdString(text).trimmed();
    while (trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    const QUrl url(trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (trimmed.isEmpty() || !url.isValid() || (scheme != "http" && scheme != "https") ||
        url.host().isEmpty() || url.hasQuery() || url.hasFragment())
        return {};
    return trimmed.toStdString();
}

std::string strictOrigin(const std::string &text) {
    static const QRegularExpression origin(QStringLiteral(
        "^https://([A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)*|\\[[0-9A-Fa-f:.]+\\])(:([0-9]{1,5}))?$"));
    const QRegularExpressionMatch m = origin.match(QString::fromStdString(text));
    if (!m.hasMatch())
        return {};
    if (m.capturedLength(4) > 0) {
        const int port = m.captured(4).toInt();
        if (port < 1 || port > 65535)
            return {};
    }
    return text;
}

namespace {
// PICTAVO_CLOUD_ORIGIN, read once; a value of another form is reported and ignored.
const std::string &environmentOrigin() {
    static const std::string origin = [] {
        const char *text = std::getenv("PICTAVO_CLOUD_ORIGIN");
        if (!text || !*text)
            return std::string();
        std::string strict = strictOrigin(text);
        if (strict.empty())
            DebugLog::log("reports: PICTAVO_CLOUD_ORIGIN is not of the form https://host[:port]; "
                          "ignored");
        return strict;
    }();
    return origin;
}
} // namespace

std::string base() {
    {
        std::lock_guard lock(reportBaseMutex);
        if (!reportBaseOverride.empty())
            return reportBaseOverride;
    }
    if (!environmentOrigin().empty())
        return environmentOrigin();
    return normalizedBase(
        Defaults::standard().string(SettingsKeys::reportServerAddress).value_or(""));
}

void overrideBase(const std::string &b) {
    std::lock_guard lock(reportBaseMutex);
    reportBaseOverride = b;
}

namespace {
std::string endpoint(const char *path) {
    const std::string b = base();
    return b.empty() ? std::string() : b + path;
}
} // namespace

std::string crash() {
    return endpoint("/api/crash");
}
std::string improve() {
    return endpoint("/api/improve");
}
std::string testlog() {
    return endpoint("/api/testlog");
}

} // namespace ReportEndpoints

namespace CrashConfig {

std::string installID() {
    // Reporters on different threads ask at the same time on a first launch: one identifier.
    std::lock_guard lock(installIDMutex);
    Defaults &d = Defaults::standard();
    if (auto id = d.string(installIDKey))
        return *id;
    const std::string id =
        QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
    d.setString(installIDKey, id);
    return id;
}

} // namespace CrashConfig

} // namespace pictavo
