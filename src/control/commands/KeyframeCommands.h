#pragma once

#include "control/args/KeyEntry.h"
#include "control/commands/CommandContext.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

namespace pictavo {

class CommandEditor;

// The commands that animate annotations with keyframes: keys of position, scale, angles,
// opacity and the slider parameters, singly or in batches, their easing, the loop, and the
// keyframes read back in full or brief form. Every check runs before the first change.
namespace KeyframeCommands {

void add(CommandBodies &bodies);

// Writes the entries into the annotation at `index` as one undo step: every entry is checked
// first ("keys[j]: ..." thrown as MessageError, nothing changed), then keyed in order. Gives
// {"keyCount": keys now, "keyIndices": each entry's keyframe position right after it was
// written}. A setter refusing an entry after the check throws its text; the entries before it
// stay.
nlohmann::json applyKeyBatch(CommandEditor &editor, std::int64_t index,
                             const std::vector<KeyEntry> &entries);

} // namespace KeyframeCommands
} // namespace pictavo
