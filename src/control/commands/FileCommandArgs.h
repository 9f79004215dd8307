#pragma once

#include <chrono>
#include <exception>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// The argument readers and path pieces that the library folder commands share between their
// local and cloud scopes.
namespace pictavo::FileCommandArgs {

// The string under `key`; nothing when it is missing or of another type.
std::optional<std::string> stringArg(const nlohmann::json &request, const char *key);

// The non-empty pieces of a slash-separated path.
std::vector<std::string> pieces(const std::string &path);
// The first `count` pieces joined with "/".
std::string joined(const std::vector<std::string> &parts, std::size_t count);
// "A/B/C" → "A/B/"; a path without "/" has no prefix.
std::string parentPrefix(const std::string &path);
// "A/B/C" → "A/B"; nothing for a path without "/".
std::optional<std::string> parentPath(const std::string &path);
// `value` is `path` or lies below it.
bool underPath(const std::string &value, const std::string &path);

// Checks the arguments of "dirRename" in either scope and cleans the new name ("/" becomes
// "-", white space around it goes). Null when they are usable, else the failure reply. A name
// of "." or ".." names a folder that is there already (the parent, or the one above it): it
// fails as any taken name does, before anything moves. A NUL would cut the name short at the
// file system, which refuses it as an invalid argument.
nlohmann::json renameArguments(const nlohmann::json &request,
                               const std::optional<std::string> &path, std::string &name);

// "2026-12-29T19:30:00Z".
std::string isoDate(std::chrono::system_clock::time_point t);

// The text of a caught error.
std::string describe(const std::exception_ptr &error);

} // namespace pictavo::FileCommandArgs
