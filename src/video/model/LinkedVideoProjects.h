#pragma once

#include "canvas/state/LinkedInstances.h"
#include "video/model/VideoProject.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

namespace pictavo::LinkedVideoProjects {

// A poster larger than this is not read: far above a frame of any movie as PNG.
inline constexpr std::uintmax_t maxPosterBytes = 64ull * 1024 * 1024;

// Whether `project` is the edit of `movie`'s own footage: one of its video objects plays that
// very movie (paths compared standardised).
bool isOwnFootage(const VideoProject &project, const std::filesystem::path &movie);
// The same for a project held as an embedded copy; false when the bytes are no project.
bool isOwnFootage(const QByteArray &payload, const std::filesystem::path &movie);

// The project of `movie` (a blank project is its own file, a movie's the hidden sidecar beside
// it) as an embedded copy one level deep, and its poster; none when the project is missing,
// unreadable, undecodable or `movie`'s own footage.
std::optional<LinkedInstances::LinkedVideo::Reading> read(const std::filesystem::path &movie);

// The canvas's reader of linked videos; `host` names the movie the canvas edits, if any.
LinkedInstances::LinkedVideo reader(std::function<std::optional<std::filesystem::path>()> host);

} // namespace pictavo::LinkedVideoProjects
