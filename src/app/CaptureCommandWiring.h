#pragma once

#include "control/commands/CaptureCommands.h"

namespace pictavo::CaptureCommandWiring {

// The capture and new-canvas commands on the capture coordinator: an area or a window (with
// the overlay, or named by the command), and a blank canvas (with the dialog, or sized).
CaptureCommands::Hooks hooks();

} // namespace pictavo::CaptureCommandWiring
