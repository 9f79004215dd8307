#pragma once

#include <filesystem>
#include <string>

namespace pictavo {

// Opening at login: an XDG autostart entry ("pictavo.desktop" in the autostart folder under
// $XDG_CONFIG_HOME) that starts this program. Written atomically.
namespace LoginItem {

std::filesystem::path entryPath();
// Whether the entry exists and is not hidden.
bool isEnabled();
// Writes or removes the entry; false with a readable reason when the folder refuses.
bool setEnabled(bool enabled, std::string *error = nullptr);
// The entry's text for a program path (the path quoted as the desktop-entry format asks).
std::string entryText(const std::string &program);

} // namespace LoginItem
} // namespace pictavo
