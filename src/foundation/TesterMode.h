#pragma once

#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace pictavo {

// Opt-in tester mode: while on, the recent diagnostic log and this process's journal entries go
// to "/api/testlog" of the report address the user set (nowhere while none is set) at start(),
// every 30 minutes and at each switch (the switch off sends one last upload, then stops). Lives on
// the main thread; the log export, encoding and request run in the background.
class TesterMode {
public:
    static constexpr const char *enabledKey = "testerModeEnabled";
    static constexpr const char *lastExportKey = "testerLastExport";
    static constexpr double defaultPeriodSeconds = 1800;
    static constexpr std::size_t uploadLimitBytes = 700000;
    static constexpr double requestTimeoutSeconds = 60;

    struct Options {
        double periodSeconds = defaultPeriodSeconds;
        // This process's system log since a time (seconds since 1970).
        std::function<std::string(double since)> exportSystemLog;
    };

    static TesterMode &shared();
    TesterMode();
    explicit TesterMode(Options options);
    ~TesterMode();
    TesterMode(const TesterMode &) = delete;
    TesterMode &operator=(const TesterMode &) = delete;

    bool enabled() const { return enabled_; }
    void start();
    void toggle();

    // Observers of `enabled`, called on the main thread after each change.
    int observe(std::function<void(bool)> observer);
    void unobserve(int token);

    // "dev" and "0" when the build names no version or build.
    static std::string appVersion();
    static std::string appBuild();

    // The uploaded text: the app-log section, then the system-log section since `since`.
    static std::string buildLogText(const std::string &tail, double since,
                                    const std::string &systemLog);
    // The last 700,000 bytes of `text`, starting on a character boundary.
    static std::string cutToUploadLimit(const std::string &text);
    // `seconds` as "2025-01-31 09:05:07 +0000".
    static std::string sinceDescription(double seconds);

private:
    void scheduleTimer();
    void upload();
    void setEnabled(bool on);

    Options options_;
    bool enabled_ = false;
    double lastExport_ = 0;
    std::unique_ptr<QTimer> timer_;
    std::map<int, std::function<void(bool)>> observers_;
    int nextToken_ = 1;
};

} // namespace pictavo
