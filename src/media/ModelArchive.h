#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace pictavo::ModelArchive {

enum class Outcome {
    unpacked,
    unreadable, // not a zip archive, or a damaged one
    unsafe,     // an entry with an absolute path, "..", a link, a device or a pipe
    tooLarge,   // the entries together exceed the cap
    writeFailed,
};

struct Result {
    Outcome outcome = Outcome::unreadable;
    std::string detail; // for the diagnostic log
};

// Unpacks a zip archive into `folder` (which must exist and is expected empty), writing only
// regular files and folders beneath it. Any unsafe entry, or more than `maxBytes` of unpacked
// data (counted as written, not as the archive claims), stops the whole unpacking; the caller
// then removes the folder.
Result unpack(const std::filesystem::path &archive, const std::filesystem::path &folder,
              std::uint64_t maxBytes);

} // namespace pictavo::ModelArchive
