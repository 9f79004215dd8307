#pragma once

#include "control/commands/CommandContext.h"

namespace pictavo::VideoEditCommands {

// Registers the video edit commands that need no editor: the transition probe, which blends a
// red frame into a blue one and reports five pixels.
void add(CommandBodies &bodies);

} // namespace pictavo::VideoEditCommands
