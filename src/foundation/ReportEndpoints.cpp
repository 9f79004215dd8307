#include "foundation/ReportEndpoints.h"

#include "platform/Defaults.h"

#include <QUuid>
#include <mutex>

namespace pictavo {

namespace {

std::mutex reportBaseMutex;
std::string reportBaseOverride;
std::mutex installIDMutex;

} // namespace

namespace ReportEndpoints {

std::string base() {
    std::lock_guard lock(reportBaseMutex);
    return reportBaseOverride.empty() ? std::string(defaultBase) : reportBaseOverride;
}

void overrideBase(const std::string &b) {
    std::lock_guard lock(reportBaseMutex);
    reportBaseOverride = b;
}

std::string crash() {
    return base() + "/api/crash";
}
std::string improve() {
    return base() + "/api/improve";
}
std::string testlog() {
    return base() + "/api/testlog";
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
