/*
 * Starts the commands that need a long wait or a canvas and answers each through a completion
 * callback. start() picks the handler by command name. Image generation and the model download run
 * on a detached thread and come back through Dispatch::onMain, while a cut-out is handed to
 * MattingOps with a test of whether its editor still shows the same content. Requests that cannot
 * run are answered at once with a failure reply. The token source and the waits are read from
 * hooks() when a command starts, so they must be set before that.
 */
#include "control/commands/MattingCommands.h"

#include "canvas/CanvasView.h"
#include "canvas/automation/MattingOps.h"
#include "canvas/automation/ObjectIds.h"
#include "canvas/automation/OptionReaders.h"
#include "control/args/FailureReply.h"
#include "control/commands/CommandHost.h"
#include "media/KreaClient.h"
#include "media/MattingStore.h"
#include "platform/Dispatch.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <memory>
#include <thread>

namespace pictavo::MattingCommands {

namespace {

using json = nlohmann::json;
namespace A = OptionReaders;

// Blocking work on a thread of its own, so a long request never holds a pool worker.
void detached(std::function<void()> work) {
    // Nothing joins this thread, so the work must own all it uses, and an exception leaving it
    // would end the process through std::terminate.
    std::thread(std::move(work)).detach();
}

void generateImage(const json &request, Completion completion) {
    const std::string prompt = A::string(request, "prompt", "");
    if (prompt.empty()) {
        completion(failureReply("prompt required"));
        return;
    }
    // Calling an empty std::function throws, so a missing hook counts as signed out.
    const std::optional<std::string> token =
        hooks().cloudToken ? hooks().cloudToken() : std::nullopt;
    if (!token) {
        completion(failureReply(signedOutText));
        return;
    }
    // The arguments are read while the lambda is built, on the calling thread; the worker gets
    // copies and never touches the request.
    detached([prompt, token, aspect = A::string(request, "aspect_ratio", "4:5"),
              model = A::string(request, "model", "turbo"),
              resolution = A::string(request, "resolution", "1K"),
              completion = std::move(completion)] {
        KreaClient::Result result = KreaClient::generate(prompt, aspect, model, resolution, token);
        Dispatch::onMain([result = std::move(result), completion] {
            if (result.path) {
                completion({{"ok", true},
                            {"path", *result.path},
                            {"url", result.url},
                            {"note", generatedNote}});
                return;
            }
            // An empty error text would tell the caller nothing, so the general one takes its
            // place.
            completion(failureReply(result.error.empty() ? generationFailedText : result.error));
        });
    });
}

void matting(const std::string &cmd, const json &request, CommandEditor *editor,
             Completion completion) {
    if (!editor) {
        completion(failureReply("no editor"));
        return;
    }
    // Without a whole number the index is -1, which is no position in the list. A numeric "id"
    // overrides the index, and an "id" of another type is ignored.
    std::int64_t index = A::wholeNumber(request, "index").value_or(-1);
    if (const json *id = A::find(request, "id"); id && id->is_number()) {
        const auto found = editor->objectIds().debugIndex(A::integer(request, "id", 0));
        if (!found) {
            completion(failureReply("image id not found"));
            return;
        }
        index = *found;
    }
    CanvasView &canvas = editor->canvas();
    QPointer<CanvasView> shown(&canvas);
    const std::string key = editor->terminalContentKey();
    // "removeObjectBg" is tied to one model and ignores a "model" in the request; only
    // "setMatting" reads it.
    const std::string model =
        cmd == "removeObjectBg" ? std::string("vision") : A::string(request, "model", "isnet");
    // The editor owns its canvas: while the canvas lives, so does the editor.
    auto isCurrent = [editor, shown, key] {
        // The pointer test must come first: once the canvas is gone, `editor` may dangle and must
        // not be dereferenced.
        return shown && &editor->canvas() == shown.data() && editor->terminalContentKey() == key;
    };
    MattingOps::applyMattingObjectAsync(
        canvas, editor->objectIds(), index, model, A::boolean(request, "enabled", true), false,
        hooks().mattingTimeoutSeconds, std::move(isCurrent), std::move(completion));
}

void downloadMatting(const json &request, Completion completion) {
    const std::string model = A::string(request, "model", "");
    const auto start = std::chrono::steady_clock::now();
    // The first of the time-out and the result answers; main thread only.
    auto answered = std::make_shared<bool>(false);
    // The timer and the worker hold separate copies of this lambda; the shared pointer lets both
    // see one flag, so the later reply is dropped.
    auto gated = [answered, completion = std::move(completion)](json reply) {
        if (*answered)
            return;
        *answered = true;
        completion(std::move(reply));
    };
    // The time-out only answers the caller, here after seconds turned to milliseconds (150 gives
    // 150000). The download thread runs on.
    QTimer::singleShot(int(hooks().downloadWaitSeconds * 1000.0), QCoreApplication::instance(),
                       [gated] { gated(failureReply(downloadTimeoutText)); });
    detached([model, start, gated] {
        const std::optional<std::filesystem::path> path = MattingStore::ensureModel(model);
        const double sec =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        Dispatch::onMain([path, sec, gated] {
            // A failure carries no text of its own: the reply encoder gives it the generic one.
            gated({{"ok", path.has_value()},
                   {"path", path ? path->string() : std::string()},
                   {"sec", sec}});
        });
    });
}

} // namespace

Hooks &hooks() {
    static Hooks h;
    return h;
}

// When the result is false the completion has not been called, so the caller still owes the
// answer.
bool start(const std::string &cmd, const json &request, CommandEditor *target,
           Completion completion) {
    if (cmd == "generateImage")
        generateImage(request, std::move(completion));
    else if (cmd == "setMatting" || cmd == "removeObjectBg")
        matting(cmd, request, target, std::move(completion));
    else if (cmd == "downloadMatting")
        downloadMatting(request, std::move(completion));
    else
        return false;
    return true;
}

} // namespace pictavo::MattingCommands
