#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pictavo {

// Extended file attributes. Linux lets users write only the "user." namespace, so every name
// gets that prefix ("com.zantrel.pictavo.draft" is stored as "user.com.zantrel.pictavo.draft").
// Symbolic links are followed. On a file system without user attributes writes fail quietly and
// queries answer absent.
namespace Xattr {

std::string platformName(std::string_view name);

bool set(const std::filesystem::path &file, std::string_view name, std::string_view value);
bool remove(const std::filesystem::path &file, std::string_view name);
// True when the attribute exists, whatever its value (an empty one included).
bool exists(const std::filesystem::path &file, std::string_view name);
std::optional<std::string> get(const std::filesystem::path &file, std::string_view name);

} // namespace Xattr

} // namespace pictavo
