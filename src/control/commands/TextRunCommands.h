#pragma once

#include "control/commands/CommandContext.h"

namespace pictavo::TextRunCommands {

// Registers the text run commands: replacing a text's style runs, splitting a text into one text
// per run and merging texts back into one text with runs.
void add(CommandBodies &bodies);

} // namespace pictavo::TextRunCommands
