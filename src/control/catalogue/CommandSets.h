#pragma once

#include <string_view>

namespace pictavo::CommandSets {

// The sixteen long-running commands, answered through the asynchronous frame.
bool isAsync(std::string_view cmd);
// The commands that open an image file from a "path": answered through the asynchronous frame
// too, so that the file is read off the main thread.
bool opensImageFile(std::string_view cmd);
// The style setters that act on the selection named by "indices" or "index".
bool isSelectionSetter(std::string_view cmd);
// Commands that the command log never records.
bool isLogSkipped(std::string_view cmd);
// The seven library folder commands.
bool isFileCommand(std::string_view cmd);

} // namespace pictavo::CommandSets
