#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pictavo {

// Small secrets of the cloud account (the token, e-mail, tier, device identifier), each an item
// named by its account attribute under one service name. They live in the desktop's keyring over
// the Secret Service (its D-Bus interface, on the program's session bus connection; attributes
// "service" and "account", as `secret-tool` reads them; never a prompt: a locked keyring reads as
// empty and refuses writes). When no Secret Service
// answers (no session bus, no service, 3 s of silence) the items live in a file of names to values,
// $XDG_CONFIG_HOME/com.zantrel.Pictavo/keychain.json, readable by the user alone; a symbolic
// link in its place is never followed. Which store is used is decided once per process.
//
// Failures are silent to the caller apart from the result (a diagnostic line says why). Values
// never reach a log. Callable from any thread.
class Keychain {
public:
    static constexpr const char *service = "com.zantrel.Pictavo.cloud.v2";

    enum class Store { undecided, secretService, file };

    // The value, or none when missing, unreadable or not valid UTF-8.
    static std::optional<std::string> get(std::string_view name);
    // Stores the value (none removes the item); false when it could not be stored.
    static bool set(const std::optional<std::string> &value, std::string_view name);
    // Removes the item; a missing item is no error.
    static void remove(std::string_view name);

    // The store in use, deciding it on the first call.
    static Store store();
    // Chooses the store for the rest of the process (tests: the file, never the desktop's
    // keyring); `undecided` asks again at the next use.
    static void useStore(Store store);
    static std::filesystem::path filePath();
};

} // namespace pictavo
