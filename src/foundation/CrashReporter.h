#pragma once

#include "platform/CrashCatcher.h"

#include <filesystem>
#include <nlohmann/json.hpp>

namespace pictavo {

// Sends the reports CrashCatcher left behind: at launch, one POST to "/api/crash" of the report
// address the user set, per pending report, oldest first, each removed once it was offered.
// Crash reporting is off until the user turns it on ("crashReportingEnabled"); while it is off
// the pending reports are removed unsent. While it is on but no address is set, nothing is sent
// and the reports stay in their folder. Nothing is retried: a report lost in transit is gone.
class CrashReporter {
public:
    static constexpr const char *enabledKey = "crashReportingEnabled";
    static constexpr double requestTimeoutSeconds = 60;

    // Whether crash reports may be sent: true only when the default holds the Boolean true.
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
