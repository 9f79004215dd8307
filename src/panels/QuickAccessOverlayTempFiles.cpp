/*
 * Keeps temporary files below one per-user runtime folder. folder() finds or creates that folder
 * and checks it; write() and removeStale() both start there and give up when it yields none.
 * write() puts each file in a fresh subfolder, and removeStale() later deletes such subfolders
 * whole, judged by their age.
 */
#include "panels/QuickAccessOverlayTempFiles.h"

#include "platform/DebugLog.h"

#include <QStandardPaths>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace pictavo::QuickAccessOverlayTempFiles {

namespace {

fs::path qaRuntimeRoot() {
    // Only an absolute path counts; an unset, empty or relative value falls through to Qt's
    // location.
    if (const char *dir = std::getenv("XDG_RUNTIME_DIR"); dir && *dir == '/')
        return dir;
    // Qt makes (and checks) a private runtime folder of its own when the session has none.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation).toStdString();
}

// Returns false so that a check can record its reason and fail in one statement; with a null
// `error` the reason is dropped.
bool qaFail(std::string *error, std::string reason) {
    if (error)
        *error = std::move(reason);
    return false;
}

// The folder must be a real directory of ours that nobody else can enter.
bool qaIsPrivateFolder(const fs::path &dir, std::string *error) {
    struct stat st {};
    // lstat does not follow links, so a symbolic link in the folder's place fails the directory
    // test even when it points at a directory.
    if (::lstat(dir.c_str(), &st) != 0)
        return qaFail(error, "cannot stat " + dir.string() + ": " + std::strerror(errno));
    if (!S_ISDIR(st.st_mode))
        return qaFail(error, dir.string() + " is not a folder");
    if (st.st_uid != ::geteuid())
        return qaFail(error, dir.string() + " belongs to another user");
    // The mask picks the group and other bits: mode 0755 leaves 0055 and is tightened to 0700,
    // while 0700 leaves nothing and is not touched.
    if ((st.st_mode & 0077) != 0 && ::chmod(dir.c_str(), 0700) != 0)
        return qaFail(error, "cannot make " + dir.string() + " private");
    return true;
}

} // namespace

std::optional<fs::path> folder(std::string *error) {
    const fs::path root = qaRuntimeRoot();
    if (root.empty()) {
        qaFail(error, "no runtime folder");
        return std::nullopt;
    }
    // A session without its runtime folder yet gets one that only this user can enter.
    if (::mkdir(root.c_str(), 0700) != 0 && errno != EEXIST) {
        qaFail(error, "cannot create " + root.string() + ": " + std::strerror(errno));
        return std::nullopt;
    }
    const fs::path dir = root / "pictavo";
    // Whatever already has this name passes here; the check below decides whether it will do.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        qaFail(error, "cannot create " + dir.string() + ": " + std::strerror(errno));
        return std::nullopt;
    }
    if (!qaIsPrivateFolder(dir, error))
        return std::nullopt;
    return dir;
}

std::optional<fs::path> write(const QByteArray &bytes, const std::string &fileName) {
    std::string error;
    const std::optional<fs::path> dir = folder(&error);
    if (!dir) {
        DebugLog::log("quick access: no private folder for a temporary file: " + error);
        return std::nullopt;
    }
    // The name must be a single path component: "shot.png" passes, "a/b.png" does not. This comes
    // before mkdtemp, so a refusal leaves no empty card folder behind.
    if (fileName.empty() || fileName.find('/') != std::string::npos || fileName == "." ||
        fileName == "..") {
        DebugLog::log("quick access: refused the temporary file name \"" + fileName + "\"");
        return std::nullopt;
    }
    // mkdtemp overwrites the six X in place, so it needs a writable buffer; afterwards `pattern`
    // holds the new folder's path.
    std::string pattern = (*dir / "card-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        DebugLog::log("quick access: cannot make a card folder: " +
                      std::string(std::strerror(errno)));
        return std::nullopt;
    }
    const fs::path target = fs::path(pattern) / fileName;
    const int fd =
        ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool ok = fd >= 0;
    // A write may take fewer bytes than offered, so each round resumes at `done`. An interrupted
    // call is repeated, and a result of 0 counts as failure, which keeps the loop from spinning.
    // Empty input skips the loop and leaves an empty file.
    for (qsizetype done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += ok ? n : 0;
    }
    // close can report a delayed write error, so its result counts as well.
    if (fd >= 0 && ::close(fd) != 0)
        ok = false;
    if (!ok) {
        DebugLog::log("quick access: cannot write " + target.string() + ": " +
                      std::strerror(errno));
        std::error_code ec;
        fs::remove_all(pattern, ec);
        return std::nullopt;
    }
    return target;
}

int removeStale(std::chrono::system_clock::time_point now) {
    const std::optional<fs::path> dir = folder();
    if (!dir)
        return 0;
    const auto limit = now - std::chrono::hours(24);
    int removed = 0;
    std::error_code ec;
    for (const fs::directory_entry &entry : fs::directory_iterator(*dir, ec)) {
        struct stat st {};
        if (::lstat(entry.path().c_str(), &st) != 0)
            continue;
        // For a card folder this is the time its file was added; later writes to the file do not
        // change it.
        const auto modified = std::chrono::system_clock::from_time_t(st.st_mtime);
        // An entry exactly 24 hours old stays.
        if (modified >= limit)
            continue;
        std::error_code rec;
        // remove_all counts the folder and its contents, but the entry adds just one to the
        // result.
        if (fs::remove_all(entry.path(), rec) > 0 && !rec)
            ++removed;
    }
    return removed;
}

} // namespace pictavo::QuickAccessOverlayTempFiles
