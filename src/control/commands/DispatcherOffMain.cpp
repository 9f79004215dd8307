// The dispatcher's path for the commands that are answered on the connection's own thread. It
// takes none of the main-thread steps of the synchronous frame (command target, document mark,
// object ids, selection, path arguments): a command registered to run here needs none of them.

#include "control/commands/Dispatcher.h"

#include "canvas/automation/OptionReaders.h"
#include "control/commands/CommandRegistry.h"

namespace pictavo {

std::optional<json> Dispatcher::answerOffMain(const json &request, const std::string &cmd) {
    const CommandInfo *info = CommandRegistry::find(cmd);
    if (!info || !info->offMain || CommandRegistry::lacking(*info) ||
        OptionReaders::find(request, "sessionId"))
        return std::nullopt;
    const auto body = bodies_.find(cmd);
    if (body == bodies_.end())
        return std::nullopt;
    return guarded(cmd, [&] {
        CommandContext context{cmd, request, host_, log_, dates_, nullptr};
        return body->second(context);
    });
}

} // namespace pictavo
