#pragma once

#include "document/library/CloudFilesSpace.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace pictavo {

// The capture library: the export folder and its subfolders, in which every capture is an
// ordinary file, with hidden sidecars (".<name>.pvproj", ".<name>.pvposter.png") beside edited
// movies. Every call reads the file system afresh. Every path that an operation touches is
// checked, with symbolic links resolved, to lie inside the export folder: operations refuse
// anything else and change nothing. Main thread, except `listing`, which may run in a
// background task and stops early when its stop token is triggered.
class HistoryStore {
public:
    using Clock = std::chrono::system_clock;
    static constexpr const char *didChange = "PictavoHistoryDidChange";
    static constexpr int pruneIntervalSeconds = 21600;
    static constexpr int pruneFirstDelaySeconds = 30;
    static constexpr int folderTreeMaxDepth = 3;
    static constexpr size_t folderTreeCap = 200;
    static constexpr int captureCountMaxLevel = 8;

    struct DatedFile {
        std::filesystem::path url;
        Clock::time_point mtime;
    };
    struct FolderEntry {
        std::string name;
        int count = 0;
    };
    struct Listing {
        std::vector<DatedFile> files;
        std::vector<FolderEntry> folders;
        int total = 0;
        std::optional<std::string> error;
    };
    struct TreePath {
        std::string path;
        int depth = 0;
    };
    struct Move {
        std::filesystem::path from;
        std::filesystem::path to;
    };

    // Navigation state of the library browser (process-wide, main thread).
    static std::optional<std::string> currentSubfolder();
    // Stores the normalised relative path; a path that would leave the library is refused
    // (false) and the stored value stays as it was.
    static bool setCurrentSubfolder(std::optional<std::string> path);
    static bool cloudBrowseActive();
    static void setCloudBrowseActive(bool active);
    static CloudFilesSpace cloudBrowseSpace();
    static void setCloudBrowseSpace(CloudFilesSpace space);
    static std::optional<std::string> cloudSubfolder();
    static void setCloudSubfolder(std::optional<std::string> path);
    static std::optional<std::string> teamSubfolder();
    static void setTeamSubfolder(std::optional<std::string> path);

    // The export folder (`Settings.exportDirectory`).
    static std::filesystem::path root();

    // Listings.
    static std::vector<DatedFile> recentWithDates(int limit);
    static std::vector<std::filesystem::path> recent(int limit);
    static Listing listing(const std::filesystem::path &folder, const std::string &query, int limit,
                           std::stop_token stop = {});
    static int totalCount();
    static std::vector<std::string> subfolders(const std::optional<std::string> &of);
    static std::vector<TreePath> folderTreePaths(const std::optional<std::string> &under,
                                                 int depth);
    // The folder of a relative path; nullopt when the path would leave the library.
    static std::optional<std::filesystem::path> folderURL(const std::optional<std::string> &path);
    static std::optional<std::string> parentSubfolder();
    // A movie, a blank video project or a GIF with more than one picture. A GIF is told by a
    // walk of at most `GifFrameCount::walkBudgetBytes` of its head; one whose second picture
    // lies beyond that opens as a still.
    static bool isEditableAsVideo(const std::filesystem::path &url);
    static std::vector<std::filesystem::path> sidecarURLs(const std::filesystem::path &url);

    // Changes; each posts `didChange` when it changed something.
    static std::optional<std::string> createSubfolder(const std::string &name);
    static bool removeSubfolder(const std::string &name);
    static std::vector<Move> moveFiles(const std::vector<std::filesystem::path> &urls,
                                       const std::optional<std::string> &toSubfolder);
    static std::optional<std::filesystem::path> duplicate(const std::filesystem::path &url,
                                                          bool includeSidecars);
    // Deletes the file and its sidecars for good. False (and a log line) when the file could
    // not be deleted; a file that is already gone counts as deleted.
    static bool remove(const std::filesystem::path &url);
    // Moves the file's sidecars, then the file, to the Trash. False (and a log line) when the
    // file could not be trashed; a file that is already gone counts as trashed.
    static bool trash(const std::filesystem::path &url);
    static void touch(const std::filesystem::path &url);

    // Automatic pruning of old captures to the Trash.
    static void startAutoPrune();
    // Returns the number of captures moved to the Trash.
    static int pruneOldCaptures();

private:
    static int captureCount(const std::filesystem::path &folder, std::stop_token stop);
    static std::optional<std::filesystem::path> currentFolder();
};

} // namespace pictavo
