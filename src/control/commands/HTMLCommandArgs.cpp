/*
 * Reads and checks the arguments of the HTML commands and words the notes about them. source()
 * finds the HTML inline or through readHTMLFile() and returns either the text or a finished
 * failure reply. applyAnimWindow() and withIgnoredKeys() serve the end of a command, when the
 * object exists and the reply is being put together.
 */
#include "control/commands/HTMLCommandArgs.h"

#include "canvas/automation/BulkConfig.h"
#include "canvas/automation/OptionReaders.h"
#include "canvas/automation/SceneStateHash.h"
#include "control/args/FailureReply.h"
#include "control/args/PathArgs.h"
#include "foundation/Settings.h"
#include "platform/UserFileRead.h"

#include <QDir>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>

namespace pictavo::HTMLCommandArgs {

const ArgTables::KeySet &staticKnownKeys() {
    static const ArgTables::KeySet keys{
        "cmd", "sessionId", "token", "id",      "index",    "html",   "htmlPath", "x",        "y",
        "w",   "h",         "scale", "animTIn", "animTOut", "fadeIn", "fadeOut",  "decompose"};
    return keys;
}

const ArgTables::KeySet &animKnownKeys() {
    static const ArgTables::KeySet keys{
        "cmd",   "sessionId", "token",    "id",     "index",   "html",     "htmlPath",
        "x",     "y",         "w",        "h",      "scale",   "duration", "fps",
        "below", "animTIn",   "animTOut", "fadeIn", "fadeOut", "scenes",   "convert"};
    return keys;
}

// The chosen set decides what counts as unknown: "duration" is reported for a still but accepted
// for an animation. A request that is not an object has no keys to report.
std::vector<std::string> ignoredKeys(const json &request, bool animated) {
    std::vector<std::string> out;
    if (!request.is_object())
        return out;
    const ArgTables::KeySet &known = animated ? animKnownKeys() : staticKnownKeys();
    // The size test keeps front() off an empty string, so an empty key is itself reported as
    // ignored.
    for (const auto &[key, value] : request.items())
        if (!known.count(key) && !ArgTables::transportKeys().count(key) &&
            !(key.size() > 0 && key.front() == '_'))
            out.push_back(key);
    // Byte order of UTF-8 is code-point order.
    std::sort(out.begin(), out.end());
    return out;
}

json withIgnoredKeys(json reply, const json &request, bool animated) {
    const std::vector<std::string> ignored = ignoredKeys(request, animated);
    if (!ignored.empty())
        reply["ignoredKeys"] = ignored;
    return reply;
}

std::optional<QString> readHTMLFile(const std::string &sent) {
    std::filesystem::path path;
    // Only "~" alone or followed by a slash means the home folder; a name such as "~bob" goes
    // through the normal path rules. "~/a.html" gives "a.html" below home, and "~/" gives home
    // itself.
    if (sent == "~" || sent.rfind("~/", 0) == 0)
        path = std::filesystem::path(QDir::homePath().toStdString()) /
               std::filesystem::path(sent.size() > 2 ? sent.substr(2) : std::string());
    else
        path = PathArgs::resolved(sent, Settings::shared().exportDirectory());
    // A FIFO or device would hold the main thread; a huge file would fill memory.
    const UserFileRead::Result read = UserFileRead::read(path, maxHTMLFileBytes);
    if (!read.bytes || read.bytes->isEmpty())
        return std::nullopt;
    // Stateless makes a sequence cut off at the end of the file an error instead of a remainder
    // kept for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding happens when the result is converted to a QString, so hasError() can be asked
    // only after this line. A file holding nothing but a byte order mark decodes to empty text,
    // which the next test catches.
    QString text = utf8.decode(*read.bytes);
    if (utf8.hasError() || text.isEmpty())
        return std::nullopt;
    return text;
}

std::string unreadablePathText(const std::string &sent) {
    return "htmlPath unreadable: " + sent;
}

std::variant<QString, json> source(const json &request) {
    QString html = QString::fromStdString(OptionReaders::string(request, "html", ""));
    // Inline HTML wins, and the path is not looked at when both are given. An empty "html" counts
    // as missing and falls through to "htmlPath".
    if (html.isEmpty()) {
        const std::string path = OptionReaders::string(request, "htmlPath", "");
        if (!path.empty()) {
            std::optional<QString> text = readHTMLFile(path);
            // A path that was given but cannot be read gets its own error, so the client is not
            // told that the HTML is missing.
            if (!text)
                return failureReply(unreadablePathText(path));
            html = std::move(*text);
        }
    }
    if (html.isEmpty())
        return failureReply(missingHTMLText);
    return html;
}

json applyAnimWindow(const json &request, std::int64_t index, CanvasView &view) {
    json window = json::object();
    // Only the keys that were given enter the window, so the configuration call does not mention
    // the others. With index -1 nothing is applied and the values are just returned.
    for (const char *key : {"animTIn", "animTOut", "fadeIn", "fadeOut"})
        if (const auto v = OptionReaders::optionalNumberOrFlag(request, key))
            window[key] = double(*v);
    if (!window.empty() && index >= 0)
        BulkConfig::debugConfigAnnoAudited(view, index, window);
    return window;
}

std::optional<std::string> timingNote(std::optional<double> tIn, std::optional<double> tOut,
                                      double duration, bool durationGiven) {
    // Written as a negated comparison so that a NaN bound also ends here. The comparison below
    // uses the same form.
    if (!tIn || !tOut || !(*tIn < *tOut))
        return std::nullopt;
    const double window = *tOut - *tIn;
    if (!(std::fabs(window - duration) > 0.05))
        return std::nullopt;
    // Rounding is for the text alone; the comparison used the exact window. A window of 5.999 s is
    // shown as 6.
    const std::string w = SceneStateHash::shortestDecimal(std::round(window * 100) / 100);
    const std::string d = SceneStateHash::shortestDecimal(duration);
    // With a window from 2 to 8 s, a duration of 3 gives the hold note and a duration of 10 the
    // cut-off note. The capped text is kept for a length of 30 s that the client did not ask for,
    // as with a 45 s window.
    if (durationGiven || duration < 30) {
        if (window > duration)
            return "duration " + d + "s is shorter than the display window " + w +
                   "s — the clip holds its last frame for the rest of the window (the hold "
                   "pattern: fine for entrance + static hold; exit with fadeOut)";
        return "duration " + d + "s is longer than the display window " + w +
               "s — the clip is cut off at animTOut. Keep duration <= animTOut - animTIn";
    }
    return "the clip length is capped at 30s, so this " + w +
           "s window holds the last frame after 30s. For a long lower-third render only the "
           "entrance (e.g. duration:1.5) — the last frame holds for the rest of the window — and "
           "exit with fadeOut";
}

} // namespace pictavo::HTMLCommandArgs
