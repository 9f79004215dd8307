#pragma once

#include <cstdint>
#include <filesystem>

// Whether a GIF holds one picture or several, told from its block structure alone: the walk
// reads block headers and the length bytes between data blocks and decodes nothing. Qt's GIF
// reader answers the same question by reading the whole file, which for a long recording on a
// slow disk is seconds on the thread that asked; this walk stops at the second picture.
namespace pictavo::GifFrameCount {

enum class Pictures {
    notGif,    // not a readable GIF (missing, not a regular file, or no GIF signature)
    one,       // the file ends (trailer, end of file or a damaged block) after one picture
    several,   // a second picture begins
    unsettled, // the budget ran out before the walk reached a second picture or the end
};

// How far into the file the second picture may begin. A first picture's data takes at most
// about 1.5 bytes a pixel (12-bit codes): 16 MiB covers a 4K screen at the worst compression.
inline constexpr std::int64_t walkBudgetBytes = std::int64_t(16) << 20;

// Reads at most `budget` bytes (plus one read window) of `file`; safe from any thread.
Pictures count(const std::filesystem::path &file, std::int64_t budget = walkBudgetBytes);

} // namespace pictavo::GifFrameCount
