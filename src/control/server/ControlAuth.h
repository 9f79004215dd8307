#pragma once

#include "foundation/SettingsKeys.h"

#include <filesystem>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace pictavo {

// The per-user token of the control server. The loopback port is open to every account on the
// machine, so by default every request must carry "token" equal to the content of the token
// file, which only the user can read; a local client (the MCP bridge, `pictavo --action`) reads
// the file and sends it. The user may turn the requirement off. The file holds 64 lower-case
// hexadecimal digits made from getrandom(2); it is created with mode 0600 in a 0700 folder,
// never through a symbolic link.
class ControlAuth {
public:
    static constexpr const char *envVariable = "PICTAVO_CONTROL_AUTH";
    static constexpr const char *defaultsKey = SettingsKeys::controlAuthRequired.key;
    static constexpr const char *refusalText =
        "control token required — the bundled pictavo_mcp.py sends it automatically (re-copy it "
        "from the app bundle if yours is old), or disable enforcement with "
        "PICTAVO_CONTROL_AUTH=off / set controlAuthRequired to false in "
        "$XDG_CONFIG_HOME/com.zantrel.Pictavo/defaults.json";

    // `userDefault` reads "controlAuthRequired" (absent: nullopt); it is asked afresh for every
    // request, so switching it takes effect with the next one.
    ControlAuth(std::filesystem::path tokenFile, std::function<std::optional<bool>()> userDefault);

    static ControlAuth &shared();
    static std::filesystem::path defaultTokenFile(); // Folders::controlTokenFile()

    // The environment variable alone decides when present ("required" in any letter case turns
    // enforcement on, anything else off); otherwise the user default, true when unset: only a
    // user who stored false (in the settings window) drives the server without the token.
    bool required() const;

    // The token of this process, loaded (or made) once. Empty when no token could be made.
    const std::string &token();

    // Nothing when the request may proceed, else the refusal reply. `request` is null when the
    // line was not a JSON object.
    std::optional<nlohmann::json> deny(const nlohmann::json *request);
    // Whether a request carrying `given` as its token may proceed (the same rule as `deny`).
    bool accepts(const std::string &given);

    // Reads the token file, or makes a new token and writes it. Empty when no random bytes.
    std::string loadOrCreate() const;

    // What a client sends: the token file's content without the white space around it; empty
    // when the file is missing, unreadable or a symbolic link. Never makes the file.
    static std::string readToken(const std::filesystem::path &tokenFile);

private:
    std::filesystem::path tokenFile_;
    std::function<std::optional<bool>()> userDefault_;
    std::once_flag once_;
    std::string token_;
};

} // namespace pictavo
