#pragma once

#include "document/payload/CapturedImage.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>

namespace pictavo {

class CommandEditor;
class CommandHost;
class CommandLog;
class SessionCommandDates;

// What a command body works with: the resolved name, the request (with "index" in place when
// the frame translated an object id), the editors, the command log and the session dates.
// `image`: the file a command opens, already read off the main thread by the frame (null when
// the command was not started that way; the body then reads the file itself).
struct CommandContext {
    const std::string &cmd;
    const nlohmann::json &request;
    CommandHost &host;
    CommandLog &log;
    SessionCommandDates &dates;
    const CapturedImage::Loaded *image = nullptr;
};

using CommandBody = std::function<nlohmann::json(CommandContext &)>;
using CommandBodies = std::unordered_map<std::string, CommandBody>;

} // namespace pictavo
