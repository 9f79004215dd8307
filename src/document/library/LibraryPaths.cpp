/*
 * Keeps paths inside a root folder without changing anything on disk. Text checks come first: a
 * relative path is split at "/" and each segment must pass as a plain name. Root and candidate
 * then have their symbolic links resolved and are compared segment by segment. The folder and item
 * checks chain these steps, and isBelow relies on its callers to resolve both arguments.
 */
#include "document/library/LibraryPaths.h"

namespace pictavo::LibraryPaths {

namespace fs = std::filesystem;

bool isSafeNamePart(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::optional<std::string> normaliseRelative(std::string_view path) {
    if (path.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::string out;
    size_t pos = 0;
    // The bound is inclusive so a path ending in "/" ends cleanly: for "a/", pos reaches 2, the
    // last segment is empty and dropped, and the result is "a".
    while (pos <= path.size()) {
        const size_t slash = path.find('/', pos);
        const size_t end = slash == std::string_view::npos ? path.size() : slash;
        const std::string_view segment = path.substr(pos, end - pos);
        if (!segment.empty()) {
            if (!isSafeNamePart(segment))
                return std::nullopt;
            if (!out.empty())
                out += '/';
            out += segment;
        }
        if (slash == std::string_view::npos)
            break;
        pos = slash + 1;
    }
    return out;
}

fs::path resolved(const fs::path &path) {
    std::error_code ec;
    fs::path r = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec)
        return fs::absolute(path).lexically_normal();
    return r;
}

bool isBelow(const fs::path &resolvedRoot, const fs::path &resolvedPath, bool allowRoot) {
    auto r = resolvedRoot.begin();
    auto p = resolvedPath.begin();
    for (; r != resolvedRoot.end(); ++r, ++p) {
        // A root written "/a/" iterates as "/", "a", ""; comparing that last empty element with
        // the "b" of "/a/b" would wrongly reject it.
        if (r->empty() && std::next(r) == resolvedRoot.end())
            break; // a trailing separator of the root
        if (p == resolvedPath.end() || *r != *p)
            return false;
    }
    // Skip an empty trailing element ("/root/") on the path side.
    while (p != resolvedPath.end() && p->empty())
        ++p;
    return p != resolvedPath.end() || allowRoot;
}

std::optional<fs::path> folderInside(const fs::path &root, std::string_view relative) {
    const auto rel = normaliseRelative(relative);
    if (!rel)
        return std::nullopt;
    const fs::path folder = rel->empty() ? root : root / *rel;
    // Links are resolved only for the comparison; the caller gets the path as written.
    if (!isBelow(resolved(root), resolved(folder), true))
        return std::nullopt;
    return folder;
}

bool itemInside(const fs::path &root, const fs::path &item) {
    const std::string name = item.filename().string();
    if (!isSafeNamePart(name))
        return false;
    // Only the parent is resolved, so a link at the item itself is not followed.
    return isBelow(resolved(root), resolved(item.parent_path()), true);
}

bool itemAndTargetInside(const fs::path &root, const fs::path &item) {
    return itemInside(root, item) && isBelow(resolved(root), resolved(item), false);
}

} // namespace pictavo::LibraryPaths
