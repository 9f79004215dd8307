#pragma once

#include "control/commands/CommandContext.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace pictavo {

struct CommandInfo;

// The frame around the synchronous control commands: parses the request line, resolves the
// name, refuses what a terminal session may not do, binds the session's editor as the command
// target, turns an object "id" into an "index", selects what a selection setter names, runs the
// command's body and answers unknown names. The command target and the control-change flag of
// the target editor's document hold for exactly one request: they are reset on every way out,
// also when a body throws. Main thread only.
class Dispatcher {
public:
    using json = nlohmann::json;
    // The library folder commands, served by the server's file layer.
    using FileOps = std::function<json(const json &request, const std::string &cmd)>;

    Dispatcher(CommandHost &host, CommandLog &log, SessionCommandDates &dates, FileOps files);

    // The reply of one request line (read with RequestLine's limits).
    json handle(std::string_view line);
    // The reply of a request already read: a JSON object, or a discarded value for a line that
    // was not one.
    json handleRequest(json request);
    // The reply of a request whose command the caller has already named (CommandNames::commandOf).
    json handleCommand(json request, const std::string &cmd);

    // The commands registered to run off the main thread (CommandInfo::offMain), on the
    // connection's own thread (DispatcherOffMain.cpp). A request of a terminal session still
    // goes to the main thread: its routing check and command date are kept there.
    // The reply of such a request, from any thread; none when the request is not one of them.
    std::optional<json> answerOffMain(const json &request, const std::string &cmd);

    // The commands that open an image file ("openImage", and "reviewPanel" with a "path"): the
    // file is read on a worker thread, so that a large or slow file never holds the main
    // thread; then the command runs through `handleCommand` with the image read, and its reply
    // goes to `completion` on the main thread. False, with nothing done, for any other request.
    bool startImageCommand(const json &request, const std::string &cmd,
                           std::function<void(json)> completion);
    // How those files are read (CapturedImage::open unless replaced, as tests do).
    using ImageReader = std::function<CapturedImage::Loaded(const std::filesystem::path &)>;
    void setImageReader(ImageReader reader) { imageReader_ = std::move(reader); }

    // Serves `name` with `body` from now on (a family registers its commands here; the registry
    // says whether the name runs in this build). Before the server serves: connection threads
    // read the bodies of the off-main commands.
    void setBody(const std::string &name, CommandBody body);

    // What the asynchronous frame applies before it starts a long-running command: the terminal
    // routing refusal; else a session's command date is recorded and the target editor chosen
    // (the session's editor, else the current one; null when there is none). The command target
    // is clear again on return, so that work started later never sees it.
    struct AsyncAdmission {
        std::optional<json> refusal;
        CommandEditor *target = nullptr;
    };
    AsyncAdmission admitAsync(const json &request, const std::string &cmd);

    // Makes the request's relative file arguments name files in the export folder. The library
    // folder commands keep theirs, which are relative to the save folder by design.
    static void resolvePathArguments(json &request, const std::string &cmd);

    // The refusal of a request of a terminal session that may not run, or none.
    static std::optional<json> terminalRoutingError(CommandHost &host, const json &request,
                                                    const std::string &cmd);

    // Before a selection setter runs: selects the annotations its "indices" (or else its
    // "index") name on the target editor, after checking every entry; the refusal of a bad
    // entry, which leaves the selection alone, or none.
    static std::optional<json> selectionPreStep(CommandHost &host, const json &request);

private:
    json handleCommand(json request, const std::string &cmd, const CapturedImage::Loaded *image);
    json run(const std::string &cmd, json &request, const CapturedImage::Loaded *image);
    // The body's reply, or the failure reply of what it threw (a message error's text, else an
    // internal error, logged).
    static json guarded(const std::string &cmd, const std::function<json()> &body);
    std::optional<json> translateObjectId(const CommandInfo *info, json &request);

    CommandHost &host_;
    CommandLog &log_;
    SessionCommandDates &dates_;
    FileOps files_;
    CommandBodies bodies_;
    ImageReader imageReader_;
    // Expires with the dispatcher: a read that ends after it is gone is dropped.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

} // namespace pictavo
