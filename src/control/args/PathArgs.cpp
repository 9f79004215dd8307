/*
 * Turns path text from a request into the path a command uses, working on the text alone without
 * asking whether the file exists. The request-wide rewrite picks out the string arguments, trims
 * them when asked and passes each through the single-path rule, so every key follows the same
 * handling of absolute, home and relative paths. Standardising is a separate route, based on the
 * process's current folder instead of a given one.
 */
#include "control/args/PathArgs.h"

#include <QDir>

namespace pictavo::PathArgs {

std::string resolved(const std::string &given, const std::filesystem::path &folder) {
    // An absolute path comes back character for character: "/a/../b" keeps its "..", while the
    // branches below normalise what they build.
    if (given.empty() || given.front() == '/')
        return given;
    // "~" is the user's home folder, as a shell reads it, not a folder named "~".
    if (given == "~" || given.rfind("~/", 0) == 0) {
        // Only "~" alone or before a slash gets here; "~name/x" is handled as a relative path.
        const std::filesystem::path home = QDir::homePath().toStdString();
        // "~" and "~/" have nothing after the prefix and give the home folder itself. For
        // "~/a/../b" the text from position 2 is "a/../b", which under /home/u gives /home/u/b.
        return given.size() > 2 ? (home / given.substr(2)).lexically_normal().string()
                                : home.string();
    }
    // Normalising is purely lexical and follows no symbolic links: "sub/../a.png" under /out gives
    // /out/a.png. The result is absolute only when `folder` is.
    return (folder / given).lexically_normal().string();
}

std::string standardised(const std::string &path) {
    // Making the path absolute keeps its "." and ".." segments, so cleanPath has to run afterwards
    // to remove them. An absolute path passes through this step without the current folder being
    // added.
    const QString absolute = QDir::current().absoluteFilePath(QString::fromStdString(path));
    return QDir::cleanPath(absolute).toStdString();
}

std::string trimmedBlanks(const std::string &given) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    // The text kept is the half-open range [a, b). Both loops stop when the ends meet, so an empty
    // or all-blank text gives an empty string.
    std::size_t a = 0, b = given.size();
    while (a < b && blank(given[a]))
        ++a;
    while (b > a && blank(given[b - 1]))
        --b;
    return given.substr(a, b - a);
}

void resolve(nlohmann::json &request, const std::filesystem::path &folder, bool trimBlanks) {
    // A request that is not an object has no keys to rewrite and is left as it is.
    if (!request.is_object())
        return;
    for (const char *key : keys) {
        const auto it = request.find(key);
        // Absent keys are not added and values of other kinds are not converted, so the command
        // still sees exactly what was sent.
        if (it == request.end() || !it->is_string())
            continue;
        // `given` refers to the string inside the request that the next line replaces. That works
        // because resolved returns a new string before the assignment takes place. A blank-only
        // path that is trimmed becomes empty and then stays empty.
        const std::string &given = it->get_ref<const std::string &>();
        *it = resolved(trimBlanks ? trimmedBlanks(given) : given, folder);
    }
}

} // namespace pictavo::PathArgs
