#pragma once

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace pictavo {

class CommandEditor;
class CommandHost;

// The long-running video loading commands of the asynchronous frame: "openVideo" opens a movie,
// an animated GIF or a blank video project file and answers once its first frame is ready;
// "blankVideo" opens an empty video canvas; "videoSaveProject" saves the video project without a
// dialog. A file is checked off the main thread before any editor changes, so a file that cannot
// be opened never costs the open project anything. Each command answers exactly once, on the
// main thread.
namespace VideoLoadCommands {

using Completion = std::function<void(nlohmann::json)>;

struct Hooks {
    // The check of a file before it is opened; empty: probeOpenableVideo. Tests install fakes.
    std::function<std::optional<std::string>(const std::filesystem::path &)> probe;
};
// Process-wide.
Hooks &hooks();

// How long a load may take before the command answers with a time-out (the load goes on).
inline constexpr double openWaitSeconds = 30;
inline constexpr double blankWaitSeconds = 15;

inline constexpr const char *openedNote = "opened";
inline constexpr const char *newWindowNote = "opened in a new window";
inline constexpr const char *reloadedNote =
    "reloaded from disk — in-memory state discarded, the video and its .pvproj sidecar were "
    "re-read";
inline constexpr const char *switchedNote =
    "switched within the current window (terminal preserved)";
inline constexpr const char *alreadyOpenNote =
    "already open — pass reload:true to force re-reading the file and its .pvproj sidecar from "
    "disk (discards unsaved in-memory changes)";
inline constexpr const char *blankReadyNote =
    "blank video canvas is ready. Save it with videoSaveProject (pass path:\"…/name.pvvproj\" to "
    "choose the file; otherwise it auto-saves into saveDir)";
inline constexpr const char *openTimeoutText =
    "video load timed out (30s) — the file may be damaged or on slow storage; the app keeps "
    "loading in the background (check currentFile)";
inline constexpr const char *alreadyOpenTimeoutText =
    "the file is open but its load has not completed within 30s";
inline constexpr const char *blankTimeoutText =
    "the blank video canvas did not become ready within 15s";
inline constexpr const char *noWindowText = "could not create an editor window";

// Starts one of the three commands; false when `cmd` is none of them. `target` is the editor the
// frame chose (null when none); `host` opens new windows.
bool start(const std::string &cmd, const nlohmann::json &request, CommandEditor *target,
           CommandHost &host, Completion completion);

} // namespace VideoLoadCommands
} // namespace pictavo
