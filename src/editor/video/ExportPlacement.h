#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace pictavo {

// Where a finished export goes and how it gets there. A file the user already has at the
// destination is never deleted first: a move is one rename(2) on the same file system, else a
// copy into a hidden sibling of the destination that is then renamed over it; a re-wrap writes
// such a sibling too. Whatever fails leaves the old file and the export where they were.
namespace ExportPlacement {

// A leading "~" (alone or before "/") becomes the home folder.
std::filesystem::path expandTilde(const std::string &path);

// `path` when its extension, compared in lower case, is `ext`; else with a non-empty extension
// replaced by `ext`, or `ext` appended when it has none.
std::filesystem::path withExtension(const std::filesystem::path &path, std::string_view ext);

// A hidden name beside `target` that nothing uses yet, for writing before the final rename.
std::filesystem::path temporarySibling(const std::filesystem::path &target);

// Moves `from` onto `to` (a file there is replaced only once the new one is whole). True when
// `to` holds the file afterwards; `from` and `to` naming the same file moves nothing.
bool moveFile(const std::filesystem::path &from, const std::filesystem::path &to,
              std::string *error = nullptr);

// Copies the movie's streams into an MPEG-4 file at `to` ("ipod" for an .m4v), through a
// temporary sibling renamed on success. The movie stays.
bool rewrapInto(const std::filesystem::path &movie, const std::filesystem::path &to,
                std::string *error = nullptr);

// A control-server movie at its requested path ("~" expanded, folders created): ".mp4" and
// ".m4v" are re-wrapped losslessly (the rendered movie then goes), falling back to a move to the
// ".mov" name; ".mov" is moved; any other extension, or none, becomes ".mov". Answers the final
// file: the unmoved movie when the move failed.
std::filesystem::path relocateMovie(const std::filesystem::path &movie,
                                    const std::string &requested);

// A GIF at its requested path ("~" expanded, ".gif" forced, folders created). Answers the final
// file: the GIF's own when it could not be moved.
std::filesystem::path placeGIF(const std::filesystem::path &gif, const std::string &requested);

// Bytes written at a requested path ("~" expanded, folders created) through a temporary sibling.
bool writeAt(const std::filesystem::path &target, std::string_view bytes,
             std::string *error = nullptr);

// A folder written at `temporary` becomes `target`. A folder already at `target` is moved aside
// first and removed only once the new one is in place; on failure it comes back.
bool replaceFolder(const std::filesystem::path &temporary, const std::filesystem::path &target,
                   std::string *error = nullptr);

} // namespace ExportPlacement

} // namespace pictavo
