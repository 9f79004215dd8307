#pragma once

#include "control/commands/CommandContext.h"

namespace pictavo::VideoCommands {

// Registers the commands that read and drive the target editor's video mode: what is loaded,
// the playhead and the timeline, playback, loop, zoom and bar height, and the simulated drags
// and popovers of the video bar.
void add(CommandBodies &bodies);

} // namespace pictavo::VideoCommands
