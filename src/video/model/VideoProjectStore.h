#pragma once

#include "video/model/VideoProject.h"

#include <cstdint>
#include <filesystem>
#include <optional>

namespace pictavo {

// Where a video edit lives on disk, and its reading and writing. The project of a movie is the
// hidden sidecar beside it (clip.mov → .clip.mov.pvproj); a blank video project is its own
// visible file (extension "pvvproj", any case). The poster is named the same way for both
// (.clip.mov.pvposter.png, .Blank.pvvproj.pvposter.png).
namespace VideoProjectStore {

// Largest project file read: far above any edit (annotations carry their images), and a
// hostile file cannot make the reader allocate without bound.
inline constexpr std::int64_t maxProjectBytes = 256ll * 1024 * 1024;

std::filesystem::path sidecarURL(const std::filesystem::path &url);
std::filesystem::path posterURL(const std::filesystem::path &url);

// Writes `project` as compact JSON to sidecarURL(url), atomically: a failed write leaves the
// old file as it was. A file already there that does not decode as a project (a newer build's,
// a damaged one) is first kept as "<sidecar>.bak", replacing an older backup; when that copy
// fails nothing is written. False (with a line in the diagnostic log) when a number cannot be
// written or the file cannot be.
bool save(const VideoProject &project, const std::filesystem::path &url);

// The project of `url`: none when it has no project file. Throws VideoProjectError when the
// file cannot be read or is no JSON, DecodeError when its keys are wrong; nothing is partly
// read.
std::optional<VideoProject> load(const std::filesystem::path &url);

// The project held by a file's bytes, as load() reads them; throws as load() does.
VideoProject decode(const QByteArray &bytes);

} // namespace VideoProjectStore

} // namespace pictavo
