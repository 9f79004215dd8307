#pragma once

#include "cloud/CloudFile.h"

#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace pictavo {

// The folder tree of a cloud space, derived afresh from a listing at every rendering: paths are
// segments joined by "/", relative to the space's root; none is the root. Pure; any thread.
namespace CloudFolders {

// `path` split on "/" with empty segments dropped and joined again ("a//b/" → "a/b").
std::string normalized(const std::string &path);
// Every folder the listing names, plus every ancestor of every file's folder, each once.
std::vector<std::string> known(const std::vector<std::string> &folders,
                               const std::vector<CloudFile> &files);
// The names of the folders directly inside `parent` (the root for none), in file-manager order.
std::vector<std::string> children(const std::vector<std::string> &known,
                                  const std::optional<std::string> &parent);
// `name` inside `parent`.
std::string join(const std::optional<std::string> &parent, const std::string &name);
// The parent of `path`; none for a top-level folder.
std::optional<std::string> parent(const std::string &path);
// The last segment, or the whole text when splitting leaves none.
QString title(const std::string &path);
// Whether `file` lies directly in `folder` (a file without a folder lies in the root only).
bool holds(const std::optional<std::string> &folder, const CloudFile &file);
// How many files lie directly in `path` (those of its subfolders do not count).
int directCount(const std::vector<CloudFile> &files, const std::string &path);
// The name a typed new folder gets: trimmed, every "/" made "-"; none when nothing is left.
std::optional<std::string> newFolderName(const QString &typed);
// Whether `current` is `path` or lies inside it.
bool within(const std::optional<std::string> &current, const std::string &path);

} // namespace CloudFolders
} // namespace pictavo
