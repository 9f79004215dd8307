#include "control/commands/FileCommands.h"

#include "control/args/FailureReply.h"
#include "control/commands/SyncAwait.h"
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

// "A/B/C" → "A/B/"; a path without "/" has no prefix.
std::string parentPrefix(const std::string &path) {
    if (path.find('/') == std::string::npos)
        return {};
    const auto parts = pieces(path);
    return joined(parts, parts.size() - 1) + "/";
}

std::optional<std::string> parentPath(const std::string &path) {
    if (path.find('/') == std::string::npos)
        return std::nullopt;
    const auto parts = pieces(path);
    return joined(parts, parts.size() - 1);
}

bool underPath(const std::string &value, const std::string &path) {
    return value == path || value.rfind(path + "/", 0) == 0;
}

// Checks the arguments of "dirRename" in either scope and cleans the new name ("/" becomes
// "-", white space around it goes). Null when they are usable, else the failure reply. A name
// of "." or ".." names a folder that is there already (the parent, or the one above it): it
// fails as any taken name does, before anything moves. A NUL would cut the name short at the
// file system, which refuses it as an invalid argument.
json renameArguments(const json &request, const std::optional<std::string> &path,
                     std::string &name) {
    const auto newName = stringArg(request, "newName");
    if (!path || !newName)
        return failureReply("path/newName is required");
    name = *newName;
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
    gmtime_r(&secs, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

bool existsAt(const fs::path &p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

bool isMediaFile(const fs::path &p) {
    std::string ext = p.extension().string();
    if (ext.empty())
        return false;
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
    if (!LibraryPaths::isBelow(resolvedRoot, LibraryPaths::resolved(*folder), false))
        return std::nullopt;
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

std::string describe(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

} // namespace

FileCommands::FileCommands(CloudSource cloud, std::chrono::milliseconds cloudLimit)
    : cloud_(std::move(cloud)), cloudLimit_(cloudLimit) {}

std::optional<std::string> FileCommands::sanitizeRel(const std::optional<std::string> &path) {
    if (!path)
        return std::nullopt;
    std::string s = trimmedUtf8(*path);
    const std::size_t first = s.find_first_not_of('/');
    if (first == std::string::npos)
        return std::nullopt;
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
        return cloud(request, cmd, path);
    return local(request, cmd, path);
}

json FileCommands::local(const json &request, const std::string &cmd,
                         const std::optional<std::string> &path) const {
    // A path that leads outside the export folder, or onto it, counts as no usable path.
    const auto folder = localFolder(path);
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
        const fs::path destination = folder->parent_path() / name;
        if (existsAt(destination))
            return failureReply("a folder with the same name already exists: " + name);
        std::string error;
        if (!NoReplaceFileOps::rename(*folder, destination, &error))
            return failureReply(error);
        const std::string newRel = parentPrefix(*usable) + name;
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
        if (const auto current = HistoryStore::currentSubfolder();
            current && underPath(*current, *usable))
            HistoryStore::setCurrentSubfolder(parentPath(*usable));
        postDidChange();
        return {{"ok", true}, {"deleted", *usable}, {"note", "moved to Trash (restorable)"}};
    }
    if (cmd == "dirSelect") {
        if (path && !usable)
            return failureReply("folder does not exist: " + *path);
        if (usable && !existsAt(*folder))
            return failureReply("folder does not exist: " + *usable);
        HistoryStore::setCurrentSubfolder(usable);
        postDidChange();
        return {{"ok", true}, {"current", usable.value_or("")}};
    }
    if (cmd == "fileList")
        return localFileList(path ? folder : HistoryStore::folderURL(std::nullopt), path);
    if (cmd == "fileMove") {
        const auto file = stringArg(request, "file");
        if (!file)
            return failureReply("file (absolute path) is required");
        const auto toPath = sanitizeRel(stringArg(request, "toPath"));
        // moveFiles refuses a file outside the export folder and a destination outside it.
        const auto moved = HistoryStore::moveFiles({fs::path(*file)}, toPath);
        if (moved.empty())
            return failureReply("cannot move (check the path/folder)");
        return {{"ok", true}, {"from", moved[0].from.string()}, {"to", moved[0].to.string()}};
    }
    return failureReply("unknown " + cmd);
}

json FileCommands::cloud(const json &request, const std::string &cmd,
                         const std::optional<std::string> &path) const {
    if (cmd == "dirSelect")
        return failureReply(
            "cloud has no selection state (upload destination is the folder argument "
            "of upload / the shown folder is on the UI side)");
    if (cmd != "dirList" && cmd != "dirCreate" && cmd != "dirRename" && cmd != "dirDelete" &&
        cmd != "fileList" && cmd != "fileMove")
        return failureReply("unknown " + cmd);

    // Argument checks come before the service is asked for.
    std::optional<std::string> newRel;
    if (cmd == "dirCreate" || cmd == "dirDelete") {
        if (!path)
            return failureReply("path is required");
    } else if (cmd == "dirRename") {
        std::string name;
        if (json error = renameArguments(request, path, name); !error.is_null())
            return error;
        newRel = parentPrefix(*path) + name;
        // Renaming onto itself would end by removing the folder that holds the moved files.
        if (*newRel == *path)
            return failureReply("a folder with the same name already exists: " + name);
    } else if (cmd == "fileMove" && !stringArg(request, "id")) {
        return failureReply("cloud requires an id");
    }

    const std::shared_ptr<CloudFileService> service = cloud_ ? cloud_() : nullptr;
    if (!service)
        return failureReply(CloudFileError::notSignedInText);

    if (cmd == "dirList") {
        const auto r = syncAwait([service] { return service->list(); }, cloudLimit_);
        if (!r.value)
            return failureReply(describe(r.error));
        return {{"ok", true},
                {"folders", r.value->folders},
                {"used", r.value->used},
                {"limit", r.value->limit}};
    }
    if (cmd == "fileList") {
        const auto r = syncAwait([service] { return service->list(); }, cloudLimit_);
        if (!r.value)
            return failureReply(describe(r.error));
        json files = json::array();
        const std::string want = path.value_or("");
        for (const CloudFile &f : r.value->files) {
            if (f.folder.value_or("") != want)
                continue;
            files.push_back(
                {{"id", f.id},
                 {"name", f.name},
                 {"url", f.url},
                 {"size", f.size},
                 {"folder", f.folder.value_or("")},
                 {"createdAt", isoDate(std::chrono::system_clock::time_point(
                                   std::chrono::milliseconds(f.createdAt.toMSecsSinceEpoch())))}});
        }
        const std::size_t count = files.size();
        return {{"ok", true}, {"folder", want}, {"files", std::move(files)}, {"count", count}};
    }
    // One call that only succeeds or fails: the error text, or nothing.
    const auto run = [this](std::function<void()> call) -> std::optional<std::string> {
        const auto r = syncAwait(
            [call = std::move(call)] {
                call();
                return true;
            },
            cloudLimit_);
        return r.value ? std::nullopt : std::optional<std::string>(describe(r.error));
    };
    if (cmd == "dirCreate") {
        const std::string p = *path;
        if (const auto error = run([service, p] { service->createFolder(p); }))
            return failureReply(*error);
        return {{"ok", true}, {"path", p}};
    }
    if (cmd == "dirDelete") {
        const std::string p = *path;
        if (const auto error = run([service, p] { service->removeFolder(p); }))
            return failureReply(*error);
        return {{"ok", true},
                {"deleted", p},
                {"note", "Cloud permanently deletes all contents (not restorable)"}};
    }
    if (cmd == "fileMove") {
        const std::string id = *stringArg(request, "id");
        const auto toPath = sanitizeRel(stringArg(request, "toPath"));
        if (const auto error = run([service, id, toPath] { service->move(id, toPath); }))
            return failureReply(*error);
        return {{"ok", true}, {"id", id}, {"folder", toPath.value_or("")}};
    }
    // dirRename: the whole sequence is one operation under one wait.
    const std::string oldRel = *path;
    const std::string target = *newRel;
    const auto r = syncAwait(
        [service, oldRel, target] {
            const auto listing = service->list();
            // Onto an existing folder the sequence would merge both and then delete the old one.
            if (std::find(listing.folders.begin(), listing.folders.end(), target) !=
                listing.folders.end())
                throw CloudFileError("a folder with the same name already exists: " +
                                     target.substr(target.rfind('/') + 1));
            service->createFolder(target);
            const auto moved = [&](const std::string &folder) {
                return target + folder.substr(oldRel.size());
            };
            for (const std::string &folder : listing.folders) {
                if (folder.rfind(oldRel + "/", 0) == 0)
                    service->createFolder(moved(folder));
            }
            std::int64_t count = 0;
            for (const CloudFile &f : listing.files) {
                const std::string folder = f.folder.value_or("");
                if (underPath(folder, oldRel)) {
                    service->move(f.id, moved(folder));
                    ++count;
                }
            }
            service->removeFolder(oldRel);
            return count;
        },
        cloudLimit_);
    if (!r.value)
        return failureReply(describe(r.error));
    return {{"ok", true}, {"path", target}, {"movedFiles", *r.value}};
}

} // namespace pictavo
