/*
 * Keeps background pictures as plain files in one folder, with no index or cached list, so what
 * lies on disk is the whole state. Adding a picture checks its type, hashes its contents and
 * derives the target name from that hash, so a repeated add meets its earlier copy. Listing
 * filters by the same extensions, and removal is confined to the same folder.
 */
#include "document/library/FrameSourceStore.h"

#include "document/library/CaptureFiles.h"
#include "document/library/LibraryPaths.h"
#include "document/library/NoReplaceFileOps.h"
#include "platform/Folders.h"

#include <QCryptographicHash>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <optional>

namespace pictavo {

namespace fs = std::filesystem;

namespace {

constexpr int maxFrameSourceNumbering = 1000;

bool isAccepted(const fs::path &p) {
    const std::string ext = CaptureFiles::lowerExtension(p.filename().string());
    return std::find(FrameSourceStore::acceptedExtensions.begin(),
                     FrameSourceStore::acceptedExtensions.end(),
                     ext) != FrameSourceStore::acceptedExtensions.end();
}

// Gives nullopt for an unreadable file. When that file is a possible target in addImage, nullopt
// compares unequal to the new picture's hash, so the next number is tried.
std::optional<QByteArray> contentHash(const fs::path &p) {
    QFile file(QString::fromStdString(p.string()));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return std::nullopt;
    return hash.result();
}

} // namespace

fs::path FrameSourceStore::dir() {
    const fs::path folder = Folders::productFolder() / "wallpapers";
    std::error_code ec;
    // An error is dropped here and the path returned anyway; listing then finds nothing and adding
    // fails at the copy.
    fs::create_directories(folder, ec);
    return folder;
}

std::vector<fs::path> FrameSourceStore::userImageURLs() {
    std::vector<fs::path> urls;
    std::error_code ec;
    for (fs::directory_iterator it(dir(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.empty() && name.front() != '.' && isAccepted(it->path()))
            urls.push_back(it->path());
    }
    std::sort(urls.begin(), urls.end(), [](const fs::path &a, const fs::path &b) {
        return a.filename().string() < b.filename().string(); // UTF-8 bytes: code point order
    });
    return urls;
}

bool FrameSourceStore::addImage(const fs::path &from) {
    std::error_code ec;
    if (!fs::is_regular_file(from, ec) || !isAccepted(from))
        return false;
    const auto hash = contentHash(from);
    if (!hash)
        return false;
    // Sixteen hex digits are only 64 of the hash's 256 bits, so a matching name proves nothing and
    // the full hashes are compared below. A taken "wp-<hash>-sea.png" leads to
    // "wp-<hash>-2-sea.png".
    const std::string stem = "wp-" + hash->toHex().left(16).toStdString();
    const std::string fileName = from.filename().string();
    const fs::path folder = dir();
    for (int n = 1; n < maxFrameSourceNumbering; ++n) {
        const std::string name = stem + (n == 1 ? "" : "-" + std::to_string(n)) + "-" + fileName;
        const fs::path target = folder / name;
        if (fs::exists(fs::symlink_status(target, ec))) {
            if (fs::is_regular_file(fs::symlink_status(target, ec)) && contentHash(target) == hash)
                return true; // this very picture was added before
            continue;
        }
        if (NoReplaceFileOps::copy(from, target))
            return true;
        // EEXIST means the name was taken between the check and the copy, so the next number is
        // tried. Another error would recur under every name.
        if (errno != EEXIST)
            return false;
    }
    return false;
}

void FrameSourceStore::remove(const fs::path &url) {
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(url, ec)) || !LibraryPaths::itemInside(dir(), url))
        return;
    fs::remove(url, ec);
}

} // namespace pictavo
