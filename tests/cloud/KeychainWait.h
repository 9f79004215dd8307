#pragma once

// The keychain's store seen through its queue: a write waited for until the store answered, and a
// read made afresh from the store (not from memory), the main thread's event loop turning
// meanwhile.
#include "FakeCloud.h"
#include "platform/Keychain.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace pictavo::test {

// Whether the store took `value` (none: removed); false also when it never answered.
inline bool storedInKeychain(const std::optional<std::string> &value, const std::string &name) {
    std::optional<bool> stored;
    Keychain::set(value, name, [&](bool ok) { stored = ok; });
    EXPECT_TRUE(spinUntil([&] { return stored.has_value(); }, 60)) << name << ": no answer";
    return stored.value_or(false);
}

// What the store holds for `name` once the writes queued before reached it.
inline std::optional<std::string> inKeychainStore(const std::string &name) {
    bool loaded = false;
    Keychain::load({name}, [&] { loaded = true; });
    EXPECT_TRUE(spinUntil([&] { return loaded; }, 60)) << name << ": not read";
    return Keychain::get(name);
}

// Whether this process is keyring.sh's run of `suite` (on a private session bus).
inline bool underKeyringScript(const char *suite) {
    const char *running = std::getenv("PICTAVO_TEST_KEYRING");
    return running && std::string(running) == suite;
}

} // namespace pictavo::test
