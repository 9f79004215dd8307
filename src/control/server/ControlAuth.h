#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace pictavo {

// The optional per-user token of the control server. When enforcement is on, every request
// must carry "token" equal to the content of the token file; a local client (the MCP bridge)
// reads the file and sends it. The file holds 64 lower-case hexadecimal digits made from
// getrandom(2); it is created with mode 0600 in a 0700 folder, never through a symbolic link.
class ControlAuth {
public:
    static constexpr const char *envVariable = "PICTAVO_CONTROL_AUTH";
    static constexpr const char *defaultsKey = "controlAuthRequired";
    static constexpr const char *refusalText =
        "control token required — the bundled pictavo_mcp.py sends it automatically (re-copy it "
        "from the app bundle if yours is old), or disable enforcement with "
        "PICTAVO_CONTROL_AUTH=off / set controlAuthRequired to false in "
        "$XDG_CONFIG_HOME/com.zantrel.Pictavo/defaults.json";

    // `userDefault` reads "controlAuthRequired" (absent: nullopt); it is asked afresh for every
    // request, so switching it takes effect with the next one.
    ControlAuth(std::filesystem::path tokenFile, std::function<std::optional<bool>()> userDefault);

    static ControlAuth &shared();
    static std::filesystem::path defaultTokenFile(); // <data>/Pictavo/control.token

    // The environment variable alone decides when present ("required" in any letter case turns
    // enforcement on, anything else off); otherwise the user default, false when unset.
    bool required() const;

    // The token of this process, loaded (or made) once. Empty when no token could be made.
    const std::string &token();

    // Nothing when the request may proceed, else the refusal reply. `request` is null when the
    // line was not a JSON object.
    std::optional<nlohmann::json> deny(const nlohmann::json *request);

    // Reads the token file, or makes a new token and writes it. Empty when no random bytes.
    std::string loadOrCreate() const;

private:
    std::filesystem::path tokenFile_;
    std::function<std::optional<bool>()> userDefault_;
    std::once_flag once_;
    std::string token_;
};

} // namespace pictavo
