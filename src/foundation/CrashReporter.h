#pragma once

#include "platform/CrashCatcher.h"

#include <filesystem>
#include <nlohmann/json.hpp>

namespace pictavo {

// Sends the reports CrashCatcher left behind: at launch, one POST to the cloud service's
// "/api/crash" per pending report, oldest first, each removed once it was offered. While the
// user has turned crash reporting off ("crashReportingEnabled" false) the pending reports are
// removed unsent. Nothing is retried: a report lost in transit is gone.
class CrashReporter {
public:
    static constexpr const char *enabledKey = "crashReportingEnabled";
    static constexpr double requestTimeoutSeconds = 60;

    // Whether crash reports may be sent: false only when the default holds the Boolean false.
    static bool enabled();

    // The report body of one pending crash: "type", "app", "installID", "appVersion", "build",
    // "osVersion", "arch", "callStack" (the frames as JSON text), and "signal".
    static nlohmann::json report(const CrashCatcher::Pending &pending);

    // Sends (or, while reporting is off, drops) every pending report of `folder`, one after
    // another; blocks until each was answered or timed out. Returns the number sent.
    static int sendPending(const std::filesystem::path &folder = CrashCatcher::defaultFolder());
    // The same on a background thread; returns at once (used at launch).
    static void
    sendPendingInBackground(const std::filesystem::path &folder = CrashCatcher::defaultFolder());
};

} // namespace pictavo
