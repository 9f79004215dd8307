#include "foundation/ReportEndpoints.h"

#include "foundation/SettingsKeys.h"
#include "platform/Defaults.h"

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

std::string base() {
    {
        std::lock_guard lock(reportBaseMutex);
        if (!reportBaseOverride.empty())
            return reportBaseOverride;
    }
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
