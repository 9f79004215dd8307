#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace pictavo {

class CommandEditor;

// The long-running image commands of the asynchronous frame: "generateImage" (a picture from a
// prompt through the account service), "setMatting" and "removeObjectBg" (an image object's
// background cut out on the canvas) and "downloadMatting" (a model fetched and prepared ahead).
// Each answers exactly once, on the main thread.
namespace MattingCommands {

using Completion = std::function<void(nlohmann::json)>;

struct Hooks {
    // The signed-in account's token; none while signed out (or no account client is installed).
    std::function<std::optional<std::string>()> cloudToken;
    // How long a cut-out may take, and how long "downloadMatting" waits before it answers that
    // the download goes on.
    double mattingTimeoutSeconds = 150;
    double downloadWaitSeconds = 150;
};
// Process-wide; the application installs the token, tests shorten the waits.
Hooks &hooks();

inline constexpr const char *signedOutText =
    "Image generation requires a signed-in zantrel account (Settings > Account)";
inline constexpr const char *generationFailedText =
    "Generation failed (prompt/network/API error or timeout)";
inline constexpr const char *downloadTimeoutText =
    "Model download timed out. Check mattingModels before retrying; caching may finish in the "
    "background.";
inline constexpr const char *generatedNote =
    "Place it with addImageObject{path} and compose heading/information typography on top "
    "(hybrid). Do brand colors / exact Japanese text on the Pictavo side";

// Starts one of the four commands; false when `cmd` is none of them. `target` is the editor the
// frame chose (null when none).
bool start(const std::string &cmd, const nlohmann::json &request, CommandEditor *target,
           Completion completion);

} // namespace MattingCommands
} // namespace pictavo
