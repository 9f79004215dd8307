#pragma once

#include <optional>
#include <string_view>

namespace pictavo {

// The file a movie is written into: QuickTime (.mov) or MPEG-4 (.mp4, or .m4v as the iPod
// muxer writes it). An MPEG-4 file carries the brand players expect ("isom", "M4V ") and its
// index ahead of the media ("faststart"), so that a player or a browser starts at once.
enum class MovieContainer { quickTime, mpeg4, m4v };

// libavformat's muxer for the container: "mov", "mp4" or "ipod".
const char *movieMuxerName(MovieContainer container);
// The file extension without its dot: "mov", "mp4" or "m4v".
const char *movieExtension(MovieContainer container);
// The muxer's "movflags": the index moved to the front for MPEG-4; empty for QuickTime.
const char *movieMuxerFlags(MovieContainer container);
// The container an extension names (with or without its dot, any case); none for another.
std::optional<MovieContainer> movieContainerOfExtension(std::string_view extension);

} // namespace pictavo
