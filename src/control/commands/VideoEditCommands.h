#pragma once

#include "control/commands/CommandContext.h"

namespace pictavo::VideoEditCommands {

// Registers the commands that edit the target editor's video timeline (cuts, range removal,
// base splits and trims, clip trims, the base as a clip, reverse playback, transitions and
// fades) and the transition probe, which blends a red frame into a blue one and reports five
// pixels without an editor.
void add(CommandBodies &bodies);

// The output duration a removal of [a, b] leaves of a timeline `duration` long (the range held
// to the timeline first).
double outputDurationAfterRemoving(double duration, double a, double b);

} // namespace pictavo::VideoEditCommands
