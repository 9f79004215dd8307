#pragma once

#include <string>
#include <string_view>

namespace pictavo::fuzz {

// Runs one request line through the command dispatcher of a headless host (one offscreen canvas
// of three annotations, bound to terminal session "s1") and checks the frame's promises: the
// reply is an object with a boolean "ok" and only finite numbers, the command target and the
// control-change flag are reset, and a refusal changes neither the document nor the selection.
// Returns an empty string when every check holds, else what failed.
std::string checkDispatcherLine(std::string_view line);

} // namespace pictavo::fuzz
