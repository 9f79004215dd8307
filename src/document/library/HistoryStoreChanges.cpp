// The library's changes: folders made and trashed, files moved, duplicated, deleted, touched.
#include "document/library/CaptureFiles.h"
#include "document/library/HistoryStore.h"
#include "document/library/LibraryPaths.h"
#include "document/library/NoReplaceFileOps.h"
#include "platform/DebugLog.h"
#include "platform/NotificationCenter.h"
#include "platform/Workspace.h"

#include <QString>
#include <cerrno>
#include <sys/stat.h>

namespace pictavo {

namespace fs = std::filesystem;

namespace {

constexpr int maxHistoryNumbering = 100000;

void postDidChange() {
    NotificationCenter::shared().post(HistoryStore::didChange);
}

// Looks at the entry itself without following links: a link whose target is gone still occupies
// its name.
bool existsAt(const fs::path &p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// The longest name a moved or copied file may take: with sidecars to carry, theirs must fit too.
std::size_t nameLimit(bool withSidecars) {
    // A sidecar's name wraps the whole file name in further characters, so a file name that just
    // fits would leave its sidecars with names too long to create.
    return CaptureFiles::maxNameBytes - (withSidecars ? CaptureFiles::sidecarOverheadBytes : 0);
}

// The file's extension as written ("" when it has none).
std::string extensionAsWritten(const std::string &name) {
    // A dot in first place marks a hidden name, not an extension. The letter case is kept:
    // "shot.PNG" gives "PNG", so a renamed file keeps its ending as written.
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1);
}

} // namespace

// Returns the name really used, which may differ from the one asked for: "a/b" becomes "a-b", and
// a taken "Work" becomes "Work 2".
std::optional<std::string> HistoryStore::createSubfolder(const std::string &name) {
    QString cleaned = QString::fromStdString(name).trimmed();
    // A slash would make the name a path, and a zero character would cut it short when it is
    // handed to mkdir as a C string.
    cleaned.replace(QLatin1Char('/'), QLatin1Char('-'));
    cleaned.remove(QChar(0));
    const std::string base = cleaned.toStdString();
    if (!LibraryPaths::isSafeNamePart(base))
        return std::nullopt;
    const auto parent = currentFolder();
    if (!parent)
        return std::nullopt;
    for (int n = 1; n < maxHistoryNumbering; ++n) {
        const std::string candidate = n == 1 ? base : base + " " + std::to_string(n);
        const fs::path folder = *parent / candidate;
        if (existsAt(folder))
            continue;
        if (!LibraryPaths::itemInside(root(), folder))
            return std::nullopt;
        // mkdir fails on an existing entry, so a folder made by someone else since the check is
        // never taken for a new one. EEXIST moves on to the next number; any other error gives up.
        if (::mkdir(folder.c_str(), 0755) == 0) {
            postDidChange();
            return candidate;
        }
        if (errno != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}

bool HistoryStore::removeSubfolder(const std::string &name) {
    // The argument must be a single name, looked up directly in the current folder, not a path.
    if (!LibraryPaths::isSafeNamePart(name))
        return false;
    const auto parent = currentFolder();
    if (!parent)
        return false;
    const fs::path folder = *parent / name;
    std::error_code ec;
    // A link is never followed out of the library, nor is a link trashed in place of a folder.
    if (!fs::is_directory(fs::symlink_status(folder, ec)) ||
        !LibraryPaths::itemAndTargetInside(root(), folder))
        return false;
    std::string error;
    if (!Workspace::moveToTrash(folder, &error)) {
        DebugLog::log("library: trash folder failed " + name + " — " + error);
        return false;
    }
    postDidChange();
    return true;
}

// Handles each file on its own: one that is refused or fails is skipped and the rest go on. The
// result holds only the files that moved, with their final paths, and a single notification covers
// them all.
std::vector<HistoryStore::Move>
HistoryStore::moveFiles(const std::vector<fs::path> &urls,
                        const std::optional<std::string> &toSubfolder) {
    std::vector<Move> moved;
    const auto destination = folderURL(toSubfolder);
    std::error_code ec;
    if (!destination || !fs::is_directory(*destination, ec))
        return moved;
    const fs::path rootPath = root();
    const fs::path resolvedDestination = LibraryPaths::resolved(*destination);
    for (const auto &url : urls) {
        if (!existsAt(url) || !LibraryPaths::itemInside(rootPath, url)) {
            DebugLog::log("library: move refused for an item outside the library");
            continue;
        }
        // Without this test a file already in the destination would find its own name taken and be
        // given a number. Comparing resolved folders also catches a destination reached through a
        // link.
        if (LibraryPaths::resolved(url.parent_path()) == resolvedDestination)
            continue;
        const std::string oldName = url.filename().string();
        // Looked up before the move, while the file still has its old name and place. Whether
        // there are any also decides how long a new name may be.
        const auto sidecars = CaptureFiles::sidecarURLs(url);
        const std::string base = CaptureFiles::baseName(oldName);
        const std::string ext = extensionAsWritten(oldName);
        const std::size_t limit = nameLimit(!sidecars.empty());
        std::optional<fs::path> target;
        // The check for an existing entry saves a vain attempt, but the move itself guards against
        // replacing. EEXIST tries the next number; another error leaves the target empty.
        for (int n = 1; n < maxHistoryNumbering && !target; ++n) {
            const fs::path candidate =
                *destination / (n == 1 ? oldName : CaptureFiles::numberedName(base, n, ext, limit));
            if (existsAt(candidate))
                continue;
            if (NoReplaceFileOps::move(url, candidate))
                target = candidate;
            else if (errno != EEXIST)
                break;
        }
        // The sidecars follow only once the file has moved, so a file that stays keeps its
        // sidecars beside it.
        if (!target)
            continue;
        const std::string newName = target->filename().string();
        const std::string oldPrefix = "." + oldName + ".";
        for (const auto &sidecar : sidecars) {
            // Cuts the old name off to keep the suffix: for "shot.mp4" the prefix ".shot.mp4." is
            // 10 characters long, and ".shot.mp4.pvproj" leaves "pvproj". The suffix is then
            // joined to the new name, since a sidecar is found by its file's name.
            const std::string suffix = sidecar.filename().string().substr(oldPrefix.size());
            NoReplaceFileOps::move(sidecar,
                                   *destination / CaptureFiles::sidecarName(newName, suffix));
        }
        moved.push_back({url, *target});
    }
    if (!moved.empty())
        postDidChange();
    return moved;
}

std::optional<fs::path> HistoryStore::duplicate(const fs::path &url, bool includeSidecars) {
    const fs::path rootPath = root();
    std::error_code ec;
    // The file test follows links and the copy needs the contents, so the target must lie inside
    // the library as well as the link.
    if (!fs::is_regular_file(url, ec) || !LibraryPaths::itemAndTargetInside(rootPath, url))
        return std::nullopt;
    const fs::path folder = url.parent_path();
    const std::string name = url.filename().string();
    const std::string base = CaptureFiles::baseName(name);
    const std::string ext = extensionAsWritten(name);
    // Room for sidecar names is set aside only when sidecars exist and will be copied too.
    const std::size_t limit = nameLimit(includeSidecars && !CaptureFiles::sidecarURLs(url).empty());
    std::optional<fs::path> copy;
    // The first copy of "shot.png" is "shot のコピー.png", the second "shot のコピー 2.png".
    for (int n = 1; n < maxHistoryNumbering && !copy; ++n) {
        // The original name gives way when the copy's would be too long; the mark stays whole.
        const std::string tail =
            " のコピー" + (n == 1 ? "" : " " + std::to_string(n)) + (ext.empty() ? "" : "." + ext);
        const fs::path candidate = folder / CaptureFiles::fittedName(base, tail, limit);
        if (existsAt(candidate))
            continue;
        if (NoReplaceFileOps::copy(url, candidate))
            copy = candidate;
        else if (errno != EEXIST)
            return std::nullopt;
    }
    if (!copy)
        return std::nullopt;
    // Comes after the loop because the sidecars are named after the copy's final name.
    if (includeSidecars) {
        const std::string copyName = copy->filename().string();
        for (const auto suffix : CaptureFiles::sidecarSuffixes) {
            const fs::path source = folder / CaptureFiles::sidecarName(name, suffix);
            if (existsAt(source) && LibraryPaths::itemAndTargetInside(rootPath, source))
                NoReplaceFileOps::copy(source,
                                       folder / CaptureFiles::sidecarName(copyName, suffix));
        }
    }
    postDidChange();
    return copy;
}

namespace {
// A library file that may be deleted or trashed: inside the library and not a folder. Logs the
// refusal.
bool deletableLibraryFile(const fs::path &root, const fs::path &url, const char *verb) {
    // The entry is judged without following links, so a link to a folder passes as a file. A path
    // with nothing there passes too, which lets the callers treat it as already gone.
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(url, ec)) || !LibraryPaths::itemInside(root, url)) {
        DebugLog::log(std::string("library: ") + verb +
                      " refused for an item outside the library or a folder");
        return false;
    }
    return true;
}
} // namespace

// Sidecars go first, while the file they belong to is still there. One that cannot be deleted is
// logged and does not hold back the file.
bool HistoryStore::remove(const fs::path &url) {
    if (!deletableLibraryFile(root(), url, "delete"))
        return false;
    std::error_code ec;
    for (const auto &sidecar : CaptureFiles::sidecarURLs(url)) {
        // A result of false without an error means there was nothing to delete, which is not
        // logged.
        if (!fs::remove(sidecar, ec) && ec)
            DebugLog::log("library: delete failed " + sidecar.filename().string() + " — " +
                          ec.message());
    }
    // A link is removed itself, never what it points to.
    const bool removed = fs::remove(url, ec) || !ec;
    if (!removed)
        DebugLog::log("library: delete failed " + url.filename().string() + " — " + ec.message());
    // Posted even when the file itself stayed, as its sidecars may be gone by now.
    postDidChange();
    return removed;
}

bool HistoryStore::trash(const fs::path &url) {
    if (!deletableLibraryFile(root(), url, "trash"))
        return false;
    std::error_code ec;
    // Read before anything is moved; a file found missing here is not handed to the Trash but
    // reported as trashed, after its sidecars have been dealt with.
    const auto status = fs::symlink_status(url, ec);
    std::string error;
    for (const auto &sidecar : CaptureFiles::sidecarURLs(url))
        if (!Workspace::moveToTrash(sidecar, &error))
            DebugLog::log("library: trash failed " + sidecar.filename().string() + " — " + error);
    bool trashed = !fs::exists(status);
    if (!trashed) {
        trashed = Workspace::moveToTrash(url, &error);
        if (!trashed)
            DebugLog::log("library: trash failed " + url.filename().string() + " — " + error);
    }
    postDidChange();
    return trashed;
}

// Brings the file to the front of the newest-first lists and restarts its age for automatic
// pruning, as both go by the modification time. No notification is posted.
void HistoryStore::touch(const fs::path &url) {
    // Setting the time follows a link and changes its target, so the target has to be inside the
    // library too.
    if (!LibraryPaths::itemAndTargetInside(root(), url))
        return;
    std::error_code ec;
    fs::last_write_time(url, fs::file_time_type::clock::now(), ec);
}

} // namespace pictavo
