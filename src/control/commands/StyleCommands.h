#pragma once

#include "control/commands/CommandContext.h"

namespace pictavo {
class CommandEditor;
}

namespace pictavo::StyleCommands {

// Registers the style setters: opacity, strokes, fills, text box, corners, outlines, shadows,
// counters, mosaic, halftone, knockout, colour, tilt, the card's second inset and shadows, and
// the gradients.
void add(CommandBodies &bodies);

// "setFillGrad" (fill) and "setStrokeGrad": a stored gradient preset ("idx" or "gradient") or
// a custom stop list ("stops") with an optional "angle", on "index" or the selection; the reply
// lists what each target now holds.
nlohmann::json applyGradientCommand(const nlohmann::json &request, CommandEditor &editor,
                                    bool fill);

} // namespace pictavo::StyleCommands
