#pragma once

#include <filesystem>
#include <string_view>

namespace pictavo {

// The log of line silhouettes whose union fell back to unmerged pieces, kept for diagnosis in
// the user's own log folder. Best effort: failures to write are ignored.
struct UnionFailLog {
    static std::filesystem::path path(); // <state>/Pictavo/Logs/union_fail.log

    // Appends the line and a line feed. Refuses to follow a symbolic link at the log's place.
    static void append(std::string_view line);
};

} // namespace pictavo
