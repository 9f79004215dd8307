#include "editor/state/StandardizedPath.h"

namespace pictavo {

std::string standardizedPath(const std::filesystem::path &path) {
    if (path.empty())
        return {};
    std::error_code ec;
    std::filesystem::path abs = path.is_absolute() ? path : std::filesystem::absolute(path, ec);
    if (ec)
        abs = path;
    std::string s = abs.lexically_normal().string();
    // "/a/b/" and "/a/b" name one folder; keep the root's own slash.
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

} // namespace pictavo
