#pragma once

#include <filesystem>

namespace pictavo::Folders {

inline constexpr const char *bundleIdentifier = "com.zantrel.Pictavo";
inline constexpr const char *productName = "Pictavo";

std::filesystem::path home();
std::filesystem::path configHome(); // $XDG_CONFIG_HOME, else ~/.config
std::filesystem::path dataHome();   // $XDG_DATA_HOME, else ~/.local/share
std::filesystem::path cacheHome();  // $XDG_CACHE_HOME, else ~/.cache
std::filesystem::path stateHome();  // $XDG_STATE_HOME, else ~/.local/state

// Application Support and the application's two folders in it.
std::filesystem::path applicationSupport();
std::filesystem::path bundleIdentifierFolder(); // <data>/com.zantrel.Pictavo
std::filesystem::path productFolder();          // <data>/Pictavo
std::filesystem::path cacheFolder();            // <cache>/com.zantrel.Pictavo
std::filesystem::path logsFolder();             // <state>/Pictavo/Logs
std::filesystem::path defaultsFile();           // <config>/com.zantrel.Pictavo/defaults.json
// The control server's token, which local clients read to drive the application.
std::filesystem::path controlTokenFile(); // <data>/Pictavo/control.token

// The user's desktop folder: XDG_DESKTOP_DIR of user-dirs.dirs, else ~/Desktop.
std::filesystem::path desktop();

} // namespace pictavo::Folders
