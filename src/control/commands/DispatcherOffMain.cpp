// The dispatcher's path for the commands that are answered on the connection's own thread. It
// takes none of the main-thread steps of the synchronous frame (command target, document mark,
// object ids, selection, path arguments): a command registered to run here needs none of them.

#include "control/commands/Dispatcher.h"

#include "canvas/automation/OptionReaders.h"
#include "control/args/FailureReply.h"
#include "control/commands/CommandRegistry.h"

namespace pictavo {

bool Dispatcher::runsOffMain(const json &request, const std::string &cmd) const {
    const CommandInfo *info = CommandRegistry::find(cmd);
    return info && info->offMain && !CommandRegistry::lacking(*info) &&
           !OptionReaders::find(request, "sessionId") && bodies_.count(cmd) > 0;
}

json Dispatcher::handleOffMain(const json &request, const std::string &cmd) {
    const auto body = bodies_.find(cmd);
    if (body == bodies_.end())
        return failureReply("internal error in " + cmd);
    return guarded(cmd, [&] {
        CommandContext context{cmd, request, host_, log_, dates_, nullptr};
        return body->second(context);
    });
}

} // namespace pictavo
