#pragma once

#include <functional>
#include <optional>
#include <string>

namespace pictavo {

// Which link or file a link text that a program printed opens in the terminal pane. A URL with a
// scheme stays as it is; an absolute path (a leading "~" is the home folder) opens when it
// exists, else its longest prefix before a delimiter (":", "(", "（", "、" …) that names an
// existing file: "/tmp/x.txt:12:5" and "/tmp/x.txt（3行目）" open /tmp/x.txt.
namespace PaneLinkTarget {

enum class PathKind { none, file, folder };

std::optional<std::string> resolve(const std::string &link, const std::string &home,
                                   const std::function<PathKind(const std::string &)> &kind);

// The file system's answer.
PathKind pathKind(const std::string &path);

} // namespace PaneLinkTarget

} // namespace pictavo
