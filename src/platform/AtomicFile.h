#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace pictavo {

// Writes a whole file atomically: the bytes go to a temporary file in the same folder, are
// flushed to disk, and the temporary file is renamed over the target. A reader sees either the
// old or the new contents, never a mix. Returns false (and leaves the target untouched) on error.
// The target's folder must exist: a missing folder is an error, never created here.
bool writeFileAtomically(const std::filesystem::path &target, std::string_view bytes,
                         std::string *error = nullptr);

// Reads a whole regular file; returns false when it cannot be read or is not a regular file
// (a folder, a FIFO, a device).
bool readFile(const std::filesystem::path &path, std::string &out);

} // namespace pictavo
