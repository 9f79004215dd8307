#pragma once

#include <filesystem>

namespace pictavo {

// Flags a PNG written by the automatic stash of an unsaved editor document, so that the history
// views can show it as a draft. The flag is the extended attribute "com.zantrel.pictavo.draft"
// (stored as "user.com.zantrel.pictavo.draft", the namespace Linux lets users write), one byte
// 0x01; only its presence counts. Symbolic links are followed.
namespace DraftMark {

inline constexpr const char *attributeName = "com.zantrel.pictavo.draft";

// true writes the attribute, false removes it. Failures (missing file, read-only volume, a file
// system without user attributes, removing an absent attribute) change nothing and report
// nothing. An empty path does nothing.
void set(const std::filesystem::path &file, bool draft);

// True when the attribute exists on the file, whatever its value (an empty one included); false
// for a missing file, an empty path or a file system without user attributes.
bool isSet(const std::filesystem::path &file);

} // namespace DraftMark

} // namespace pictavo
