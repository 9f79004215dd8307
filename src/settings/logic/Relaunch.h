#pragma once

#include <string>
#include <vector>

namespace pictavo::Relaunch {

// Starts `argv` (argv[0] is the program's path, run as given, never through a shell) after
// `delaySeconds` in a process of its own that outlives this one. False when it cannot start.
bool runDetachedAfter(const std::vector<std::string> &argv, double delaySeconds);
// This program's own argument vector for a relaunch.
std::vector<std::string> selfArgv();

} // namespace pictavo::Relaunch
