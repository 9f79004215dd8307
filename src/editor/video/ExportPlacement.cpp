/*
 * Puts finished exports at the requested path. A move is one rename where that works; a copy or a
 * rewrap is first completed under a temporary name beside the destination, so a file already there
 * stays until its replacement is whole. `relocateMovie` and `placeGIF` return where the file
 * really is, which is the source path when the move failed, while the other placing functions
 * return false and report through `error`.
 */
#include "editor/video/ExportPlacement.h"

#include "platform/AtomicFile.h"
#include "platform/MovieRewrap.h"

#include <QDir>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <system_error>
#include <unistd.h>

namespace pictavo::ExportPlacement {

namespace fs = std::filesystem;

namespace {

std::string lower(std::string s) {
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// Returns false so that callers can report and leave in one statement; a null `error` drops the
// text.
bool fail(std::string *error, const std::string &text) {
    if (error)
        *error = text;
    return false;
}

void createParents(const fs::path &target) {
    std::error_code ec;
    if (target.has_parent_path())
        fs::create_directories(target.parent_path(), ec); // a failure shows at the write
}

// A destination that does not exist yet compares as false instead of throwing; two links to one
// file compare as true.
bool sameFile(const fs::path &a, const fs::path &b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec);
}

} // namespace

fs::path expandTilde(const std::string &path) {
    const fs::path home = QDir::homePath().toStdString();
    if (path == "~")
        return home;
    // substr(2) drops the slash too, since joining an absolute path would discard `home`.
    // "~name/x" is not expanded.
    if (path.rfind("~/", 0) == 0)
        return home / path.substr(2);
    return fs::path(path);
}

// `ext` must be lower case and without a dot. For "mov", "a.MOV" stays as it is, while "a.mp4" and
// "a" both become "a.mov".
fs::path withExtension(const fs::path &path, std::string_view ext) {
    std::string current = path.extension().string();
    if (!current.empty())
        current.erase(0, 1);
    if (lower(current) == ext)
        return path;
    fs::path out = path;
    if (current.empty())
        out += "." + std::string(ext);
    else
        out.replace_extension(std::string(ext));
    return out;
}

// Only picks a free name; the caller creates the file. Staying in the target's folder keeps the
// later rename on one file system.
fs::path temporarySibling(const fs::path &target) {
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    for (;;) {
        const std::string name = "." + target.filename().string() + "." +
                                 std::to_string(::getpid()) + "-" + std::to_string(rd()) + "-" +
                                 std::to_string(counter++) + ".part";
        const fs::path candidate = folder / name;
        std::error_code ec;
        // symlink_status does not follow links, so a dangling link also counts as taken.
        if (!fs::exists(fs::symlink_status(candidate, ec)))
            return candidate;
    }
}

bool moveFile(const fs::path &from, const fs::path &to, std::string *error) {
    if (sameFile(from, to))
        return true;
    if (::rename(from.c_str(), to.c_str()) == 0)
        return true;
    if (errno != EXDEV)
        return fail(error, "cannot move " + from.string() + " to " + to.string() + ": " +
                               std::strerror(errno));
    // Another file system: a whole copy beside the destination first, then one rename over it.
    const fs::path temp = temporarySibling(to);
    std::error_code ec;
    if (!fs::copy_file(from, temp, fs::copy_options::none, ec)) {
        fs::remove(temp, ec);
        return fail(error, "cannot copy " + from.string() + ": " + ec.message());
    }
    if (::rename(temp.c_str(), to.c_str()) != 0) {
        const std::string why = std::strerror(errno);
        fs::remove(temp, ec);
        return fail(error, "cannot move into " + to.string() + ": " + why);
    }
    // The source goes last, once the destination is complete; a failure to delete it still counts
    // as a successful move.
    fs::remove(from, ec);
    return true;
}

bool rewrapInto(const fs::path &movie, const fs::path &to, std::string *error) {
    const bool m4v = lower(to.extension().string()) == ".m4v";
    const fs::path temp = temporarySibling(to);
    std::error_code ec;
    if (!MovieRewrap::rewrap(movie, temp, m4v, error)) {
        fs::remove(temp, ec);
        return false;
    }
    if (!fs::exists(temp, ec) || ::rename(temp.c_str(), to.c_str()) != 0) {
        const std::string why = std::strerror(errno);
        fs::remove(temp, ec);
        return fail(error, "cannot move into " + to.string() + ": " + why);
    }
    return true;
}

fs::path relocateMovie(const fs::path &movie, const std::string &requested) {
    const fs::path dest = expandTilde(requested);
    createParents(dest);
    const std::string ext = lower(dest.extension().string());
    if (ext == ".mp4" || ext == ".m4v") {
        if (rewrapInto(movie, dest)) {
            std::error_code ec;
            fs::remove(movie, ec);
            return dest;
        }
    }
    // Reached for other extensions and when the rewrap failed: "out.mp4" then ends up as
    // "out.mov", so callers must use the returned path.
    const fs::path final = withExtension(dest, "mov");
    return moveFile(movie, final) ? final : movie;
}

fs::path placeGIF(const fs::path &gif, const std::string &requested) {
    const fs::path dest = withExtension(expandTilde(requested), "gif");
    createParents(dest);
    return moveFile(gif, dest) ? dest : gif;
}

bool writeAt(const fs::path &target, std::string_view bytes, std::string *error) {
    createParents(target);
    return writeFileAtomically(target, bytes, error);
}

bool replaceFolder(const fs::path &temporary, const fs::path &target, std::string *error) {
    std::error_code ec;
    std::optional<fs::path> aside;
    if (fs::exists(fs::symlink_status(target, ec))) {
        // A rename cannot replace a folder that has content, so the old one steps aside first.
        // `temporary` must be on the target's file system, as there is no copy fallback here.
        aside = temporarySibling(target);
        if (::rename(target.c_str(), aside->c_str()) != 0)
            return fail(error,
                        "cannot move " + target.string() + " aside: " + std::strerror(errno));
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        // Saved before the rollback rename, which may overwrite errno.
        const std::string why = std::strerror(errno);
        if (aside)
            ::rename(aside->c_str(), target.c_str());
        return fail(error, "cannot move into " + target.string() + ": " + why);
    }
    if (aside)
        fs::remove_all(*aside, ec);
    return true;
}

} // namespace pictavo::ExportPlacement
