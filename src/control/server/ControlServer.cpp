#include "control/server/ControlServer.h"

#include "control/args/FailureReply.h"
#include "control/args/RequestLine.h"
#include "control/catalogue/CommandNames.h"
#include "control/catalogue/CommandSets.h"
#include "control/commands/CommandHost.h"
#include "control/commands/CommandLog.h"
#include "control/commands/CommandRegistry.h"
#include "control/commands/Dispatcher.h"
#include "control/commands/SessionCommandDates.h"
#include "control/server/ControlAuth.h"
#include "control/server/ControlListener.h"
#include "control/server/RepaintPacing.h"
#include "control/server/ReplyEncoder.h"
#include "control/server/RespBox.h"
#include "platform/Dispatch.h"

#include <charconv>

namespace pictavo {

namespace {

using json = nlohmann::json;

bool replyOk(const json &reply) {
    const auto it = reply.find("ok");
    return it != reply.end() && it->is_boolean() && it->get<bool>();
}

// Commands of the asynchronous frame that act on an open editor.
bool needsEditor(std::string_view cmd) {
    return cmd == "setMatting" || cmd == "removeObjectBg" || cmd == "audioAnalyze" ||
           cmd == "videoSaveProject" || cmd == "updateHTML" || cmd == "htmlToNative" ||
           cmd == "addHTMLAnimation" || cmd == "addHTML";
}

// Commands whose reply the asynchronous frame gives: the long ones, the image openers and the
// folder commands of the cloud scope, which wait on the network.
bool answersLater(const json &request, const std::string &cmd) {
    return CommandSets::isAsync(cmd) || CommandSets::opensImageFile(cmd) ||
           (CommandSets::isFileCommand(cmd) && FileCommands::isCloudScope(request));
}

// The host of a server whose application has not installed its own: no editor is open, so the
// commands answer as they do with every window closed.
class NoEditors : public CommandHost {
public:
    CommandEditor *debugCurrent() override { return nullptr; }
    CommandEditor *editorForTerminalSession(const std::string &) override { return nullptr; }
    void setCommandTarget(CommandEditor *) override {}
    int editorCount() override { return 0; }
    int heldEditorCount() override { return 0; }
};

} // namespace

ControlServer::ControlServer(ControlAuth &auth, CommandLog &log, Limits limits)
    : auth_(auth), log_(log), limits_(limits),
      files_([this] { return hooks_.cloud; }, limits.cloudWait),
      noEditors_(std::make_unique<NoEditors>()) {
    installDispatcher(*noEditors_);
}

ControlServer::~ControlServer() {
    // Nothing queued for the main thread starts from now on. Then the connections go, each
    // finishing the request it is answering: those requests use the dispatcher, the file
    // commands and the hooks, which only go after them.
    life_.reset();
    listener_.reset();
}

ControlServer &ControlServer::shared() {
    static ControlServer server(ControlAuth::shared(), CommandLog::shared());
    return server;
}

void ControlServer::setHooks(ControlHooks hooks) {
    hooks_ = std::move(hooks);
}

void ControlServer::installDispatcher(CommandHost &host) {
    dispatcher_ = std::make_unique<Dispatcher>(host, log_, SessionCommandDates::shared(),
                                               [this](const json &request, const std::string &cmd) {
                                                   return files_.handle(request, cmd);
                                               });
}

void ControlServer::start(std::optional<std::uint16_t> port) {
    // The token is made at start-up, also with the server off: the session-bus actions ask
    // for it too.
    if (auth_.required())
        auth_.token();
    if (!port || listener_)
        return;
    listener_ = std::make_unique<ControlListener>(
        [this](const std::vector<std::string> &lines, const ControlListener::Send &send) {
            return respondAll(lines, send);
        });
    listener_->start(*port);
}

std::optional<std::uint16_t> ControlServer::boundPort() const {
    return listener_ ? listener_->boundPort() : std::nullopt;
}

std::optional<std::uint16_t> ControlServer::waitUntilListening(double seconds) const {
    return listener_ ? listener_->waitUntilListening(seconds) : std::nullopt;
}

std::string ControlServer::respond(std::string_view line) {
    std::string reply;
    respondAll({std::string(line)}, [&](std::string_view text) {
        reply += text;
        return true;
    });
    return reply;
}

bool ControlServer::respondAll(const std::vector<std::string> &lines, const Emit &deliver) {
    // One request at a time: its reply is built, encoded and handed on before the next line is
    // read, so a burst of large replies never piles up in memory and other connections get the
    // main thread between two of its requests. `deliver` blocks while the client does not read,
    // which holds back the rest of the burst.
    for (const std::string &line : lines) {
        RequestLine read = RequestLine::parse(line);
        json &request = read.request;
        // The command's name is read here once; the routing, the log and the dispatcher take it
        // as it is.
        const char *unreadable = read.unreadableText();
        const std::optional<std::string> cmd =
            unreadable ? std::nullopt : CommandNames::commandOf(request);
        std::string reply;
        // Kept until the reply is sent: freeing a large reply is no part of the client's wait.
        json answer;
        if (unreadable) {
            // No token can be read from such a line: the client learns what is wrong with it
            // rather than a refusal that would send it looking for its token.
            reply = ReplyEncoder::encode(failureReply(unreadable));
        } else if (const auto refusal = auth_.deny(request.is_object() ? &request : nullptr)) {
            reply = ReplyEncoder::encode(*refusal);
        } else if (cmd && answersLater(request, *cmd)) {
            reply = respondAsync(std::move(request), *cmd);
        } else if (std::optional<json> offMain = answeredOffMain(request, cmd)) {
            // Answered here, never waiting for the main thread nor holding it up.
            answer = std::move(*offMain);
            reply = ReplyEncoder::encode(answer);
        } else {
            Dispatch::onMainSync([&] {
                const double start = log_.now();
                answer =
                    cmd ? handleCommand(std::move(request), *cmd) : failureReply("invalid json");
                log_.record(cmd.value_or("?"), (log_.now() - start) * 1000.0, replyOk(answer));
                // The repaint this request asked for waits while the client goes on sending.
                RepaintPacing::shared().requestHandled();
            });
            reply = ReplyEncoder::encode(answer);
        }
        if (!deliver(reply))
            return false;
    }
    return true;
}

json ControlServer::handle(std::string_view line) {
    RequestLine read = RequestLine::parse(line);
    if (const char *unreadable = read.unreadableText())
        return failureReply(unreadable);
    return handleRequest(std::move(read.request));
}

json ControlServer::handleRequest(json request) {
    const std::optional<std::string> cmd = CommandNames::commandOf(request);
    if (!cmd)
        return failureReply("invalid json");
    return handleCommand(std::move(request), *cmd);
}

json ControlServer::handleCommand(json request, const std::string &cmd) {
    return dispatcher_->handleCommand(std::move(request), cmd);
}

void ControlServer::handleAsync(std::string_view line, Completion completion) {
    RequestLine read = RequestLine::parse(line);
    if (const char *unreadable = read.unreadableText()) {
        completion(failureReply(unreadable));
        return;
    }
    handleAsyncRequest(std::move(read.request), std::move(completion));
}

void ControlServer::handleAsyncRequest(json request, Completion completion) {
    const std::optional<std::string> cmd = CommandNames::commandOf(request);
    if (!cmd) {
        completion(failureReply("invalid json"));
        return;
    }
    handleAsyncCommand(std::move(request), *cmd, std::move(completion));
}

void ControlServer::handleAsyncCommand(json request, const std::string &cmd,
                                       Completion completion) {
    Dispatcher::resolvePathArguments(request, cmd);
    Dispatcher::AsyncAdmission admission = dispatcher_->admitAsync(request, cmd);
    if (admission.refusal) {
        completion(std::move(*admission.refusal));
        return;
    }
    CommandEditor *target = admission.target;
    if (CommandSets::isFileCommand(cmd) && FileCommands::isCloudScope(request)) {
        files_.startCloud(request, cmd, std::move(completion));
        return;
    }
    if (dispatcher_->startImageCommand(request, cmd, completion))
        return;
    if (needsEditor(cmd) && !target) {
        completion(failureReply("no editor"));
        return;
    }
    if (hooks_.startAsync && hooks_.startAsync(cmd, request, target, completion))
        return;
    const CommandInfo *info = CommandRegistry::find(cmd);
    completion(info && !info->needs.empty()
                   ? CommandRegistry::notAvailable(*info)
                   : failureReply(cmd + " is not available in this build of Pictavo yet"));
}

std::optional<json> ControlServer::answeredOffMain(const json &request,
                                                   const std::optional<std::string> &cmd) {
    if (!cmd)
        return std::nullopt;
    const double start = log_.now();
    std::optional<json> answer = dispatcher_->answerOffMain(request, *cmd);
    if (answer)
        log_.record(*cmd, (log_.now() - start) * 1000.0, replyOk(*answer));
    return answer;
}

std::string ControlServer::respondAsync(json request, const std::string &cmd) {
    const double start = log_.now();
    auto box = std::make_shared<RespBox>();
    // The server is destroyed on the main thread, so the check there cannot race with it: a
    // request still queued when the server went (its connection already answered "timeout")
    // never starts.
    std::weak_ptr<int> life = life_;
    Dispatch::onMain([this, life, box, request = std::move(request), cmd]() mutable {
        if (life.expired())
            return;
        handleAsyncCommand(std::move(request), cmd,
                           [box](json reply) { box->complete(std::move(reply)); });
    });
    box->wait(limits_.asyncWait);
    json reply = box->finish();
    // Written here, before the client has the reply, rather than queued for the main thread:
    // once its clients are answered the server may go before the main loop turns again, and a
    // queued entry would then be written through the server that is gone.
    log_.record(cmd, (log_.now() - start) * 1000.0, replyOk(reply));
    return ReplyEncoder::encode(reply);
}

std::optional<std::uint16_t> controlPort(const char *environmentValue, bool enabled,
                                         std::int64_t configuredPort) {
    if (environmentValue) {
        std::string_view v(environmentValue);
        // One leading plus sign is allowed (from_chars refuses it); a sign after it is not.
        if (!v.empty() && v.front() == '+')
            v.remove_prefix(1);
        unsigned value = 0;
        const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
        if (!v.empty() && v.front() != '+' && v.front() != '-' && ec == std::errc() &&
            end == v.data() + v.size() && value <= 65535)
            return static_cast<std::uint16_t>(value);
    }
    if (!enabled)
        return std::nullopt;
    if (configuredPort < 1 || configuredPort > 65535)
        return 7777;
    return static_cast<std::uint16_t>(configuredPort);
}

} // namespace pictavo
