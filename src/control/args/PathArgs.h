#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace pictavo {

// Where a command's file arguments point. A client does not know the application's working
// folder (often the user's home, or wherever it was started), so a relative path names a file in
// the export folder, the folder the client sees through the agent workspace; an absolute path
// stays as given. This is the one place where the string of a path argument becomes the path
// that a command reads or writes.
namespace PathArgs {

// The argument keys that name files on disk. "htmlPath" is resolved where it is read (by the
// same rule, "~" standing for the home folder), so that its errors quote the path as sent.
inline constexpr const char *keys[] = {"path", "exportPath", "srtPath"};

// `given` made absolute against `folder` when it is relative, a leading "~" standing for the
// home folder; an empty text stays empty.
std::string resolved(const std::string &given, const std::filesystem::path &folder);

// A path as a standardised file URL's path: absolute against the process's current folder,
// without "." and ".." segments. Terminal documents are keyed by it.
std::string standardised(const std::string &path);

// Spaces and tabs at either end removed; line breaks stay part of the text.
std::string trimmedBlanks(const std::string &given);

// Rewrites every string value under `keys` in the request object in place. With
// `trimBlanks`, each is trimmed of spaces and tabs first (for the commands that take a path
// as typed, so that "  demo.pvvproj" names the export folder's demo.pvvproj).
void resolve(nlohmann::json &request, const std::filesystem::path &folder, bool trimBlanks = false);

} // namespace PathArgs

} // namespace pictavo
