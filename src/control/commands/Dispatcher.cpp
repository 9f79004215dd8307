/*
 * Takes a control request through one chain of steps and returns its JSON reply. The public entry
 * points all lead to the private three-argument handleCommand, and startImageCommand joins there
 * too once a worker thread has read the image. That function settles paths, terminal routing and
 * the command target, and then run, inside guarded, picks the body registered in the constructor.
 * The steps share the request, which is rewritten in place on the way (paths, then "index"), and
 * the host's command target, so their order matters. admitAsync applies just the routing check and
 * the choice of target, for work that is started elsewhere.
 */
#include "control/commands/Dispatcher.h"

#include "canvas/CanvasView.h"
#include "canvas/automation/ObjectIds.h"
#include "canvas/automation/OptionReaders.h"
#include "canvas/automation/SelectionOps.h"
#include "control/args/FailureReply.h"
#include "control/args/IntList.h"
#include "control/args/JsonDescribe.h"
#include "control/args/MessageError.h"
#include "control/args/PathArgs.h"
#include "control/args/RequestLine.h"
#include "control/catalogue/CommandNames.h"
#include "control/catalogue/CommandSets.h"
#include "control/commands/AudioCommands.h"
#include "control/commands/CommandHost.h"
#include "control/commands/CommandRegistry.h"
#include "control/commands/CreationCommands.h"
#include "control/commands/DocumentCommands.h"
#include "control/commands/FramingCommands.h"
#include "control/commands/HTMLCommands.h"
#include "control/commands/InspectorDriverCommands.h"
#include "control/commands/InspectorProbeCommands.h"
#include "control/commands/KeyframeCommands.h"
#include "control/commands/ObjectCommands.h"
#include "control/commands/ReviewCommands.h"
#include "control/commands/ReviewPanelCommands.h"
#include "control/commands/SceneCommands.h"
#include "control/commands/SelectionCommands.h"
#include "control/commands/SessionCommandDates.h"
#include "control/commands/SessionCommands.h"
#include "control/commands/SettingsCommands.h"
#include "control/commands/StyleCommands.h"
#include "control/commands/StylePresetCommands.h"
#include "control/commands/TextFontCommands.h"
#include "control/commands/TextRunCommands.h"
#include "control/commands/UiDriverCommands.h"
#include "control/commands/VideoCommands.h"
#include "control/commands/VideoEditCommands.h"
#include "control/commands/VideoExportCommands.h"
#include "control/commands/VideoObjectCommands.h"
#include "control/commands/WindowCommands.h"
#include "foundation/Settings.h"
#include "platform/DebugLog.h"
#include "platform/Dispatch.h"

#include <QDir>
#include <QPointer>
#include <cmath>

namespace pictavo {

namespace {

using json = nlohmann::json;

const char *const unavailableText =
    "This terminal session's document is unavailable. Reopen its original document and terminal "
    "in Pictavo. No command was sent to the frontmost editor.";
const char *const mismatchText =
    "This terminal is bound to its original document and cannot replace it with another file. "
    "Edit the current document in place (addImageObject/addVideoObject for assets). To work on "
    "another document, select it and open its terminal in the UI. newWindow:true can open a "
    "separate editor, but subsequent commands from this session still target the original "
    "document.";

// What a command that refused without naming a reason could not do: the operations under most
// commands answer only whether they applied, and a client must still learn why.
std::string refusalReason(const std::string &cmd, const json &request) {
    // The index may have been written by translateObjectId, so a client that sent only an "id" can
    // be told an index here. With "index" 7 the text starts "<cmd> did not apply to index 7"; a
    // missing or non-numeric index gets the general sentence below.
    const auto index = request.find("index");
    if (index != request.end() && index->is_number())
        return cmd + " did not apply to index " + describe(*index) +
               ": no annotation there, or not one of a kind it applies to (annoSummary lists "
               "the annotations and their kinds)";
    return cmd + " did not apply: the current document has nothing it applies to";
}

// Routing refusals carry a code beside the text, so a client can tell them apart without matching
// the wording.
json coded(const char *code, const char *text) {
    return {{"ok", false}, {"code", code}, {"error", text}};
}

// The non-empty string "sessionId" of a request, or none.
std::optional<std::string> sessionOf(const json &request) {
    const json *v = OptionReaders::find(request, "sessionId");
    // An empty or non-string value counts as no session at all, so such a request runs against the
    // current editor and skips the routing limits.
    if (!v || !v->is_string() || v->get_ref<const std::string &>().empty())
        return std::nullopt;
    return v->get<std::string>();
}

// The per-request state: the command target, and the mark on the addressed editor's document
// that its changes are the control server's. Both are reset on every way out of a request; no
// other document is marked, so a user's edits in another window meanwhile stay a user's.
class RequestScope {
public:
    explicit RequestScope(CommandHost &host) : host_(host) {}
    // Clears the target even when markTarget was never reached. The document is touched only if
    // one was marked and its canvas still exists, since the QPointer turns null when the canvas is
    // destroyed.
    ~RequestScope() {
        host_.setCommandTarget(nullptr);
        if (canvas_)
            canvas_->document().mcpDrivenChange = wasMarked_;
    }
    // A copy would clear the target and restore the mark a second time, at the end of its own
    // life.
    RequestScope(const RequestScope &) = delete;
    RequestScope &operator=(const RequestScope &) = delete;

    // Marks the document of the editor the request addresses now.
    void markTarget() {
        // Reads the target as it stands now, so a session's editor must be set on the host before
        // this call.
        CommandEditor *editor = host_.debugCurrent();
        if (!editor)
            return;
        canvas_ = &editor->canvas();
        // Keeps the old value instead of assuming false, so a document that was already marked
        // stays marked afterwards. Call this once per scope: a second call would save the true set
        // below as the old value.
        wasMarked_ = canvas_->document().mcpDrivenChange;
        canvas_->document().mcpDrivenChange = true;
    }

private:
    CommandHost &host_;
    QPointer<CanvasView> canvas_; // the canvas may close during the request
    bool wasMarked_ = false;
};

} // namespace

// The host, log and dates are kept as references and must outlive the dispatcher.
Dispatcher::Dispatcher(CommandHost &host, CommandLog &log, SessionCommandDates &dates,
                       FileOps files)
    : host_(host), log_(log), dates_(dates), files_(std::move(files)) {
    SessionCommands::add(bodies_);
    CreationCommands::add(bodies_);
    ObjectCommands::add(bodies_);
    KeyframeCommands::add(bodies_);
    HTMLCommands::add(bodies_);
    SceneCommands::add(bodies_);
    ReviewPanelCommands::add(bodies_);
    SelectionCommands::add(bodies_);
    StyleCommands::add(bodies_);
    StylePresetCommands::add(bodies_);
    FramingCommands::add(bodies_);
    ReviewCommands::add(bodies_);
    VideoCommands::add(bodies_);
    VideoEditCommands::add(bodies_);
    TextFontCommands::add(bodies_);
    DocumentCommands::add(bodies_);
    WindowCommands::add(bodies_);
    InspectorProbeCommands::add(bodies_);
    InspectorDriverCommands::add(bodies_);
    UiDriverCommands::add(bodies_);
    SettingsCommands::add(bodies_);
    TextRunCommands::add(bodies_);
    // Video export, sound, video objects, look and snapshots.
    VideoExportCommands::add(bodies_);
    AudioCommands::add(bodies_);
    VideoObjectCommands::add(bodies_);
}

Dispatcher::AsyncAdmission Dispatcher::admitAsync(const json &request, const std::string &cmd) {
    // Drops any target left from earlier work, so that a request without a session gets the host's
    // own current editor below.
    host_.setCommandTarget(nullptr);
    if (auto refusal = terminalRoutingError(host_, request, cmd))
        return {std::move(refusal), nullptr};
    if (const auto session = sessionOf(request)) {
        dates_.touch(*session);
        host_.setCommandTarget(host_.editorForTerminalSession(*session));
    }
    // Must be read before the target is cleared on the next line, or a session request would get
    // the current editor instead of its own.
    CommandEditor *target = host_.debugCurrent();
    host_.setCommandTarget(nullptr);
    return {std::nullopt, target};
}

void Dispatcher::setBody(const std::string &name, CommandBody body) {
    // Replaces a body already registered under the name, so the last registration wins.
    bodies_[name] = std::move(body);
}

std::optional<json> Dispatcher::terminalRoutingError(CommandHost &host, const json &request,
                                                     const std::string &cmd) {
    const auto session = sessionOf(request);
    if (!session)
        return std::nullopt;
    CommandEditor *editor = host.editorForTerminalSession(*session);
    if (!editor)
        return coded("terminal_target_unavailable", unavailableText);
    const json *nw = OptionReaders::find(request, "newWindow");
    // Only a JSON true counts; the string "true" or the number 1 is read as false.
    const bool newWindow = nw && nw->is_boolean() && nw->get<bool>();
    // reviewPanel is held to the session's document even with newWindow true, while openImage and
    // openVideo are free to open another file in a new window.
    if (cmd == "reviewPanel" || (!newWindow && (cmd == "openImage" || cmd == "openVideo"))) {
        const json *path = OptionReaders::find(request, "path");
        // The comparison is between whole path strings, which is why handleCommand resolves
        // relative paths before it asks for this check. A missing or non-string path is not
        // refused here but left to the command itself.
        if (path && path->is_string() &&
            PathArgs::standardised(path->get<std::string>()) != editor->terminalContentKey())
            return coded("terminal_document_mismatch", mismatchText);
    }
    // These two are refused whatever newWindow says; blankVideo passes when it opens its own
    // window.
    if (cmd == "openTest" || cmd == "switchHistory" || (cmd == "blankVideo" && !newWindow))
        return coded("terminal_document_mismatch", mismatchText);
    return std::nullopt;
}

void Dispatcher::resolvePathArguments(json &request, const std::string &cmd) {
    // A project save takes its path trimmed of blanks at both ends, before it is resolved:
    // else a path sent with a leading space would be read as a relative one.
    if (!CommandSets::isFileCommand(cmd))
        PathArgs::resolve(request, Settings::shared().exportDirectory(), cmd == "videoSaveProject");
}

json Dispatcher::handle(std::string_view line) {
    RequestLine read = RequestLine::parse(line);
    if (const char *unreadable = read.unreadableText())
        return failureReply(unreadable);
    return handleRequest(std::move(read.request));
}

// True means the reply belongs to `completion`, so the caller must not answer as well. It may be
// called before this function returns, when there is no file to read, or later from the main
// thread.
bool Dispatcher::startImageCommand(const json &request, const std::string &cmd,
                                   std::function<void(json)> completion) {
    if (!CommandSets::opensImageFile(cmd))
        return false;
    const json *path = request.is_object() ? OptionReaders::find(request, "path") : nullptr;
    // A review panel of a terminal session works on the session's own document: nothing to read.
    const bool readsNothing = cmd == "reviewPanel" && sessionOf(request);
    if (!path || !path->is_string() || readsNothing) {
        completion(handleCommand(request, cmd, nullptr));
        return true;
    }
    // Copied here on the main thread, so the worker uses its own reader and never touches the
    // dispatcher's member.
    ImageReader reader = imageReader_;
    if (!reader)
        reader = [](const std::filesystem::path &p) { return CapturedImage::open(p); };
    // The worker carries `this` but does not use it. Only the main-thread step does, after
    // checking this pointer; the dispatcher lives on that same thread, so it cannot go away
    // between the check and the call.
    std::weak_ptr<int> life = life_;
    Dispatch::background([this, life, reader = std::move(reader), file = path->get<std::string>(),
                          request, cmd, completion = std::move(completion)]() mutable {
        auto image = std::make_shared<CapturedImage::Loaded>(reader(std::filesystem::path(file)));
        Dispatch::onMain([this, life, image, request = std::move(request), cmd = std::move(cmd),
                          completion = std::move(completion)]() mutable {
            // If the dispatcher is gone, `completion` is not called and the request gets no reply.
            if (!life.expired())
                completion(handleCommand(std::move(request), cmd, image.get()));
        });
    });
    return true;
}

json Dispatcher::handleRequest(json request) {
    const std::optional<std::string> cmd = CommandNames::commandOf(request);
    if (!cmd)
        return failureReply("invalid json");
    return handleCommand(std::move(request), *cmd, nullptr);
}

json Dispatcher::handleCommand(json request, const std::string &cmd) {
    return handleCommand(std::move(request), cmd, nullptr);
}

json Dispatcher::handleCommand(json request, const std::string &cmd,
                               const CapturedImage::Loaded *image) {
    // Comes before the routing check, which compares the resolved "path" with the session's
    // document.
    resolvePathArguments(request, cmd);
    host_.setCommandTarget(nullptr);
    if (auto refusal = terminalRoutingError(host_, request, cmd))
        return std::move(*refusal);
    // Declared outside guarded, so the mark and the target last until an exception has been turned
    // into a reply. A routing refusal returns above this line and marks no document.
    RequestScope scope(host_);
    return guarded(cmd, [&] {
        if (const auto session = sessionOf(request)) {
            dates_.touch(*session);
            host_.setCommandTarget(host_.editorForTerminalSession(*session));
        }
        // Must follow the choice of target above; otherwise the mark would land on the current
        // editor's document instead of the session's.
        scope.markTarget();
        return run(cmd, request, image);
    });
}

json Dispatcher::guarded(const std::string &cmd, const std::function<json()> &body) {
    try {
        return body();
    } catch (const MessageError &error) {
        return failureReply(error.message);
    } catch (const std::exception &error) {
        DebugLog::log("control: " + cmd + " failed: " + error.what());
    } catch (...) {
        DebugLog::log("control: " + cmd + " failed with an unknown exception");
    }
    // Reached from the last two handlers: the details go to the log, and the client learns only
    // which command failed.
    return failureReply("internal error in " + cmd);
}

json Dispatcher::run(const std::string &cmd, json &request, const CapturedImage::Loaded *image) {
    const CommandInfo *info = CommandRegistry::find(cmd);
    // A command this build lacks answers so before it could select or look anything up.
    if (info && CommandRegistry::lacking(*info))
        return CommandRegistry::notAvailable(*info);
    // Comes before the selection step, which reads the "index" this may write. `info` can still be
    // null here, so an unknown command with a stale id is answered about the id first.
    if (auto refusal = translateObjectId(info, request))
        return std::move(*refusal);
    if (CommandSets::isSelectionSetter(cmd)) {
        if (auto refusal = selectionPreStep(host_, request))
            return std::move(*refusal);
    }
    // The long-running commands run in the asynchronous frame only: here they are names this
    // dispatcher does not serve, as any unknown one.
    if (!info || CommandSets::isAsync(cmd))
        return failureReply(CommandNames::unknownCommandMessage(cmd));
    // The file layer's reply goes back as it is, without the added refusal reason below.
    if (CommandSets::isFileCommand(cmd))
        return files_(request, cmd);
    const auto body = bodies_.find(cmd);
    if (body == bodies_.end()) {
        // The registry says the command runs, yet no body serves it: a fault of this build.
        DebugLog::log("control: no body for " + cmd);
        return failureReply("internal error in " + cmd);
    }
    CommandContext context{cmd, request, host_, log_, dates_, image};
    json reply = body->second(context);
    // A status reply's "ok" is the outcome of an export that has ended ({"ok": false,
    // "cancelled": true} names its own reason), not a refusal of the request.
    if (cmd == "videoExportStatus" || cmd == "imageVideoStatus")
        return reply;
    return withReason(std::move(reply), refusalReason(cmd, request));
}

std::optional<json> Dispatcher::translateObjectId(const CommandInfo *info, json &request) {
    const auto id = request.find("id");
    // An "index" in the request wins over "id", which is then not looked up.
    if (id == request.end() || !id->is_number() || request.contains("index"))
        return std::nullopt;
    // For these commands "index" counts something other than annotations, so an annotation's
    // position would point at the wrong thing.
    if (info && !info->indexIsAnnotation)
        return std::nullopt;
    CommandEditor *editor = host_.debugCurrent();
    if (!editor)
        return std::nullopt;
    const auto number = OptionReaders::boundedNumber(*id);
    // Fractions are cut off: id 12.7 looks up 12, and a failure then names 12. An id that
    // boundedNumber rejects is never looked up and is quoted as it was sent.
    const std::int64_t uid = number ? static_cast<std::int64_t>(std::trunc(*number)) : 0;
    const auto index = number ? editor->objectIds().debugIndex(uid) : std::nullopt;
    if (!index)
        return failureReply("id " + (number ? std::to_string(uid) : describe(*id)) +
                            " not found (deleted or in a different window)");
    // Written into the request itself, so the selection step, the body and refusalReason all see
    // the same index.
    request["index"] = *index;
    return std::nullopt;
}

std::optional<json> Dispatcher::selectionPreStep(CommandHost &host, const json &request) {
    CommandEditor *editor = host.debugCurrent();
    if (!editor)
        return std::nullopt;
    CanvasView &canvas = editor->canvas();
    const auto n = static_cast<std::int64_t>(canvas.document().annotations().size());
    const std::string count = std::to_string(n);
    // A non-empty list takes precedence over "index"; an absent or empty one falls through to it.
    const auto indices = intList(OptionReaders::find(request, "indices"));
    if (indices && !indices->empty()) {
        // The whole list is checked before anything is selected: with 3 annotations, [0, 3] is
        // refused for the 3 and 0 is not selected either.
        for (std::int64_t v : *indices)
            if (v < 0 || v >= n)
                return failureReply("bad index " + std::to_string(v) +
                                    " in indices (annotation count " + count + ")");
        SelectionOps::debugSelectMulti(canvas, *indices);
        return std::nullopt;
    }
    const json *index = OptionReaders::find(request, "index");
    // With neither argument the present selection stays, and the command goes on to its body.
    if (!index)
        return std::nullopt;
    const auto v = OptionReaders::boundedNumber(*index);
    // Unlike an "id", a fractional index is refused rather than cut: 2.0 passes, 2.5 does not. The
    // range check also comes before the cast below, so the value is known to fit.
    if (!v || *v != std::trunc(*v) || *v < 0 || *v >= static_cast<double>(n))
        return failureReply("bad index " + describe(*index) + " (annotation count " + count + ")");
    SelectionOps::selectForTimeline(canvas, static_cast<std::int64_t>(*v));
    return std::nullopt;
}

} // namespace pictavo
