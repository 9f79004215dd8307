#pragma once

#include "control/commands/CommandContext.h"

#include <filesystem>
#include <nlohmann/json.hpp>

namespace pictavo {

// The commands that place and replace video objects, export a still image holding them as a
// movie, set the output's aspect and the base video's colour, and save the frame at the
// playhead.
namespace VideoObjectCommands {

void add(CommandBodies &bodies);

// `reply` with "srcBytes" (the file's size) and "srcMTime" (its modification time in seconds
// since 1970, fraction kept) of the file at `path`; a fact the file system does not give is
// 0, and a file whose facts cannot be read at all adds neither key.
nlohmann::json withFileFacts(nlohmann::json reply, const std::filesystem::path &path);

} // namespace VideoObjectCommands
} // namespace pictavo
