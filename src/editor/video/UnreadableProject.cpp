/*
 * Tests a project file by reading and decoding it, and renames it when that fails. keepAside runs
 * the test, picks the name and renames, so it has to come before a write to the same path.
 */
#include "editor/video/UnreadableProject.h"

#include "platform/AtomicFile.h"
#include "platform/DebugLog.h"
#include "video/model/VideoProjectStore.h"

#include <QByteArray>

namespace pictavo::UnreadableProject {

namespace fs = std::filesystem;

bool isUnreadable(const fs::path &file) {
    std::error_code ec;
    if (!fs::exists(file, ec))
        return false;
    // On an error file_size gives the largest value of its type, so a size that cannot be read
    // counts as unreadable.
    if (fs::file_size(file, ec) > std::uintmax_t(VideoProjectStore::maxProjectBytes))
        return true;
    std::string bytes;
    if (!readFile(file, bytes))
        return true;
    try {
        VideoProjectStore::decode(QByteArray::fromStdString(bytes));
        return false;
    } catch (...) {
        return true;
    }
}

fs::path asideName(const fs::path &file) {
    std::error_code ec;
    fs::path candidate = fs::path(file).concat(".unreadable");
    // exists follows links, so is_symlink is asked as well: the name of a dangling link counts as
    // taken.
    for (int n = 2; fs::exists(candidate, ec) || fs::is_symlink(candidate, ec); ++n)
        candidate = fs::path(file).concat(".unreadable-" + std::to_string(n));
    return candidate;
}

std::optional<fs::path> keepAside(const fs::path &file) {
    if (!isUnreadable(file))
        return std::nullopt;
    const fs::path aside = asideName(file);
    fs::rename(file, aside);
    DebugLog::log("video project: kept an unreadable project as " + aside.string());
    return aside;
}

} // namespace pictavo::UnreadableProject
