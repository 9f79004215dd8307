#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pictavo {

// Leaves a report behind when the process dies of a fatal signal (SIGSEGV, SIGBUS, SIGILL,
// SIGFPE, SIGABRT, SIGTRAP). The handlers run on an alternate stack and use async-signal-safe
// calls only: the report's fixed part is rendered at install time, the signal number and time
// are formatted by hand, the frames come from backtrace_symbols_fd, and the file is written
// under a temporary name and renamed, so a half-written report is never picked up. The default
// action then runs, so the process still dies as it would have.
//
// Pending report file ("crash-<nanoseconds>-<pid>.report"):
//   pictavo-crash 1
//   signal <n>
//   time <seconds since 1970>
//   os <os-release name>
//   arch <uname -m>
//   --
//   <one frame per line>
class CrashCatcher {
public:
    struct Pending {
        std::filesystem::path file;
        int signal = 0;
        double time = 0;
        std::string osVersion;
        std::string arch;
        std::vector<std::string> frames;
    };

    // The folder pending reports are written to (<data>/com.zantrel.Pictavo/crashes).
    static std::filesystem::path defaultFolder();

    // Installs the handlers, writing into `folder` (created when missing). Installing again
    // replaces the folder.
    static void install(const std::filesystem::path &folder = defaultFolder());

    // The pending reports of `folder`, oldest first. Files that are not reports, and reports
    // cut short by a death while writing, are removed.
    static std::vector<Pending> pending(const std::filesystem::path &folder = defaultFolder());

    // Reads one report file; nothing when it is not one.
    static std::optional<Pending> read(const std::filesystem::path &file);
};

} // namespace pictavo
