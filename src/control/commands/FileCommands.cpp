/*
 * Carries out the folder and file commands on the local export folder and answers with JSON.
 * handle() cleans the path and turns cloud requests away; local() resolves the path through
 * localFolder() and then picks the branch by command name. The selected subfolder is kept by
 * HistoryStore as relative text, so rename and delete must carry it along once the disk has
 * changed. The branches that change a folder or the selection post the change notification last,
 * when disk and selection agree again.
 */
#include "control/commands/FileCommands.h"

#include "control/args/FailureReply.h"
#include "control/commands/FileCommandArgs.h"
#include "document/library/CaptureFiles.h"
#include "document/library/HistoryStore.h"
#include "document/library/LibraryPaths.h"
#include "document/library/NoReplaceFileOps.h"
#include "platform/NotificationCenter.h"
#include "platform/Workspace.h"

#include <QString>
#include <algorithm>
#include <ctime>
#include <functional>
#include <system_error>

namespace fs = std::filesystem;

namespace pictavo {

namespace {

using json = nlohmann::json;
using namespace FileCommandArgs;

bool existsAt(const fs::path &p) {
    std::error_code ec;
    // Links are not followed, so a dangling link also counts as existing.
    return fs::exists(fs::symlink_status(p, ec));
}

bool isMediaFile(const fs::path &p) {
    std::string ext = p.extension().string();
    if (ext.empty())
        return false;
    // The dot is dropped and the case folded, so ".PNG" is looked up as "png".
    ext = QString::fromStdString(ext.substr(1)).toLower().toStdString();
    const auto in = [&](const auto &list) {
        return std::find(list.begin(), list.end(), ext) != list.end();
    };
    return in(CaptureFiles::imageExtensions) || in(CaptureFiles::videoExtensions) ||
           ext == "pvvproj";
}

void postDidChange() {
    NotificationCenter::shared().post(HistoryStore::didChange);
}

// The local folder of a cleaned relative path: inside the export folder, links resolved, and
// never the export folder itself.
std::optional<fs::path> localFolder(const std::optional<std::string> &rel) {
    if (!rel)
        return std::nullopt;
    const fs::path root = HistoryStore::root();
    const auto folder = LibraryPaths::folderInside(root, *rel);
    if (!folder)
        return std::nullopt;
    const fs::path resolvedRoot = LibraryPaths::resolved(root);
    // Both sides are compared with links resolved: a link inside the export folder that leads out
    // of it fails here, though its own path looks right.
    if (!LibraryPaths::isBelow(resolvedRoot, LibraryPaths::resolved(*folder), false))
        return std::nullopt;
    // The caller gets the path as folderInside() gave it, not its resolved form, which served only
    // the check.
    return folder;
}

// The media files of one folder (none when `folder` is absent) and its visible subfolders.
json localFileList(const std::optional<fs::path> &folder, const std::optional<std::string> &rel) {
    json files = json::array();
    struct Item {
        fs::path path;
        std::int64_t size;
        fs::file_time_type mtime;
    };
    std::vector<Item> items;
    std::error_code ec;
    if (folder) {
        // Errors end the loop instead of throwing: a folder that cannot be opened lists as empty,
        // and one that fails midway keeps the entries read so far.
        for (fs::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec)) {
            const fs::path p = it->path();
            const std::string name = p.filename().string();
            if (name.empty() || name[0] == '.' || !isMediaFile(p))
                continue;
            std::error_code e1, e2;
            if (!it->is_regular_file(e1))
                continue;
            const auto size = it->file_size(e1);
            const auto mtime = it->last_write_time(e2);
            // A file whose size or time cannot be read stays in the list, with size 0 or the
            // earliest time, which sorts it last.
            items.push_back({p, e1 ? 0 : static_cast<std::int64_t>(size),
                             e2 ? fs::file_time_type::min() : mtime});
        }
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const Item &a, const Item &b) { return a.mtime > b.mtime; });
    for (const Item &item : items) {
        const auto sys = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
            std::chrono::file_clock::to_sys(item.mtime));
        files.push_back(
            {{"name", item.path.filename().string()},
             {"path", item.path.string()},
             {"size", item.size},
             {"mtime", item.mtime == fs::file_time_type::min() ? std::string("0001-01-01T00:00:00Z")
                                                               : isoDate(sys)}});
    }
    // Counted before `files` is moved into the reply.
    const std::size_t count = files.size();
    std::vector<std::string> subfolders;
    if (folder)
        subfolders = HistoryStore::subfolders(rel);
    return {{"ok", true},
            {"folder", rel.value_or("")},
            {"files", std::move(files)},
            {"count", count},
            {"subfolders", subfolders}};
}

} // namespace

FileCommands::FileCommands(CloudSource cloud, std::chrono::milliseconds cloudLimit)
    : cloud_(std::move(cloud)), cloudLimit_(cloudLimit),
      flights_(std::make_shared<CloudFlights>()) {}

FileCommands::~FileCommands() = default;

bool FileCommands::isCloudScope(const json &request) {
    // A missing or non-string scope reads as nothing and compares unequal, so it means local.
    return stringArg(request, "scope") == "cloud";
}

std::optional<std::string> FileCommands::sanitizeRel(const std::optional<std::string> &path) {
    if (!path)
        return std::nullopt;
    std::string s = trimmedUtf8(*path);
    const std::size_t first = s.find_first_not_of('/');
    if (first == std::string::npos)
        return std::nullopt;
    // "/a/b/" has its first kept character at 1 and its last at 3, so three characters remain:
    // "a/b".
    s = s.substr(first, s.find_last_not_of('/') - first + 1);
    for (const std::string &piece : pieces(s)) {
        // A "." piece would let a path name the library root itself (and "dirDelete" trash it).
        if (piece == ".." || piece == ".")
            return std::nullopt;
    }
    return s;
}

json FileCommands::handle(const json &request, const std::string &cmd) const {
    const auto scope = stringArg(request, "scope");
    const auto path = sanitizeRel(stringArg(request, "path"));
    if (scope && *scope == "cloud")
        return failureReply(cloudAnswersAsynchronouslyText);
    return local(request, cmd, path);
}

json FileCommands::local(const json &request, const std::string &cmd,
                         const std::optional<std::string> &path) const {
    // A path that leads outside the export folder, or onto it, counts as no usable path.
    const auto folder = localFolder(path);
    // `usable` has a value only when `folder` has one, which is what lets the branches below
    // dereference `folder` after testing `usable`.
    const auto usable = folder ? path : std::nullopt;

    if (cmd == "dirList") {
        json folders = json::array();
        for (const auto &tp : HistoryStore::folderTreePaths(std::nullopt, 0))
            folders.push_back({{"path", tp.path}, {"depth", tp.depth}});
        return {{"ok", true},
                {"root", HistoryStore::root().string()},
                {"current", HistoryStore::currentSubfolder().value_or("")},
                {"folders", std::move(folders)}};
    }
    if (cmd == "dirCreate") {
        if (!usable)
            return failureReply("path is required");
        // Creating a folder twice is no error; nothing changed, so no notification goes out.
        if (existsAt(*folder))
            return {{"ok", true}, {"path", *usable}, {"note", "already exists"}};
        std::error_code ec;
        fs::create_directories(*folder, ec);
        if (ec)
            return failureReply(ec.message());
        postDidChange();
        return {{"ok", true}, {"path", *usable}};
    }
    if (cmd == "dirRename") {
        std::string name;
        if (json error = renameArguments(request, usable, name); !error.is_null())
            return error;
        if (!existsAt(*folder))
            return failureReply("folder does not exist: " + *usable);
        // The name holds no slash by now, so the folder stays under the same parent.
        const fs::path destination = folder->parent_path() / name;
        if (existsAt(destination))
            return failureReply("a folder with the same name already exists: " + name);
        std::string error;
        if (!NoReplaceFileOps::rename(*folder, destination, &error))
            return failureReply(error);
        const std::string newRel = parentPrefix(*usable) + name;
        // A selection at or below the renamed folder follows it: with "Trips/Rome" renamed to
        // "Trips/Paris", "Trips/Rome/Day1" keeps its tail "/Day1" and becomes "Trips/Paris/Day1".
        if (const auto current = HistoryStore::currentSubfolder();
            current && underPath(*current, *usable))
            HistoryStore::setCurrentSubfolder(newRel + current->substr(usable->size()));
        postDidChange();
        return {{"ok", true}, {"path", newRel}};
    }
    if (cmd == "dirDelete") {
        if (!usable)
            return failureReply("path is required");
        if (!existsAt(*folder))
            return failureReply("folder does not exist: " + *usable);
        std::string error;
        if (!Workspace::moveToTrash(*folder, &error))
            return failureReply(error);
        // The selection must not stay on a folder that is gone, so it moves up: deleting
        // "Trips/Rome" selects "Trips", and deleting a selected top-level folder clears the
        // selection, as parentPath() gives nothing.
        if (const auto current = HistoryStore::currentSubfolder();
            current && underPath(*current, *usable))
            HistoryStore::setCurrentSubfolder(parentPath(*usable));
        postDidChange();
        return {{"ok", true}, {"deleted", *usable}, {"note", "moved to Trash (restorable)"}};
    }
    if (cmd == "dirSelect") {
        // A request without a path is valid and clears the selection; a cleaned path that lies
        // outside the export folder is an error.
        if (path && !usable)
            return failureReply("folder does not exist: " + *path);
        if (usable && !existsAt(*folder))
            return failureReply("folder does not exist: " + *usable);
        HistoryStore::setCurrentSubfolder(usable);
        postDidChange();
        return {{"ok", true}, {"current", usable.value_or("")}};
    }
    // A cleaned path that failed the folder check yields an empty list, not the files of the
    // default folder, which is meant for a request without a path.
    if (cmd == "fileList")
        return localFileList(path ? folder : HistoryStore::folderURL(std::nullopt), path);
    if (cmd == "fileMove") {
        const auto file = stringArg(request, "file");
        if (!file)
            return failureReply("file (absolute path) is required");
        const auto toPath = sanitizeRel(stringArg(request, "toPath"));
        // moveFiles refuses a file outside the export folder and a destination outside it.
        const auto moved = HistoryStore::moveFiles({fs::path(*file)}, toPath);
        // One file went in, so an empty result means it was not moved; otherwise moved[0] is its
        // record.
        if (moved.empty())
            return failureReply("cannot move (check the path/folder)");
        return {{"ok", true}, {"from", moved[0].from.string()}, {"to", moved[0].to.string()}};
    }
    return failureReply("unknown " + cmd);
}

} // namespace pictavo
