#pragma once

#include <filesystem>
#include <string>

namespace pictavo {

// The sound of a movie as an M4A file (AAC in an MP4 "ipod" container): the first audio stream
// copied as it is when it is AAC already, else decoded and encoded as AAC. The file is written
// to `target` only; the caller moves it into place. Any thread; one call at a time per target.
namespace M4AExtract {

enum class Result { written, noAudio, failed };

Result extract(const std::filesystem::path &movie, const std::filesystem::path &target,
               std::string *error);

} // namespace M4AExtract

} // namespace pictavo
