/*
 * Answers the library browser's questions by reading folders on each call; only the navigation
 * state stays in memory. The stored subfolder becomes a real path through folderURL, and the
 * recent files and the total start from there. A listing instead takes its folder from the caller
 * and leaves the navigation state untouched, which lets it run in a background task. Links are
 * judged against the resolved root throughout, so entries leading out of the library are neither
 * shown nor counted.
 */
#include "document/library/HistoryStore.h"

#include "document/library/CaptureFiles.h"
#include "document/library/FinderOrder.h"
#include "platform/GifFrameCount.h"
#include "document/library/LibraryPaths.h"
#include "foundation/Localization.h"
#include "foundation/Settings.h"
#include "platform/DebugLog.h"

#include <QString>
#include <algorithm>

namespace pictavo {

namespace fs = std::filesystem;

namespace {

struct BrowseState {
    // Holds nullopt for the library's root; the setter never stores an empty string. The cloud and
    // team paths below are stored as given, without normalising.
    std::optional<std::string> currentSubfolder;
    bool cloudBrowseActive = false;
    CloudFilesSpace cloudBrowseSpace = CloudFilesSpace::personal;
    std::optional<std::string> cloudSubfolder;
    std::optional<std::string> teamSubfolder;
};

// Built on first use and shared by the whole process. Nothing locks it, so it must stay on the
// main thread.
BrowseState &state() {
    static BrowseState s;
    return s;
}

// On failure `ok` is false and the time is the earliest possible. The callers here ignore `ok` and
// keep the file, which then sorts behind every dated one.
HistoryStore::Clock::time_point modificationTime(const fs::directory_entry &entry, bool &ok) {
    std::error_code ec;
    const auto t = entry.last_write_time(ec);
    ok = !ec;
    if (ec)
        return HistoryStore::Clock::time_point::min();
    // The file clock may count from another epoch than the system clock, so the time is converted
    // before its unit is changed.
    return std::chrono::time_point_cast<HistoryStore::Clock::duration>(
        std::chrono::file_clock::to_sys(t));
}

bool isHidden(const fs::path &p) {
    const std::string name = p.filename().string();
    return !name.empty() && name.front() == '.';
}

void sortNewestFirst(std::vector<HistoryStore::DatedFile> &files) {
    std::stable_sort(files.begin(), files.end(),
                     [](const auto &a, const auto &b) { return a.mtime > b.mtime; });
}

// Keeps the first `limit` files; a limit of 0 or less keeps none.
void keepFirst(std::vector<HistoryStore::DatedFile> &files, int limit) {
    // The limit is raised to 0 before the cast: -1 as a size_t would be huge and keep every file.
    // Taking the smaller size means the list never grows.
    files.resize(std::min(files.size(), static_cast<size_t>(std::max(limit, 0))));
}

// A link is listed and counted only while what it points to lies inside the library: a link
// to a file or folder elsewhere would show the user's other files as captures.
bool leadsOutside(const fs::directory_entry &entry, const fs::path &resolvedRoot) {
    std::error_code ec;
    // Paths are resolved for links only, which spares ordinary entries the cost. An entry whose
    // type cannot be read counts as no link here.
    return entry.is_symlink(ec) &&
           !LibraryPaths::isBelow(resolvedRoot, LibraryPaths::resolved(entry.path()), false);
}

} // namespace

std::optional<std::string> HistoryStore::currentSubfolder() {
    return state().currentSubfolder;
}

bool HistoryStore::setCurrentSubfolder(std::optional<std::string> path) {
    if (!path) {
        state().currentSubfolder.reset();
        return true;
    }
    const auto normal = LibraryPaths::normaliseRelative(*path);
    if (!normal)
        return false;
    // A path that normalises to nothing means the root and is stored as nullopt, so readers have
    // one form of "root" to handle.
    state().currentSubfolder = normal->empty() ? std::nullopt : std::optional<std::string>(*normal);
    return true;
}

bool HistoryStore::cloudBrowseActive() {
    return state().cloudBrowseActive;
}
void HistoryStore::setCloudBrowseActive(bool active) {
    state().cloudBrowseActive = active;
}
CloudFilesSpace HistoryStore::cloudBrowseSpace() {
    return state().cloudBrowseSpace;
}
void HistoryStore::setCloudBrowseSpace(CloudFilesSpace space) {
    state().cloudBrowseSpace = space;
}
std::optional<std::string> HistoryStore::cloudSubfolder() {
    return state().cloudSubfolder;
}
void HistoryStore::setCloudSubfolder(std::optional<std::string> p) {
    state().cloudSubfolder = std::move(p);
}
std::optional<std::string> HistoryStore::teamSubfolder() {
    return state().teamSubfolder;
}
void HistoryStore::setTeamSubfolder(std::optional<std::string> p) {
    state().teamSubfolder = std::move(p);
}

// The answer can differ between calls, even with the setting unchanged, because a missing export
// folder makes the settings answer with the Desktop. A path built from an earlier root need not
// lie inside the present one.
fs::path HistoryStore::root() {
    return Settings::shared().exportDirectory();
}

std::optional<fs::path> HistoryStore::currentFolder() {
    return folderURL(state().currentSubfolder);
}

std::optional<fs::path> HistoryStore::folderURL(const std::optional<std::string> &path) {
    // No path and an empty path both mean the root.
    return LibraryPaths::folderInside(root(), path.value_or(""));
}

std::vector<HistoryStore::DatedFile> HistoryStore::recentWithDates(int limit) {
    std::vector<DatedFile> files;
    const auto folder = currentFolder();
    if (!folder)
        return files;
    // Resolved once before the loop, since every link in the folder is compared with the same
    // root.
    const fs::path rootPath = LibraryPaths::resolved(root());
    std::error_code ec;
    // An error while reading ends the loop, and the files found so far are still returned.
    for (fs::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (isHidden(it->path()) || !CaptureFiles::isCaptureName(it->path().filename().string()) ||
            leadsOutside(*it, rootPath))
            continue;
        bool ok = false;
        files.push_back({it->path(), modificationTime(*it, ok)});
    }
    // Sorting has to come before the cut: the directory's own order is arbitrary, and cutting
    // first could drop the newest files.
    sortNewestFirst(files);
    keepFirst(files, limit);
    return files;
}

std::vector<fs::path> HistoryStore::recent(int limit) {
    std::vector<fs::path> urls;
    for (auto &f : recentWithDates(limit))
        urls.push_back(std::move(f.url));
    return urls;
}

// Works in three steps: check the folder, scan it once into files and folder names, then count the
// captures in each folder. The query narrows the files only; subfolders are listed whatever it
// says.
HistoryStore::Listing HistoryStore::listing(const fs::path &folder, const std::string &query,
                                            int limit, std::stop_token stop) {
    Listing result;
    const fs::path rootPath = LibraryPaths::resolved(root());
    if (!LibraryPaths::isBelow(rootPath, LibraryPaths::resolved(folder), true)) {
        result.error = LE("このフォルダはライブラリの外にあるため開けません。").toStdString();
        return result;
    }
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    // Only a failure to open the folder becomes an error text. One that comes later ends the scan
    // and keeps what was read.
    if (ec) {
        result.error = LE("フォルダを読み込めませんでした: %@", ec.message()).toStdString();
        return result;
    }
    // Folded once here, and each name is folded the same way before the comparison. An empty query
    // lets every capture through.
    const QString needle = foldedForSearch(QString::fromStdString(query));
    std::vector<std::string> folderNames;
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            break;
        // A stopped scan returns with a total of 0, no error and whatever files it had, unsorted,
        // so its result is no finished listing.
        if (stop.stop_requested()) {
            result.total = 0;
            return result;
        }
        const fs::path &p = it->path();
        if (isHidden(p) || leadsOutside(*it, rootPath))
            continue;
        // Kept apart from `ec`, which the loop tests: one entry with an unreadable type is skipped
        // instead of ending the whole scan.
        std::error_code typeError;
        const bool isDir = it->is_directory(typeError);
        if (typeError)
            continue;
        if (isDir) {
            folderNames.push_back(p.filename().string());
            continue;
        }
        if (!it->is_regular_file(typeError) || typeError)
            continue;
        const std::string name = p.filename().string();
        if (!CaptureFiles::isCaptureName(name))
            continue;
        if (!needle.isEmpty() && !foldedForSearch(QString::fromStdString(name)).contains(needle))
            continue;
        bool ok = false;
        result.files.push_back({p, modificationTime(*it, ok)});
    }
    sortNewestFirst(result.files);
    // Taken before the cut, so it tells how many files matched: 120 matches with a limit of 50
    // give a total of 120 and 50 files.
    result.total = static_cast<int>(result.files.size());
    keepFirst(result.files, limit);
    sortLikeFileManager(folderNames);
    for (auto &name : folderNames) {
        // Counting walks whole subtrees and can be slow, so a stop is heeded between folders as
        // well as inside the count. Folders not yet reached are then absent from the result.
        if (stop.stop_requested())
            break;
        const int count = captureCount(folder / name, stop);
        // The name is moved away only now, after the count has used it to build the path.
        result.folders.push_back({std::move(name), count});
    }
    return result;
}

// Counts captures in the folder and below it. Linked folders are not entered, which is the
// iterator's default, and unreadable ones are skipped. When stopped, it returns the count reached
// so far.
int HistoryStore::captureCount(const fs::path &folder, std::stop_token stop) {
    int count = 0;
    const fs::path rootPath = LibraryPaths::resolved(root());
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    for (fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        if (stop.stop_requested())
            break;
        std::error_code typeError;
        const bool isDir = it->is_directory(typeError);
        if (isHidden(it->path())) {
            // Skipping a hidden folder's own entry is not enough: unless recursion is switched
            // off, the next increment would enter it.
            if (isDir)
                it.disable_recursion_pending();
            continue;
        }
        // Direct entries have depth 0 and form level 1. With a maximum of 8, entries at depth 7
        // still count, while those at depth 8 are passed over and not entered.
        if (it.depth() + 1 > captureCountMaxLevel) {
            it.disable_recursion_pending();
            continue;
        }
        if (!isDir && it->is_regular_file(typeError) &&
            CaptureFiles::isCaptureName(it->path().filename().string()) &&
            !leadsOutside(*it, rootPath))
            ++count;
    }
    return count;
}

int HistoryStore::totalCount() {
    const auto folder = currentFolder();
    // A folder that cannot be resolved gives 0, the same as an empty one.
    if (!folder)
        return 0;
    int count = 0;
    const fs::path rootPath = LibraryPaths::resolved(root());
    std::error_code ec;
    for (fs::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec))
        if (CaptureFiles::isCaptureName(it->path().filename().string()) &&
            !leadsOutside(*it, rootPath))
            ++count;
    return count;
}

std::vector<std::string> HistoryStore::subfolders(const std::optional<std::string> &of) {
    std::vector<std::string> names;
    const auto folder = folderURL(of);
    if (!folder)
        return names;
    const fs::path rootPath = LibraryPaths::resolved(root());
    std::error_code ec;
    for (fs::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        // The directory test follows links, so a link to a folder inside the library is listed
        // like a real one.
        if (!isHidden(it->path()) && it->is_directory(typeError) && !leadsOutside(*it, rootPath))
            names.push_back(it->path().filename().string());
    }
    sortLikeFileManager(names);
    return names;
}

// Lists depth first, each folder ahead of its children, with paths relative to the library's root:
// "B" under "A" becomes "A/B". The caller's `depth` labels the first level; starting at 1 gives
// levels 1 to 3. The depth limit also ends the walk when a link leads back to a parent folder.
std::vector<HistoryStore::TreePath>
HistoryStore::folderTreePaths(const std::optional<std::string> &under, int depth) {
    std::vector<TreePath> out;
    if (depth > folderTreeMaxDepth)
        return out;
    for (const auto &name : subfolders(under)) {
        const std::string path = under && !under->empty() ? *under + "/" + name : name;
        out.push_back({path, depth});
        auto children = folderTreePaths(path, depth + 1);
        out.insert(out.end(), std::make_move_iterator(children.begin()),
                   std::make_move_iterator(children.end()));
        // Tested after a whole subtree has been added, so the cap can be overshot: 195 paths plus
        // a folder with 10 children make 206 before the loop stops.
        if (out.size() > folderTreeCap)
            break;
    }
    return out;
}

// Gives nullopt both at the root and one level below it, as the parent of "A" is the root. "A/B/C"
// gives "A/B".
std::optional<std::string> HistoryStore::parentSubfolder() {
    const auto &current = state().currentSubfolder;
    if (!current || current->empty())
        return std::nullopt;
    std::vector<std::string> segments;
    size_t pos = 0;
    // The position may equal the size after a trailing slash; that last round finds no segment and
    // ends the loop. Empty segments are dropped, so "A//B" gives "A".
    while (pos <= current->size()) {
        const size_t slash = current->find('/', pos);
        const size_t end = slash == std::string::npos ? current->size() : slash;
        if (end > pos)
            segments.push_back(current->substr(pos, end - pos));
        if (slash == std::string::npos)
            break;
        pos = slash + 1;
    }
    if (segments.size() < 2)
        return std::nullopt;
    std::string parent;
    for (size_t i = 0; i + 1 < segments.size(); ++i)
        parent += (i ? "/" : "") + segments[i];
    return parent;
}

bool HistoryStore::isEditableAsVideo(const fs::path &url) {
    const std::string ext = CaptureFiles::lowerExtension(url.filename().string());
    // Decided by the extension alone, so only a GIF has its file read.
    if (CaptureFiles::isVideoExtension(ext) || ext == CaptureFiles::blankVideoProjectExtension)
        return true;
    if (ext != "gif")
        return false;
    // Asked on the main thread as a file is opened: the walk reads a bounded head of the file.
    switch (GifFrameCount::count(url)) {
    case GifFrameCount::Pictures::several:
        return true;
    case GifFrameCount::Pictures::unsettled:
        DebugLog::log("library: " + url.filename().string() +
                      " has no second picture within its first " +
                      std::to_string(GifFrameCount::walkBudgetBytes >> 20) +
                      " MiB: opened as a still picture");
        return false;
    case GifFrameCount::Pictures::one:
    case GifFrameCount::Pictures::notGif:
        return false;
    }
    return false;
}

std::vector<fs::path> HistoryStore::sidecarURLs(const fs::path &url) {
    return CaptureFiles::sidecarURLs(url);
}

} // namespace pictavo
