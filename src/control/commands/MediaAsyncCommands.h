#pragma once

#include "media/Transcriber.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace pictavo {

class CommandEditor;

// The media analyses of the asynchronous frame: "transcribe" (speech of a file into timed
// captions, optionally placed on the open project's timeline, optionally written as SubRip),
// "sceneCuts", "colorSample" and "motionTrace" (a movie's frames measured) and "audioAnalyze"
// (the open project's mix). The work runs on worker threads; each command answers exactly once,
// on the main thread.
namespace MediaAsyncCommands {

using Completion = std::function<void(nlohmann::json)>;

struct Hooks {
    // The recogniser behind "transcribe"; empty: the on-device one. Tests install a fake.
    Transcriber::Engine engine;
};
// Process-wide.
Hooks &hooks();

inline constexpr const char *noClipsText =
    "timelineTimes:true but the open project has no video clip sourced from this path — open "
    "the project that uses this footage, or omit timelineTimes to get source-file times";

// Starts one of the five commands; false when `cmd` is none of them. `target` is the editor the
// frame chose (null when none).
bool start(const std::string &cmd, const nlohmann::json &request, CommandEditor *target,
           Completion completion);

// The vocabulary hints of a request's "terms": a list of strings, or one string split at
// commas; pieces trimmed of spaces and tabs, empty ones dropped.
std::vector<std::string> termList(const nlohmann::json &request);

} // namespace MediaAsyncCommands
} // namespace pictavo
