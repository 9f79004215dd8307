/*
 * Turns each action into either a direct call of an environment callback or a JSON request that is
 * serialised and given to the control dispatcher. Synchronous requests go through `run`, whose
 * reply the caller inspects; opening a video uses the asynchronous route instead. Failures that
 * the user should see leave as PictavoIntentError, with the text already translated. Optional
 * callbacks are tested before use, but `handle` is called without a test and must be set.
 */
#include "app/ShortcutIntents.h"

#include "control/server/ReplyEncoder.h"
#include "foundation/Localization.h"

#include <QString>

namespace pictavo {

namespace {

using json = nlohmann::json;

// The compact text of a request, or nothing when it has no JSON form.
std::optional<std::string> serialise(const json &request) {
    std::string text;
    if (!ReplyEncoder::write(request, text))
        return std::nullopt;
    return text;
}

// Gives a value only for a JSON integer: 12 is accepted, while 12.0, "12" and a missing key all
// give nothing.
std::optional<std::int64_t> integer(const json &reply, const char *key) {
    const auto it = reply.find(key);
    if (it == reply.end() || !it->is_number_integer())
        return std::nullopt;
    return it->get<std::int64_t>();
}

} // namespace

ShortcutIntents::ShortcutIntents(ShortcutEnvironment environment) : env_(std::move(environment)) {}

json ShortcutIntents::run(const json &request) {
    const auto line = serialise(request);
    // A request that cannot be written never reaches the dispatcher. It gets a reply of the usual
    // ok/error form, so callers need no separate path.
    if (!line)
        return {{"ok", false}, {"error", "bad args"}};
    return env_.handle(*line);
}

void ShortcutIntents::captureArea() {
    if (!env_.captureArea)
        throw PictavoIntentError(LE(captureUnavailableText).toStdString());
    env_.captureArea();
}

void ShortcutIntents::captureWindow() {
    if (!env_.captureWindow)
        throw PictavoIntentError(LE(captureUnavailableText).toStdString());
    env_.captureWindow();
}

bool ShortcutIntents::performShortcut(std::string_view rawName) {
    // The name is resolved before the callback is tested, so an unknown name answers false even
    // where hot-key actions are not wired.
    const auto action = ShortcutActions::fromRaw(rawName);
    if (!action)
        return false;
    if (!env_.performShortcut)
        throw PictavoIntentError(LE(captureUnavailableText).toStdString());
    env_.performShortcut(*action);
    return true;
}

std::string ShortcutIntents::openLatestCapture() {
    const auto file = env_.newestCapture ? env_.newestCapture() : std::nullopt;
    if (!file)
        throw PictavoIntentError(LE(noCapturesText).toStdString());
    // Without the callback the file is treated as an image.
    const bool video = env_.isEditableAsVideo && env_.isEditableAsVideo(*file);
    const json request{{"cmd", video ? "openVideo" : "openImage"}, {"path", file->string()}};
    if (video) {
        // The action does not wait for the video to load.
        if (const auto line = serialise(request))
            env_.handleAsync(*line, [](json) {});
    } else {
        run(request);
    }
    if (env_.activate)
        env_.activate();
    return file->string();
}

std::int64_t ShortcutIntents::addText(const std::string &text, std::optional<double> x,
                                      std::optional<double> y) {
    // Asks for the open document first, because the same reply also carries the pixel size used
    // for the default position.
    const json current = run({{"cmd", "currentFile"}});
    const auto open = current.find("open");
    if (open == current.end() || !open->is_boolean() || !open->get<bool>())
        throw PictavoIntentError(LE(noEditorText).toStdString());
    // Each missing coordinate defaults to the middle on its own axis. For a 1920 by 1080 document
    // with only x = 100 given, the text goes to (100, 540). A reply without an integer size counts
    // as 0, which puts the default at 0.
    const double px = x ? *x : static_cast<double>(integer(current, "pixelW").value_or(0)) * 0.5;
    const double py = y ? *y : static_cast<double>(integer(current, "pixelH").value_or(0)) * 0.5;
    const json reply = run({{"cmd", "addText"}, {"x", px}, {"y", py}, {"text", text}});
    const auto ok = reply.find("ok");
    if (ok != reply.end() && ok->is_boolean() && ok->get<bool>())
        return integer(reply, "index").value_or(-1);
    // The dispatcher's own message is preferred; the general text is used only when the reply has
    // no string under "error".
    const auto error = reply.find("error");
    throw PictavoIntentError(error != reply.end() && error->is_string()
                                 ? error->get<std::string>()
                                 : LE(addTextFailedText).toStdString());
}

std::string ShortcutIntents::runControlCommand(const std::string &cmd,
                                               const std::string &argsJSON) {
    json request = json::object();
    const std::string trimmed = QString::fromStdString(argsJSON).trimmed().toStdString();
    if (!trimmed.empty()) {
        // With exceptions turned off, malformed text yields a discarded value, which is not an
        // object. So broken JSON and valid non-objects such as [1] end in the same error. Blank
        // arguments skip the parse and leave an empty object.
        request = json::parse(trimmed, nullptr, false);
        if (!request.is_object())
            throw PictavoIntentError(LE(argsNotObjectText).toStdString() + argsJSON);
    }
    // Set after the parse, so a "cmd" key inside the arguments is overwritten by the `cmd`
    // parameter.
    request["cmd"] = cmd;
    const json reply = run(request);
    // nlohmann's objects keep their keys sorted, which is the order this text wants.
    std::string text;
    if (!ReplyEncoder::write(reply, text))
        return {};
    return text;
}

} // namespace pictavo
