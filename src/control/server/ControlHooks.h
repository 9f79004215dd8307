#pragma once

#include "control/commands/CloudFileService.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace pictavo {

class CommandEditor;

// What the control server reaches in the layers above it (the long-running commands, capture,
// the cloud). The application installs these at start-up; a member left empty
// means the feature is not in this build, and the command answers so plainly.
struct ControlHooks {
    using Reply = nlohmann::json;
    using Completion = std::function<void(Reply)>;

    // Starts one long-running command on the main thread with the editor it acts on (null when
    // none; the dispatcher's host chooses it); the completion is called once, later, on the main
    // thread. Returns false when it does not serve the name.
    std::function<bool(const std::string &cmd, const Reply &request, CommandEditor *target,
                       Completion completion)>
        startAsync;

    // The two interactive captures.
    std::function<void()> captureArea;
    std::function<void()> captureWindow;
    // Brings the application in front of other applications.
    std::function<void()> activate;

    // The user's personal cloud file space; absent while no cloud client is signed in.
    std::shared_ptr<CloudFileService> cloud;
};

} // namespace pictavo
