#pragma once

#include "control/commands/CommandContext.h"

namespace pictavo {

// "reviewPanel": builds the review sheet on the target editor (ReviewPanel) and optionally
// exports it. It records no undo step: what it made stays when a later step fails.
namespace ReviewPanelCommands {

void add(CommandBodies &bodies);

} // namespace ReviewPanelCommands
} // namespace pictavo
