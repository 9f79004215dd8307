#pragma once

#include <filesystem>
#include <optional>

namespace pictavo {

// A project file that exists but does not decode (damaged, or written by a newer build) must not
// be lost to the next save: before the save it is moved aside as "<name>.unreadable", or
// "<name>.unreadable-2", "-3" … when that name is taken.
namespace UnreadableProject {

// Whether `file` exists and does not hold a project that decodes.
bool isUnreadable(const std::filesystem::path &file);
// The first free name beside `file` for it to be kept under.
std::filesystem::path asideName(const std::filesystem::path &file);
// Moves an unreadable `file` aside: its new path, or none when there was nothing to move. Throws
// std::filesystem::filesystem_error when the move fails, so the caller does not save over it.
std::optional<std::filesystem::path> keepAside(const std::filesystem::path &file);

} // namespace UnreadableProject
} // namespace pictavo
