#pragma once

#include "control/commands/CommandContext.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace pictavo {

class CommandEditor;

// The commands that add annotations one at a time, drive the pen and the text editor as a user
// would, place stamp icons and image objects, and import annotation files. Each checks its
// arguments' types before anything is created; none records an undo step of its own.
namespace CreationCommands {

void add(CommandBodies &bodies);

// The configuration of a new counter from "value" (truncated) and "suffix"; empty when the
// request has neither.
nlohmann::json counterConfig(const nlohmann::json &request);

// The warning that a blur, spotlight or magnifier has no base photo to work on (a blank canvas
// or blank video), or none; nothing for other tools.
std::optional<std::string> basePhotoWarning(CommandEditor &editor, const std::string &tool);

} // namespace CreationCommands
} // namespace pictavo
