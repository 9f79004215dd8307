#pragma once

#include "control/commands/CommandContext.h"

namespace pictavo::FramingCommands {

// Registers the framing commands: the whole background in one call, tilt and rotation, the card
// crop and the capture's crop, auto balance, the iPad orientation, the 3D device rendering, the
// card's opacity and halftone, the framing presets, the framing dump and the background-picture
// tags.
void add(CommandBodies &bodies);

} // namespace pictavo::FramingCommands
