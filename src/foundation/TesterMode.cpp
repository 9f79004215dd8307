/*
 * Joins the app log's tail with the system log, cuts the text to size and posts it as JSON.
 * Starting while the mode is on, or switching it on, arms a repeating timer and uploads at once.
 * Uploads are chained through lastExport_: each asks for the system log since the one before, and
 * the time is also stored in the defaults so that the chain continues after a restart. The
 * background job works on captured values and static functions, not on the object's members.
 */
#include "foundation/TesterMode.h"

#include "foundation/ReportEndpoints.h"
#include "platform/DebugLog.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/HttpClient.h"
#include "platform/JournalExport.h"
#include "platform/SystemInfo.h"
#include "platform/Utf8.h"

#include <chrono>
#include <ctime>
#include <nlohmann/json.hpp>

namespace pictavo {

namespace {

double testerNow() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

} // namespace

TesterMode &TesterMode::shared() {
    static TesterMode mode;
    return mode;
}

TesterMode::TesterMode() : TesterMode(Options{}) {}

TesterMode::TesterMode(Options options) : options_(std::move(options)) {
    if (!options_.exportSystemLog)
        options_.exportSystemLog = [](double since) {
            return JournalExport::ownProcessSince(since);
        };
    Defaults &d = Defaults::standard();
    enabled_ = d.boolValue(enabledKey).value_or(false);
    // With no stored time the first export reaches back one default period, 1800 seconds, instead
    // of to 1970.
    lastExport_ = d.date(lastExportKey).value_or(testerNow() - defaultPeriodSeconds);
}

TesterMode::~TesterMode() = default;

std::string TesterMode::appVersion() {
    const std::string v = SystemInfo::appVersion();
    return v.empty() ? "dev" : v;
}

std::string TesterMode::appBuild() {
    return SystemInfo::appBuild().value_or("0");
}

void TesterMode::start() {
    if (!enabled_)
        return;
    DebugLog::log("tester: session start (v" + appVersion() + " build " + appBuild() + ")");
    scheduleTimer();
    upload();
}

void TesterMode::toggle() {
    const bool on = !enabled_;
    Defaults::standard().setBool(enabledKey, on);
    setEnabled(on);
    if (on) {
        DebugLog::log("tester: mode ON");
        scheduleTimer();
        upload();
    } else {
        DebugLog::log("tester: mode OFF");
        // upload() does not look at enabled_, so this last one goes out although the mode is
        // already off.
        upload();
        timer_.reset();
    }
}

void TesterMode::setEnabled(bool on) {
    enabled_ = on;
    const auto observers = observers_; // an observer may unobserve itself
    // An observer removed by an earlier one in this round is still called, because the copy holds
    // it.
    for (const auto &[token, observer] : observers)
        observer(on);
}

int TesterMode::observe(std::function<void(bool)> observer) {
    const int token = nextToken_++;
    observers_.emplace(token, std::move(observer));
    return token;
}

void TesterMode::unobserve(int token) {
    observers_.erase(token);
}

void TesterMode::scheduleTimer() {
    // Assigning the pointer destroys an earlier timer, so repeated calls never leave two running.
    timer_ = std::make_unique<QTimer>();
    timer_->setInterval(int(options_.periodSeconds * 1000));
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { upload(); });
    timer_->start();
}

std::string TesterMode::sinceDescription(double seconds) {
    const std::time_t t = std::time_t(seconds);
    std::tm tm{};
    // gmtime_r gives UTC, which is what makes the fixed "+0000" below true in any local time zone.
    // Fractions of a second are already dropped by the cast.
    gmtime_r(&t, &tm);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S +0000", &tm);
    return buf;
}

std::string TesterMode::buildLogText(const std::string &tail, double since,
                                     const std::string &systemLog) {
    return "== app log (DebugLog) ==\n" + tail + "\n\n== unified log (own process, since " +
           sinceDescription(since) + ") ==\n" + systemLog;
}

std::string TesterMode::cutToUploadLimit(const std::string &text) {
    // Cut by bytes, at a character boundary: a character count would let a Japanese log grow
    // to three times the limit.
    return std::string(utf8SuffixBytes(text, uploadLimitBytes));
}

void TesterMode::upload() {
    const double since = lastExport_;
    // The new start is set before the background work begins, so an upload that follows closely
    // does not ask for the same stretch again.
    lastExport_ = testerNow();
    Defaults::standard().setDate(lastExportKey, lastExport_);
    std::string tail = DebugLog::tail();
    // The tail is read here, on the calling thread, and moved in. No `this` is captured, so the
    // job may outlive the object.
    Dispatch::background([tail = std::move(tail), since, exportLog = options_.exportSystemLog] {
        // The cut keeps the end of the text, so in an overlong one the app-log section, which
        // stands first, is the first to go.
        const std::string text = cutToUploadLimit(buildLogText(tail, since, exportLog(since)));
        std::string body;
        try {
            // Log bytes need not be valid UTF-8: the replace handler writes U+FFFD for bad ones,
            // where the default handler would throw and lose the upload.
            body = nlohmann::json{
                {"type", "testlog"},
                {"app", "pictavo"},
                {"installID", CrashConfig::installID()},
                {"appVersion", appVersion()},
                {"build", appBuild()},
                {"osVersion", SystemInfo::osVersion()},
                {"log",
                 text}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        } catch (const std::exception &) {
            return;
        }
        HttpRequest request;
        request.method = "POST";
        request.url = ReportEndpoints::testlog();
        if (request.url.empty()) {
            DebugLog::log("tester: no report address set; the log stays on this computer");
            return;
        }
        request.timeoutSeconds = requestTimeoutSeconds;
        request.headers.emplace_back("Content-Type", "application/json");
        request.body = std::move(body);
        HttpClient::shared().start(std::move(request), nullptr);
    });
}

} // namespace pictavo
