/*
 * Works out a folder tree from plain path strings, with no stored tree and no state between calls.
 * Paths are cut into segments and joined again, so doubled or trailing slashes do not make two
 * folders out of one. known gathers the full paths, and children picks one level out of that
 * result; an absent or empty parent means the root.
 */
#include "editor/sidebars/CloudFolders.h"

#include "document/library/FinderOrder.h"

#include <set>

namespace pictavo::CloudFolders {

namespace {
std::vector<std::string> segments(const std::string &path) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // The bound includes size() so that a path ending in "/" takes one last pass, which finds
    // nothing and ends the loop.
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        if (end > start)
            out.push_back(path.substr(start, end - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return out;
}
} // namespace

std::string normalized(const std::string &path) {
    std::string out;
    for (const std::string &s : segments(path)) {
        if (!out.empty())
            out += '/';
        out += s;
    }
    return out;
}

// A file in "a/b/c" adds "a", "a/b" and "a/b/c", while a listed folder adds only itself. Listed
// folders come first, and the set keeps out repeats.
std::vector<std::string> known(const std::vector<std::string> &folders,
                               const std::vector<CloudFile> &files) {
    std::set<std::string> seen;
    std::vector<std::string> out;
    auto add = [&](const std::string &path) {
        if (!path.empty() && seen.insert(path).second)
            out.push_back(path);
    };
    for (const std::string &f : folders)
        add(normalized(f));
    for (const CloudFile &file : files) {
        if (!file.folder)
            continue;
        std::string prefix;
        for (const std::string &s : segments(*file.folder)) {
            prefix = prefix.empty() ? s : prefix + "/" + s;
            add(prefix);
        }
    }
    return out;
}

std::vector<std::string> children(const std::vector<std::string> &known,
                                  const std::optional<std::string> &parent) {
    // The closing slash keeps "ab/c" from counting as a child of "a". For the root the lead is
    // empty and every path passes the prefix test.
    const std::string lead = parent && !parent->empty() ? *parent + "/" : std::string();
    std::set<std::string> names;
    for (const std::string &path : known) {
        if (path.size() <= lead.size() || path.compare(0, lead.size(), lead) != 0)
            continue;
        const std::string rest = path.substr(lead.size());
        // Only direct children have no slash left: under "a", "a/b" gives "b" and "a/b/c" is
        // skipped.
        if (!rest.empty() && rest.find('/') == std::string::npos)
            names.insert(rest);
    }
    std::vector<std::string> out(names.begin(), names.end());
    sortLikeFileManager(out);
    return out;
}

std::string join(const std::optional<std::string> &parent, const std::string &name) {
    return parent && !parent->empty() ? *parent + "/" + name : name;
}

std::optional<std::string> parent(const std::string &path) {
    std::vector<std::string> parts = segments(path);
    if (parts.size() <= 1)
        return std::nullopt;
    parts.pop_back();
    std::string out;
    for (const std::string &s : parts)
        out = out.empty() ? s : out + "/" + s;
    return out;
}

QString title(const std::string &path) {
    const std::vector<std::string> parts = segments(path);
    return QString::fromStdString(parts.empty() ? path : parts.back());
}

// Both sides are normalized, so "a/" matches "a", and an absent folder equals an empty one.
bool holds(const std::optional<std::string> &folder, const CloudFile &file) {
    const std::string own = file.folder ? normalized(*file.folder) : std::string();
    return own == (folder ? normalized(*folder) : std::string());
}

// Only the file's side is normalized, so path must already be in normalized form.
int directCount(const std::vector<CloudFile> &files, const std::string &path) {
    int n = 0;
    for (const CloudFile &f : files)
        if (f.folder && normalized(*f.folder) == path)
            ++n;
    return n;
}

std::optional<std::string> newFolderName(const QString &typed) {
    QString name = typed.trimmed();
    // A slash would make nested folders: "a/b" becomes the single name "a-b".
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    if (name.isEmpty())
        return std::nullopt;
    return name.toStdString();
}

bool within(const std::optional<std::string> &current, const std::string &path) {
    if (!current)
        return false;
    // The added slash keeps "ab" from lying within "a".
    return *current == path || current->rfind(path + "/", 0) == 0;
}

} // namespace pictavo::CloudFolders
