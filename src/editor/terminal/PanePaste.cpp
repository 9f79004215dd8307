/*
 * Turns clipboard content into the bytes the pane sends to its program. read() gathers a file path
 * and picture data into a Content, and bytesToSend() chooses between a control byte and a quoted
 * path. A picture that has no file is first written to disk by writePrivateImage(). A step that
 * fails yields an empty optional, which ends the chain with nothing to send.
 */
#include "editor/terminal/PanePaste.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <random>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace pictavo::PanePaste {

namespace {

// Extensions of the picture formats the claude tool takes as a pasted image.
constexpr std::array<std::string_view, 10> panePasteImageExtensions = {
    "png", "jpg", "jpeg", "gif", "webp", "heic", "heif", "bmp", "tiff", "tif"};

// The folder, made 0700 when missing; refused unless it is a real folder of ours that nobody
// else can enter.
bool panePastePrivateFolder(const std::filesystem::path &folder) {
    // An existing entry is no failure here; the checks below decide whether it can be used.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    // lstat() does not follow a symbolic link, so a link to a folder fails the S_ISDIR test.
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return false;
    // The mask 0077 covers the rights of group and others: a folder found with 0755 is tightened
    // to 0700, and refused if that fails.
    return (st.st_mode & 0077) == 0 || chmod(folder.c_str(), 0700) == 0;
}

// write() may take only part of the bytes, so the loop goes on from `done`. An interrupted call is
// repeated; a result of zero counts as failure, which keeps the loop from spinning.
bool panePasteWriteAll(int fd, const QByteArray &bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

Content read(const QMimeData &mime) {
    Content c;
    if (mime.hasFormat("text/uri-list"))
        for (const QUrl &url : mime.urls())
            if (url.isLocalFile()) {
                c.filePath = url.toLocalFile().toStdString();
                break;
            }
    if (mime.hasFormat("image/png")) {
        c.hasImageData = true;
        c.png = mime.data("image/png");
    } else if (mime.hasFormat("image/tiff")) {
        // Set even when the conversion below fails: bytesToSend() needs only this flag for the
        // claude tool, while `png` then stays empty.
        c.hasImageData = true;
        QImage image;
        if (image.loadFromData(mime.data("image/tiff"), "TIFF")) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            if (image.save(&buffer, "PNG"))
                c.png = png;
        }
    }
    return c;
}

std::optional<std::string> quotedPath(const std::string &path) {
    std::string out = "'";
    for (char ch : path) {
        // Plain char may be signed; without the cast the bytes of UTF-8 letters would be negative,
        // fall below 0x20 and be refused.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F)
            return std::nullopt;
        // The quote is closed, an escaped ' added and the quote reopened: it's becomes 'it'\''s'.
        if (ch == '\'')
            out += "'\\''";
        else
            out += ch;
    }
    return out + "'";
}

bool isImagePath(const std::string &path) {
    std::string ext = std::filesystem::path(path).extension().string();
    if (ext.empty())
        return false;
    // Drops the dot, since the table holds bare names: ".PNG" becomes "png".
    ext.erase(0, 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return std::find(panePasteImageExtensions.begin(), panePasteImageExtensions.end(), ext) !=
           panePasteImageExtensions.end();
}

std::optional<std::filesystem::path>
writePrivateImage(const QByteArray &png, const std::filesystem::path &runtimeDirectory) {
    // A relative folder would depend on the current directory of the process.
    if (runtimeDirectory.empty() || !runtimeDirectory.is_absolute())
        return std::nullopt;
    const std::filesystem::path folder = runtimeDirectory / "pictavo-paste";
    if (!panePastePrivateFolder(folder))
        return std::nullopt;
    static std::mt19937_64 generator{std::random_device{}()};
    // Only a name already taken leads to another try; any other error from open() ends the
    // attempt.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string name = "image-" + std::to_string(QDateTime::currentSecsSinceEpoch()) +
                                 "-" + std::to_string(generator() % 1000000000ULL) + ".png";
        const std::filesystem::path file = folder / name;
        const int fd =
            open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return std::nullopt;
        }
        const bool written = panePasteWriteAll(fd, png);
        // close() stands first in the condition so that it runs even after a failed write. It can
        // itself report a write error, and in both cases the incomplete file is removed.
        if (close(fd) != 0 || !written) {
            unlink(file.c_str());
            return std::nullopt;
        }
        return file;
    }
    return std::nullopt;
}

std::optional<std::string> bytesToSend(const Content &content, bool foregroundIsClaude,
                                       const std::filesystem::path &runtimeDirectory) {
    // Tested before the path, so a copied picture file also goes to the claude tool as Ctrl-V
    // (byte 0x16) and nothing is written to disk.
    if (foregroundIsClaude &&
        (content.hasImageData || (content.filePath && isImagePath(*content.filePath))))
        return std::string("\x16");
    std::optional<std::string> path = content.filePath;
    if (!path) {
        if (!content.png || content.png->isEmpty())
            return std::nullopt;
        const auto written = writePrivateImage(*content.png, runtimeDirectory);
        if (!written)
            return std::nullopt;
        path = written->string();
    }
    const auto quoted = quotedPath(*path);
    if (!quoted)
        return std::nullopt;
    // The space separates the path from whatever is typed or pasted next.
    return *quoted + " ";
}

} // namespace pictavo::PanePaste
