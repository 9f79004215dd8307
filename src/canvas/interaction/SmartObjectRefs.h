#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

namespace pictavo {

// The files a document reaches through its linked objects (smart objects linked to editable
// PNGs, video objects), followed through every level, and the check that refuses a drop which
// would make a document contain itself.
//
// Linked paths come from files the user did not necessarily make: only regular files are
// opened (never a FIFO or a device, whose read could block or never end), each at most
// maxFileBytes long, each read once, and the walk stops maxDepth links deep.
namespace SmartObjectRefs {

inline constexpr std::int64_t maxFileBytes = 768LL * 1024 * 1024;
inline constexpr int maxDepth = 32;

// The lower-cased extensions taken as movies and as sound.
bool isVideoExtension(const std::filesystem::path &file);
bool isAudioExtension(const std::filesystem::path &file);

// The path made absolute, with "." and ".." resolved and symbolic links followed as far as
// they exist: two spellings of one file compare equal.
std::string standardized(const std::filesystem::path &file);

// Adds to `refs` every file the document at `file` references through its objects,
// recursively; `visited` holds the documents already read (each is read once). `readCount`,
// when given, counts the files actually read.
void collect(const std::filesystem::path &file, std::set<std::string> &refs,
             std::set<std::string> &visited, int *readCount = nullptr);

// Whether dropping `dropped` into the document at `document` would make a cycle: it is the
// document itself, or it references the document at any depth. False without a document.
bool wouldCreateCycle(const std::filesystem::path &dropped,
                      const std::optional<std::filesystem::path> &document,
                      int *readCount = nullptr);

} // namespace SmartObjectRefs
} // namespace pictavo
