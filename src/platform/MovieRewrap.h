#pragma once

#include <filesystem>
#include <string>

namespace pictavo {

// A movie's streams copied as they are (no re-encoding) into an MPEG-4 file: the "mp4" muxer, or
// "ipod" for an .m4v, with the index at the front ("+faststart") so that players start at once.
// The file is written to `target` only; the caller moves it into place. Any thread.
namespace MovieRewrap {

bool rewrap(const std::filesystem::path &movie, const std::filesystem::path &target, bool m4v,
            std::string *error);

} // namespace MovieRewrap

} // namespace pictavo
