#pragma once

#include "control/commands/CommandContext.h"

namespace pictavo::ReviewCommands {

// bannerLint, layoutReport, contrastAt, subjectRect, faceRect, clearAll and audit: the review
// checks an agent runs on the composition without looking at it.
void add(CommandBodies &bodies);

} // namespace pictavo::ReviewCommands
