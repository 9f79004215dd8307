#pragma once

#include "control/commands/CommandContext.h"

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
// the canvas hold for exactly one request: they are reset on every way out, also when a body
// throws. Main thread only.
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

    // Serves `name` with `body` from now on (a family registers its commands here; the registry
    // says whether the name runs in this build).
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
    json run(const std::string &cmd, json &request);
    std::optional<json> translateObjectId(const CommandInfo *info, json &request);

    CommandHost &host_;
    CommandLog &log_;
    SessionCommandDates &dates_;
    FileOps files_;
    CommandBodies bodies_;
};

} // namespace pictavo
