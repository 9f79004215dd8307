#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace pictavo {

class DefaultsFile;

// The per-user typed preference store: booleans, integers, doubles, strings, byte blobs,
// dates, arrays and dictionaries in one JSON file. Every read sees the last write, from any
// thread; every write replaces the file atomically at once. Instances over the same file share
// one in-memory copy, so they always agree; a change made by another process is picked up on
// the next read.
//
// Several processes may write the same file: each change is applied to the file's current
// contents while holding an advisory lock (flock) on "<file>.lock" beside it, so no process's
// change overwrites another's. A change that cannot be written (a full disk, a read-only folder)
// stays in memory, is retried with every later change, and is reported: the setter returns
// false and `writeFailed` is posted with {"file": path, "error": reason}.
//
// A read of a key that holds a value of another type answers "absent" (a string under a Bool
// key reads as the caller's default).
class Defaults {
public:
    // Posted on the NotificationCenter whenever a change could not be written.
    static constexpr const char *writeFailed = "pvDefaultsWriteFailed";

    explicit Defaults(const std::filesystem::path &file);
    ~Defaults();
    Defaults(const Defaults &) = delete;
    Defaults &operator=(const Defaults &) = delete;

    // The application's standard store ($XDG_CONFIG_HOME/com.zantrel.Pictavo/defaults.json).
    static Defaults &standard();

    const std::filesystem::path &file() const;

    bool has(std::string_view key) const;
    std::optional<bool> boolValue(std::string_view key) const;
    // The lenient Bool reading of any stored value: a boolean as it is, a number when non-zero,
    // the strings "true", "yes" and "1" (any case) as true; anything else, or absence, false.
    bool boolReading(std::string_view key) const;
    // A stored integer, or a double with an integral value inside the 64-bit range.
    std::optional<int64_t> integer(std::string_view key) const;
    // A stored integer or double.
    std::optional<double> number(std::string_view key) const;
    std::optional<std::string> string(std::string_view key) const;
    std::optional<std::string> data(std::string_view key) const;
    // Seconds since 1970.
    std::optional<double> date(std::string_view key) const;
    std::optional<nlohmann::json> array(std::string_view key) const;
    std::optional<nlohmann::json> dictionary(std::string_view key) const;

    // Each writer returns whether the file now holds the change (and every earlier one). On
    // false the change is still seen by this process's reads. A non-finite double or date is
    // refused (false) and changes nothing.
    bool setBool(std::string_view key, bool value);
    bool setInt(std::string_view key, int64_t value);
    bool setDouble(std::string_view key, double value);
    bool setString(std::string_view key, std::string_view value);
    bool setData(std::string_view key, std::string_view bytes);
    bool setDate(std::string_view key, double secondsSince1970);
    bool setArray(std::string_view key, const nlohmann::json &array);
    bool setDictionary(std::string_view key, const nlohmann::json &dictionary);
    bool remove(std::string_view key);

private:
    std::shared_ptr<DefaultsFile> file_;
};

} // namespace pictavo
