#pragma once

#include "platform/DesktopEntry.h"

#include <filesystem>
#include <string>

namespace pictavo {

// Opening at login: an XDG autostart entry ("com.zantrel.Pictavo.desktop", the name of the
// installed desktop entry, in the autostart folder under $XDG_CONFIG_HOME) that starts this
// program. Written atomically.
namespace LoginItem {

inline constexpr const char *entryName = DesktopEntry::installedName;

std::filesystem::path entryPath();
// Whether an entry of ours exists and the desktop would start it (not Hidden=true, not
// X-GNOME-Autostart-enabled=false).
bool isEnabled();
// Writes or removes the entry; false with a readable reason when the folder refuses. Turning
// it off also removes the entry under the name earlier versions wrote.
bool setEnabled(bool enabled, std::string *error = nullptr);
// The entry's text for a program path (the path quoted as the desktop-entry format asks).
std::string entryText(const std::string &program);
// Whether an entry's text asks the desktop to start it at login.
bool entryStarts(const std::string &text);

} // namespace LoginItem
} // namespace pictavo
