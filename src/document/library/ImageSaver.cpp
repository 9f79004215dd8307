#include "document/library/ImageSaver.h"

#include "document/library/CaptureFiles.h"
#include "document/library/FilenameDate.h"
#include "document/library/HistoryStore.h"
#include "document/library/LibraryPaths.h"
#include "document/library/NoReplaceFileOps.h"
#include "foundation/Settings.h"
#include "platform/DebugLog.h"
#include "platform/Utf8.h"

#include <cerrno>
#include <mutex>
#include <set>

namespace pictavo {

namespace fs = std::filesystem;

namespace {

constexpr int maxPlacementAttempts = 8;

// Room kept in every new name for a clash number (a space and up to ten digits) and for the
// sidecars a movie gains once it is edited, so those names fit the file system too.
constexpr std::size_t numberReserveBytes = 11;
constexpr std::size_t nameBudget =
    CaptureFiles::maxNameBytes - CaptureFiles::sidecarOverheadBytes - numberReserveBytes;

bool isSafePrefix(std::string_view prefix) {
    return LibraryPaths::isSafeNamePart(prefix) && prefix.front() != '.';
}

// The date part for `pattern`, made safe for a file name; nullopt when ICU refuses the pattern.
std::optional<std::string> datePart(const std::string &pattern, double millis) {
    auto text = FilenameDate::format(pattern, millis);
    if (!text)
        return std::nullopt;
    return FilenameDate::fileNameSafe(*text);
}

bool isSafeExtension(std::string_view ext) {
    return ext.empty() || LibraryPaths::isSafeNamePart(ext);
}

// Names handed out by `reserve` and not written or given up yet: no file lies there so far, and
// no other name may be the same.
struct Reserved {
    std::mutex lock;
    std::set<fs::path> names;
};

Reserved &reserved() {
    static Reserved r;
    return r;
}

bool isReserved(const fs::path &url) {
    Reserved &r = reserved();
    const std::lock_guard<std::mutex> hold(r.lock);
    return r.names.count(url) > 0;
}

bool taken(const fs::path &url) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(url, ec)) || isReserved(url);
}

} // namespace

fs::path ImageSaver::directory() {
    const fs::path root = Settings::shared().exportDirectory();
    const auto sub = HistoryStore::currentSubfolder();
    if (sub && !sub->empty()) {
        if (auto folder = LibraryPaths::folderInside(root, *sub)) {
            std::error_code ec;
            if (fs::is_directory(*folder, ec))
                return *folder;
        }
    }
    return root;
}

std::string ImageSaver::effectivePrefix() {
    std::string prefix = Settings::shared().filenamePrefix();
    if (!isSafePrefix(prefix)) {
        DebugLog::log("save: unusable filenamePrefix, using the default");
        return Settings::defaultFilenamePrefix;
    }
    return prefix;
}

std::string ImageSaver::effectiveDatePattern() {
    std::string pattern = Settings::shared().filenameDateFormat();
    if (!FilenameDate::format(pattern, 0)) {
        DebugLog::log("save: unusable filenameDateFormat, using the default");
        return Settings::defaultDateFormat;
    }
    return pattern;
}

std::string ImageSaver::filename(std::string_view ext) {
    return filename(ext, std::chrono::system_clock::now());
}

std::string ImageSaver::filename(std::string_view ext, std::chrono::system_clock::time_point at) {
    const double millis = static_cast<double>(
        std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count());
    const std::string date = datePart(effectiveDatePattern(), millis).value_or("");
    const std::string prefix = fittedPrefix(effectivePrefix(), date, ext);
    // Only a date too long for any name loses its end.
    return CaptureFiles::fittedName(prefix + " " + date, "." + std::string(ext), nameBudget);
}

std::string ImageSaver::fittedPrefix(std::string_view prefix, std::string_view date,
                                     std::string_view ext) {
    const std::size_t tail = 1 + date.size() + 1 + ext.size(); // " " date "." ext
    std::string_view cut = utf8PrefixBytes(prefix, nameBudget > tail ? nameBudget - tail : 0);
    if (cut.empty() && !prefix.empty()) {
        // The name still begins with the prefix's first character.
        std::size_t end = 1;
        while (end < prefix.size() && (static_cast<unsigned char>(prefix[end]) & 0xC0) == 0x80)
            ++end;
        cut = prefix.substr(0, end);
    }
    return std::string(cut);
}

fs::path ImageSaver::uniqueURL(std::string_view ext) {
    const std::string first = filename(ext);
    fs::path candidate = directory() / first;
    if (!taken(candidate))
        return candidate;
    // The date is taken once; every numbered candidate reads the folder again.
    const std::string base = first.substr(0, first.size() - ext.size() - 1);
    for (int n = 2;; ++n) {
        candidate = directory() /
                    (base + " " + std::to_string(n) + (ext.empty() ? "" : "." + std::string(ext)));
        if (!taken(candidate))
            return candidate;
    }
}

std::optional<fs::path> ImageSaver::reserve(std::string_view ext) {
    if (!isSafeExtension(ext))
        return std::nullopt;
    Reserved &r = reserved();
    // Another thread may reserve the same name between the choice and the entry: then choose
    // again.
    for (;;) {
        fs::path url = uniqueURL(ext);
        const std::lock_guard<std::mutex> hold(r.lock);
        if (r.names.insert(url).second)
            return url;
    }
}

bool ImageSaver::writeReserved(const fs::path &url, std::string_view data) {
    std::string error;
    const bool written = NoReplaceFileOps::write(url, data, &error);
    const std::string dotExt = url.extension().string();
    if (written)
        DebugLog::log("save: wrote " + dotExt + " " + std::to_string(data.size()) + " bytes");
    else
        DebugLog::log("save: write failed " + dotExt + " — " + error);
    release(url);
    return written;
}

void ImageSaver::release(const fs::path &url) {
    Reserved &r = reserved();
    const std::lock_guard<std::mutex> hold(r.lock);
    r.names.erase(url);
}

std::optional<fs::path> ImageSaver::save(std::string_view data, std::string_view ext) {
    const std::string dotExt = "." + std::string(ext);
    if (!isSafeExtension(ext)) {
        DebugLog::log("save: write failed " + dotExt + " — unusable extension");
        return std::nullopt;
    }
    std::string error;
    for (int attempt = 0; attempt < maxPlacementAttempts; ++attempt) {
        const fs::path url = uniqueURL(ext);
        if (NoReplaceFileOps::write(url, data, &error)) {
            DebugLog::log("save: wrote " + dotExt + " " + std::to_string(data.size()) + " bytes");
            return url;
        }
        if (errno != EEXIST) // another writer took the name in between: take the next one
            break;
    }
    DebugLog::log("save: write failed " + dotExt + " — " + error);
    return std::nullopt;
}

std::optional<fs::path> ImageSaver::moveIntoSaveFolder(const fs::path &tempURL,
                                                       std::string_view ext) {
    std::error_code ec;
    if (!isSafeExtension(ext) || !fs::is_regular_file(fs::symlink_status(tempURL, ec)))
        return std::nullopt;
    for (int attempt = 0; attempt < maxPlacementAttempts; ++attempt) {
        const fs::path url = uniqueURL(ext);
        if (NoReplaceFileOps::move(tempURL, url))
            return url;
        if (errno != EEXIST)
            break;
    }
    return std::nullopt;
}

bool ImageSaver::isInSaveFolder(const fs::path &url) {
    const fs::path root = LibraryPaths::resolved(Settings::shared().exportDirectory());
    return LibraryPaths::isBelow(root, LibraryPaths::resolved(url), false);
}

} // namespace pictavo
