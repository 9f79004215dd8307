/*
 * Posts saved crash reports to the configured address one by one and clears them from their
 * folder. sendPending reads the pending list, the user's switch and the address once, before its
 * loop, so a change made meanwhile counts from the next call. Each report is built by report,
 * offered once and its file removed, whatever the answer was.
 */
#include "foundation/CrashReporter.h"

#include "foundation/ReportEndpoints.h"
#include "foundation/SettingsKeys.h"
#include "platform/DebugLog.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/HttpClient.h"
#include "platform/SystemInfo.h"
#include "platform/Utf8.h"

namespace pictavo {

bool CrashReporter::enabled() {
    return Defaults::standard()
        .boolValue(enabledKey)
        .value_or(SettingsKeys::crashReportingEnabled.defaultValue);
}

nlohmann::json CrashReporter::report(const CrashCatcher::Pending &p) {
    // The array of frames is dumped to text first, so the body holds it as one escaped string and
    // not as a nested array. Broken UTF-8 in a frame is replaced here; the default error handler
    // would throw.
    std::string callStack =
        nlohmann::json(p.frames).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (!isValidUtf8(callStack))
        callStack.clear();
    return nlohmann::json{{"type", "crash"},
                          {"app", "pictavo"},
                          {"installID", CrashConfig::installID()},
                          {"appVersion", SystemInfo::appVersion()},
                          {"build", SystemInfo::appBuild().value_or("?")},
                          {"osVersion", p.osVersion},
                          {"arch", p.arch},
                          {"callStack", callStack},
                          {"signal", p.signal}};
}

int CrashReporter::sendPending(const std::filesystem::path &folder) {
    const auto pending = CrashCatcher::pending(folder);
    const bool on = enabled();
    const std::string url = on ? ReportEndpoints::crash() : std::string();
    if (on && url.empty()) {
        // Allowed but nowhere to go: the reports stay in their folder for the user to read or
        // for a later launch once an address is set.
        if (!pending.empty())
            DebugLog::log("crash: no report address set; " + std::to_string(pending.size()) +
                          " report(s) kept in " + folder.string());
        return 0;
    }
    int sent = 0;
    for (const auto &p : pending) {
        if (on) {
            HttpRequest request;
            request.method = "POST";
            request.url = url;
            request.timeoutSeconds = requestTimeoutSeconds;
            request.headers.emplace_back("Content-Type", "application/json");
            request.body = report(p).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            // One at a time, so the service receives them in the order they happened.
            const HttpResponse r =
                HttpClient::shared().perform(std::move(request), requestTimeoutSeconds + 5);
            // Status 0 is logged and nothing more: the report still counts in the result and its
            // file still goes.
            if (r.status == 0)
                DebugLog::log("crash: report upload failed: " + r.error);
            ++sent;
        }
        // Reached with reporting off as well, which is how unsent reports are dropped. The error
        // code overload does not throw, so one stubborn file does not stop the rest.
        std::error_code ec;
        std::filesystem::remove(p.file, ec);
    }
    return sent;
}

void CrashReporter::sendPendingInBackground(const std::filesystem::path &folder) {
    // The path is captured by value because the caller's reference may be gone when the task runs.
    Dispatch::background([folder] { sendPending(folder); });
}

} // namespace pictavo
