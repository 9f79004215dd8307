#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pictavo {

// The keychain's items when no Secret Service answers: one JSON object of names to values in a
// file readable by the user alone (made private again when found wider), written whole in one
// rename, never through a symbolic link. A file the reader refuses (too long, too deep, no JSON
// object) reads as empty and is kept aside as ".unreadable" by the next write. Blocking: the
// keychain's queue calls it.
namespace KeychainFile {

// The value of `name` in the file at `path`; none when missing or unreadable.
std::optional<std::string> get(const std::filesystem::path &path, std::string_view name);
// Stores `value` under `name` (none removes it); false when the file could not be written.
bool put(const std::filesystem::path &path, std::string_view name,
         const std::optional<std::string> &value);

} // namespace KeychainFile

} // namespace pictavo
