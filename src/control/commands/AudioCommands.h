#pragma once

#include "control/commands/CommandContext.h"

namespace pictavo {

// The commands that read and edit the sound of a video project: the whole mix, the master
// volume, the sound of video clips, the audio clips (with their own index space), the base
// video's sound and volume envelope, and an audio clip's meter level. Volumes are linear
// (1 = 100 %, at most 2).
namespace AudioCommands {

void add(CommandBodies &bodies);

} // namespace AudioCommands
} // namespace pictavo
