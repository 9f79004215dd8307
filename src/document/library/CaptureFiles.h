#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Which files of the export folder count as captures, and the hidden sidecars that travel
// with them.
namespace pictavo::CaptureFiles {

inline constexpr std::array<std::string_view, 7> imageExtensions{"png", "jpg",  "jpeg", "heic",
                                                                 "gif", "tiff", "bmp"};
inline constexpr std::array<std::string_view, 3> videoExtensions{"mov", "mp4", "m4v"};
inline constexpr std::string_view blankVideoProjectExtension = "pvvproj";
// Sidecar suffixes in the order they are looked for: the saved video edit, then its poster.
inline constexpr std::array<std::string_view, 2> sidecarSuffixes{"pvproj", "pvposter.png"};

// The longest file name the file system takes, in bytes.
inline constexpr std::size_t maxNameBytes = 255;
// What a sidecar's name adds to its file's name at most: "." before, "." + suffix after.
inline constexpr std::size_t sidecarOverheadBytes = 2 + std::string_view("pvposter.png").size();

// The extension after the last dot of a file name, in lower case ("" when there is none).
std::string lowerExtension(std::string_view fileName);

// The file name without its extension ("a.b.png" gives "a.b"; a name without dot is whole).
std::string baseName(std::string_view fileName);

// base + tail, the base cut (never inside a UTF-8 sequence) so that the name takes at most
// `limit` bytes; the tail is kept whole.
std::string fittedName(std::string_view base, std::string_view tail,
                       std::size_t limit = maxNameBytes);

// base + " " + n, then "." + extension unless the extension is empty; fitted into `limit`.
std::string numberedName(std::string_view base, int n, std::string_view extension,
                         std::size_t limit = maxNameBytes);

// A name of a capture by extension (case-insensitive) and not hidden.
bool isCaptureName(std::string_view fileName);
bool isVideoExtension(std::string_view lowerExt);

// "." + fileName + "." + suffix.
std::string sidecarName(std::string_view fileName, std::string_view suffix);

// The sidecars of `file` that exist, in the order of sidecarSuffixes.
std::vector<std::filesystem::path> sidecarURLs(const std::filesystem::path &file);

} // namespace pictavo::CaptureFiles
