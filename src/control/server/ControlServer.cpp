#include "control/server/ControlServer.h"

#include "control/args/FailureReply.h"
#include "control/catalogue/CommandNames.h"
#include "control/catalogue/CommandSets.h"
#include "control/commands/CommandRegistry.h"
#include "control/commands/Dispatcher.h"
#include "control/commands/SessionCommandDates.h"
#include "control/server/CommandLog.h"
#include "control/server/ControlAuth.h"
#include "control/server/ControlListener.h"
#include "control/server/ReplyEncoder.h"
#include "control/server/RespBox.h"
#include "platform/Dispatch.h"

#include <charconv>

namespace pictavo {

namespace {

using json = nlohmann::json;

// The request object of a line, or a discarded value when the line is not a JSON object.
json parseRequest(std::string_view line) {
    json parsed = json::parse(line.begin(), line.end(), nullptr, false);
    if (!parsed.is_object())
        return json(json::value_t::discarded);
    return parsed;
}

std::string commandName(const json &request) {
    if (!request.is_object())
        return "?";
    const auto it = request.find("cmd");
    return it != request.end() && it->is_string() ? it->get<std::string>() : "?";
}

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

} // namespace

ControlServer::ControlServer(ControlAuth &auth, CommandLog &log, Limits limits)
    : auth_(auth), log_(log), limits_(limits),
      files_([this] { return hooks_.cloud; }, limits.cloudWait) {}

ControlServer::~ControlServer() = default;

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
    if (!port || listener_)
        return;
    if (auth_.required())
        auth_.token();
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
    // Consecutive synchronous commands share one hop to the main thread, where they run one
    // after another in order; their replies go out together. An asynchronous command first
    // flushes the replies before it, then waits for its own.
    std::vector<std::pair<const std::string *, std::string>> batch;
    std::string out;
    const auto flush = [&] {
        if (!batch.empty()) {
            Dispatch::onMainSync([&] {
                for (const auto &[line, cmd] : batch) {
                    const double start = CommandLog::uptimeSeconds();
                    const json reply = handle(*line);
                    log_.record(cmd, (CommandLog::uptimeSeconds() - start) * 1000.0,
                                replyOk(reply));
                    out += ReplyEncoder::encode(reply);
                }
            });
            batch.clear();
        }
        if (out.empty())
            return true;
        const bool sent = deliver(out);
        out.clear();
        return sent;
    };
    for (const std::string &line : lines) {
        const json request = parseRequest(line);
        std::string cmd = CommandNames::canonical(commandName(request));
        if (const auto refusal = auth_.deny(request.is_object() ? &request : nullptr)) {
            if (!batch.empty() && !flush())
                return false;
            out += ReplyEncoder::encode(*refusal);
        } else if (CommandSets::isAsync(cmd) || (dispatcher_ && CommandSets::opensImageFile(cmd))) {
            if (!flush())
                return false;
            out += respondAsync(line, cmd);
        } else {
            batch.emplace_back(&line, std::move(cmd));
        }
    }
    return flush();
}

json ControlServer::handle(std::string_view line) {
    if (dispatcher_)
        return dispatcher_->handle(line);
    const json request = parseRequest(line);
    if (!request.is_object() || !request.contains("cmd") || !request["cmd"].is_string())
        return failureReply("invalid json");
    const std::string cmd = CommandNames::canonical(request["cmd"].get<std::string>());
    if (CommandSets::isFileCommand(cmd))
        return files_.handle(request, cmd);
    if (hooks_.dispatch) {
        if (auto reply = hooks_.dispatch(cmd, request))
            return std::move(*reply);
    }
    if (cmd == "ping")
        return {{"ok", true}};
    return failureReply(CommandNames::unknownCommandMessage(cmd));
}

void ControlServer::handleAsync(std::string_view line, Completion completion) {
    const json request = parseRequest(line);
    if (!request.is_object() || !request.contains("cmd") || !request["cmd"].is_string()) {
        completion(failureReply("invalid json"));
        return;
    }
    const std::string cmd = CommandNames::canonical(request["cmd"].get<std::string>());
    CommandEditor *target = nullptr;
    bool haveEditor = false;
    if (dispatcher_) {
        Dispatcher::AsyncAdmission admission = dispatcher_->admitAsync(request, cmd);
        if (admission.refusal) {
            completion(std::move(*admission.refusal));
            return;
        }
        target = admission.target;
        haveEditor = target != nullptr;
    } else {
        haveEditor = hooks_.hasTargetEditor && hooks_.hasTargetEditor();
    }
    if (dispatcher_ && dispatcher_->startImageCommand(line, cmd, completion))
        return;
    if (needsEditor(cmd) && !haveEditor) {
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

std::string ControlServer::respondAsync(std::string_view line, const std::string &cmd) {
    const double start = CommandLog::uptimeSeconds();
    auto box = std::make_shared<RespBox>();
    Dispatch::onMain([this, box, text = std::string(line)] {
        handleAsync(text, [box](json reply) { box->complete(std::move(reply)); });
    });
    box->wait(limits_.asyncWait);
    json reply = box->finish();
    const bool ok = replyOk(reply);
    Dispatch::onMain([this, cmd, start, ok] {
        log_.record(cmd, (CommandLog::uptimeSeconds() - start) * 1000.0, ok);
    });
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
