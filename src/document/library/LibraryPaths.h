#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Guards that keep every path the capture library builds inside its root folder. Relative
// subfolder paths, names typed by the user and names made from settings all pass through here
// before they reach the file system.
namespace pictavo::LibraryPaths {

// One file or folder name: not empty, not "." or "..", no "/" and no NUL.
bool isSafeNamePart(std::string_view name);

// A relative folder path below the root, segments joined by "/": empty segments are dropped,
// leading and trailing ones too ("/a//b/" reads as "a/b", always below the root); a "." or ".."
// segment is refused (nullopt). An empty result names the root itself.
std::optional<std::string> normaliseRelative(std::string_view path);

// The path with every symbolic link resolved (missing trailing parts are kept as written);
// the lexically normal path when even that cannot be worked out.
std::filesystem::path resolved(const std::filesystem::path &path);

// True when `resolvedPath` (already resolved) lies strictly below `resolvedRoot`, or is the
// root itself when `allowRoot` is set. Compares whole segments: "/a/Shots2" is not inside
// "/a/Shots".
bool isBelow(const std::filesystem::path &resolvedRoot, const std::filesystem::path &resolvedPath,
             bool allowRoot = false);

// The folder `relative` under `root` when the relative path is acceptable and the folder, with
// links resolved, stays inside the root; nullopt otherwise. The folder need not exist.
std::optional<std::filesystem::path> folderInside(const std::filesystem::path &root,
                                                  std::string_view relative);

// True when the item itself (not what a link there points to) lies inside the root: its name
// is a safe name part and its parent folder, links resolved, is the root or lies below it.
bool itemInside(const std::filesystem::path &root, const std::filesystem::path &item);

// Like itemInside, and a link at the item must also point inside the root. For operations that
// follow links (reading contents, setting dates).
bool itemAndTargetInside(const std::filesystem::path &root, const std::filesystem::path &item);

} // namespace pictavo::LibraryPaths
