#pragma once

#include "control/commands/FileCommands.h"
#include "control/server/ControlHooks.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pictavo {

class CommandHost;
class CommandLog;
class ControlAuth;
class Dispatcher;
class ControlListener;

// The control server: request lines in, reply lines out. `respond` runs on a connection's
// thread: it reads the command name, applies the token check and routes the request, either to
// the synchronous dispatcher on the main thread, to the asynchronous frame, or, for a command
// registered to run off the main thread, to the dispatcher on the connection's own thread; and
// records each command in the command log. Every route goes through one command dispatcher:
// until the application installs its editors' host, one with no editor open.
class ControlServer {
public:
    using json = nlohmann::json;
    using Completion = ControlHooks::Completion;

    struct Limits {
        std::chrono::milliseconds asyncWait{180000};
        std::chrono::milliseconds cloudWait = FileCommands::defaultCloudLimit;
    };

    ControlServer(ControlAuth &auth, CommandLog &log, Limits limits);
    ControlServer(ControlAuth &auth, CommandLog &log) : ControlServer(auth, log, Limits{}) {}
    ~ControlServer();

    static ControlServer &shared();

    // Installed by the application on the main thread before `start`.
    void setHooks(ControlHooks hooks);
    const ControlHooks &hooks() const { return hooks_; }
    // Serves the commands from now on with a dispatcher that reaches editors through `host`,
    // which must outlive the server (or the next installation).
    void installDispatcher(CommandHost &host);

    // Starts listening on 127.0.0.1 at the port; no port: the server stays off. With token
    // enforcement on, the token file is made now (with or without a port), so a client can
    // read it before its first request.
    void start(std::optional<std::uint16_t> port);
    std::optional<std::uint16_t> boundPort() const;
    std::optional<std::uint16_t> waitUntilListening(double seconds) const;

    // One request line (without its line feed) in, the reply line (with it) out. Blocks until
    // the reply exists.
    std::string respond(std::string_view line);

    // The replies of several request lines, in their order, each handed to `deliver` as soon as
    // it exists and before the next line runs. False as soon as `deliver` fails; the remaining
    // lines are then not run.
    using Emit = std::function<bool(std::string_view replies)>;
    bool respondAll(const std::vector<std::string> &lines, const Emit &deliver);

    // The synchronous dispatcher, on the main thread: the reply of one request line, or of a
    // request already read (a discarded value when the line was not a JSON object).
    json handle(std::string_view line);
    json handleRequest(json request);

    // The asynchronous frame, on the main thread: starts the command and leaves the reply to the
    // completion, called once on the main thread.
    void handleAsync(std::string_view line, Completion completion);
    void handleAsyncRequest(json request, Completion completion);

    // The connection side of an asynchronous command: waits for its reply at most the async
    // limit, then answers the timeout reply; the work itself goes on.
    std::string respondAsync(json request, const std::string &cmd);

private:
    // The two frames for a request whose command name is already read.
    json handleCommand(json request, const std::string &cmd);
    void handleAsyncCommand(json request, const std::string &cmd, Completion completion);
    // The reply of a command answered on the connection's thread, logged; none for the others.
    std::optional<json> answeredOffMain(const json &request, const std::optional<std::string> &cmd);

    ControlAuth &auth_;
    CommandLog &log_;
    Limits limits_;
    ControlHooks hooks_;
    FileCommands files_;
    std::unique_ptr<ControlListener> listener_;
    std::unique_ptr<CommandHost> noEditors_;
    std::unique_ptr<Dispatcher> dispatcher_;
    // Expires with the server: work queued for the main thread checks it before it runs.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

// The port the control server listens on: PICTAVO_CONTROL_PORT when it reads whole as an
// unsigned 16-bit number (0 takes a free port), else the user's settings (none when the server
// is switched off; a port outside 1...65535 becomes 7777).
std::optional<std::uint16_t> controlPort(const char *environmentValue, bool enabled,
                                         std::int64_t configuredPort);

} // namespace pictavo
