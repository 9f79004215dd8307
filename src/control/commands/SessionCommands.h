#pragma once

#include "control/commands/CommandContext.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace pictavo::SessionCommands {

// Registers the session, log, catalogue and editor-state commands.
void add(CommandBodies &bodies);

// The session timeline of command-log entries: each command entry gains "gap", the seconds the
// client spent between the end of the previous command and its start (never negative); marks
// and entries without a time pass unchanged. Reply keys "rows" and "summary".
nlohmann::json sessionTimeline(const std::vector<nlohmann::json> &entries);

// The catalogue entries that run in this build whose name and description hold every word of
// `query` (split at spaces and commas, lower-cased), falling back to any word when two or more
// words match nothing: the `manifest` reply. `runs` says which catalogue entries run; "total"
// counts them.
nlohmann::json manifest(const std::string &query,
                        const std::function<bool(std::string_view)> &runs);
nlohmann::json manifest(const std::string &query);

} // namespace pictavo::SessionCommands
