#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
// The store is slow at times (a keyring started by D-Bus activation, a busy daemon, a locked
// collection: up to 3 s a call), so it is spoken to on a queue of its own and never from the
// main thread. The values live in memory: an item is read from the store once (`load`, or a
// first `get` off the main thread) and every later read comes from memory; a write changes
// memory at once and reaches the store on the queue, in the order written. A write the store
// refuses gives memory back what the store holds and tells `done`.
//
// Failures are silent to the caller apart from the result (a diagnostic line says why). Values
// never reach a log. Callable from any thread; `done` callbacks run on the main thread.
class Keychain {
public:
    static constexpr const char *service = "com.zantrel.Pictavo.cloud.v2";

    enum class Store { undecided, secretService, file };
    // Names and values to write; none removes the item.
    using Items = std::vector<std::pair<std::string, std::optional<std::string>>>;

    // The value, or none when missing, unreadable or not valid UTF-8. An item not read yet reads
    // as none on the main thread (which never waits for the store); another thread reads it from
    // the store, waiting for the writes queued before.
    static std::optional<std::string> get(std::string_view name);
    // Whether `name` has been read from the store or written in this process.
    static bool known(std::string_view name);
    // Reads `names` afresh from the store on the queue (after the writes queued before) into
    // memory; `done` runs on the main thread then. A name written meanwhile keeps the newer value.
    static void load(std::vector<std::string> names, std::function<void()> done = {});

    // Keeps the value (none removes the item) and queues it for the store; `done(stored)` runs on
    // the main thread once the store answered. Text that is no UTF-8 is refused at once.
    static void set(const std::optional<std::string> &value, std::string_view name,
                    std::function<void(bool stored)> done = {});
    // Writes `items` in order, stopping at the first the store refuses; `done` tells whether all
    // were stored. Refused at once, with nothing kept, when any value is no UTF-8 text.
    static void write(Items items, std::function<void(bool stored)> done = {});
    // The value of `name`; when it has none, `made` becomes it (and is returned). An item not
    // read yet on the main thread gets `made` at once, and the store keeps what it already holds
    // instead, if anything: memory then takes that for the later reads.
    static std::string add(std::string_view name, const std::string &made);
    // Removes the item; a missing item is no error.
    static void remove(std::string_view name);
    // Waits up to `bound` for what was queued so far to reach the store; false when it did not
    // in time. For the end of the program and tests: the main thread waits on the store here.
    static bool flush(std::chrono::milliseconds bound = std::chrono::seconds(30));

    // The store in use, deciding it on the first call. Waits for the queue: tests only.
    static Store store();
    // Chooses the store for the rest of the process (tests: the file, never the desktop's
    // keyring); `undecided` asks again at the next use. What memory held is forgotten: the next
    // reads are of the store chosen. Waits for the queue: tests only.
    static void useStore(Store store);
    static std::filesystem::path filePath();
};

} // namespace pictavo
