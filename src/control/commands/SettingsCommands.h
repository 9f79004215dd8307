#pragma once

#include "control/commands/CommandContext.h"

#include <optional>

namespace pictavo::SettingsCommands {

// The application-level commands: "openSettings" (the settings window, optionally on a tab),
// "setLanguage" (the interface language, stored as the user's choice), "setShortcut" and
// "shortcutDump" (the global shortcuts), "showPanel" (the quick-access overlay for a file) and
// "shakeMenu" (the radial capture menu).
void add(CommandBodies &bodies);

// The tab an "openSettings" request names: a number's integer part, or a string that is an
// optional sign and decimal digits only, within 64 bits; none for anything else. Values beyond
// the int range are pinned to it (the window clamps to its tabs).
std::optional<int> requestedTab(const nlohmann::json &request);

} // namespace pictavo::SettingsCommands
