#pragma once

#include "control/commands/CommandContext.h"

#include <string>
#include <vector>

namespace pictavo::SelectionCommands {

// Registers the selection, history, arrangement, layer order and geometry read-back commands.
void add(CommandBodies &bodies);

// The field names of an "annoSummary" "fields" text: a JSON array of strings, else the text cut
// at commas, empty pieces dropped and each piece trimmed of tabs and Unicode space separators
// (line breaks stay).
std::vector<std::string> summaryFieldNames(const std::string &text);

} // namespace pictavo::SelectionCommands
