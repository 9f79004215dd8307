#pragma once

#include "control/commands/CommandContext.h"

#include <nlohmann/json.hpp>

namespace pictavo {

class CommandHost;

// The commands that export the edited video as a movie or a GIF, follow the export and cancel
// it. The export runs on after the reply; its outcome is read back from the host's status.
namespace VideoExportCommands {

void add(CommandBodies &bodies);

// The status reply: the outcome with "done": true once there is one, else {"ok": true,
// "done": false, "progress"} with the progress held to 0 … 1.
nlohmann::json status(CommandHost &host);

} // namespace VideoExportCommands
} // namespace pictavo
