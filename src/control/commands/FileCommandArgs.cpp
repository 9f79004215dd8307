/*
 * Takes request strings and slash-separated paths apart and puts them together as text, without
 * touching the file system or keeping state. The parent functions are built on pieces() and
 * joined(), and renameArguments() turns a raw request into a checked name for one folder.
 */
#include "control/commands/FileCommandArgs.h"

#include "control/args/FailureReply.h"
#include "document/library/LibraryPaths.h"

#include <algorithm>
#include <ctime>
#include <system_error>

namespace pictavo::FileCommandArgs {

using json = nlohmann::json;

std::optional<std::string> stringArg(const json &request, const char *key) {
    const auto it = request.find(key);
    if (it == request.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

std::vector<std::string> pieces(const std::string &path) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at <= path.size()) {
        // Clamping the "not found" value to the size matters: npos + 1 would wrap to 0 and start
        // the loop over. "a//b" gives "a" at 0, an empty piece skipped at 2, then "b" at 3.
        const std::size_t end = std::min(path.find('/', at), path.size());
        if (end > at)
            out.push_back(path.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

std::string joined(const std::vector<std::string> &parts, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i)
        out += (i ? "/" : "") + parts[i];
    return out;
}

std::string parentPrefix(const std::string &path) {
    if (path.find('/') == std::string::npos)
        return {};
    const auto parts = pieces(path);
    // Needs a path with at least one piece, which sanitizeRel() ensures, since the count is one
    // less than the pieces.
    return joined(parts, parts.size() - 1) + "/";
}

std::optional<std::string> parentPath(const std::string &path) {
    if (path.find('/') == std::string::npos)
        return std::nullopt;
    const auto parts = pieces(path);
    return joined(parts, parts.size() - 1);
}

bool underPath(const std::string &value, const std::string &path) {
    // The added slash keeps siblings apart: "Trips2" is not below "Trips".
    return value == path || value.rfind(path + "/", 0) == 0;
}

json renameArguments(const json &request, const std::optional<std::string> &path,
                     std::string &name) {
    const auto newName = stringArg(request, "newName");
    if (!path || !newName)
        return failureReply("path/newName is required");
    name = *newName;
    // Slashes are replaced first, so " a/b " ends as "a-b" and a new name cannot move the folder
    // elsewhere.
    std::replace(name.begin(), name.end(), '/', '-');
    name = trimmedUtf8(name);
    if (name.empty())
        return failureReply("newName is empty");
    if (name == "." || name == "..")
        return failureReply("a folder with the same name already exists: " + name);
    if (!LibraryPaths::isSafeNamePart(name))
        return failureReply(std::make_error_code(std::errc::invalid_argument).message());
    return nullptr;
}

std::string isoDate(std::chrono::system_clock::time_point t) {
    const std::time_t secs = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    // Fills the local tm, not a shared one: cloud listings format their dates on worker threads.
    gmtime_r(&secs, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

std::string describe(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

} // namespace pictavo::FileCommandArgs
