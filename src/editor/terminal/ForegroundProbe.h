#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pictavo {

// What the kernel says about the job in the foreground of a pseudo-terminal: its process group,
// the CPU time it used, its name and its first arguments.
namespace ForegroundProbe {

// The foreground process group of the terminal on `fd` (tcgetpgrp); none when it has none.
std::optional<int> foregroundGroup(int fd);

// User plus system CPU time of the process in nanoseconds (/proc/<pid>/stat); none when it
// cannot be read.
std::optional<std::uint64_t> cpuNanoseconds(int pid);
// The same from the text of a stat file and the clock-tick rate.
std::optional<std::uint64_t> cpuNanosecondsFromStat(const std::string &stat,
                                                    std::uint64_t ticksPerSecond);

// The process's name (/proc/<pid>/comm) lower-cased; empty when it cannot be read.
std::string processName(int pid);

// The last path component, lower-cased, of each of the first three arguments (argv[0]
// included), as /proc/<pid>/cmdline holds them; an argument cut off at the end is dropped.
std::vector<std::string> argvBasenames(int pid);
std::vector<std::string> argvBasenamesFromCmdline(const std::string &cmdline);

// Whether the process is the claude command-line tool: named so, or an interpreter running it.
bool isClaude(int pid);

} // namespace ForegroundProbe

} // namespace pictavo
