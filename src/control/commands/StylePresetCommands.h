#pragma once

#include "control/commands/CommandContext.h"

namespace pictavo::StylePresetCommands {

// Registers the style transfer and preset commands: copying a style, the style summary, the
// presets by name, the selection's colour from numbers and the bulk configuration.
void add(CommandBodies &bodies);

} // namespace pictavo::StylePresetCommands
