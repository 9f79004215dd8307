#pragma once

#include <QByteArray>

#include <filesystem>
#include <optional>
#include <string>

class QMimeData;

namespace pictavo {

// Pasting a file or a picture into the terminal pane as a shell path.
namespace PanePaste {

// What the clipboard offers besides plain text: the first local file of its "text/uri-list",
// and a picture as PNG bytes ("image/png", or "image/tiff" converted).
struct Content {
    std::optional<std::string> filePath;
    std::optional<QByteArray> png;
    bool hasImageData = false;
};
Content read(const QMimeData &mime);

// The path as one shell word: always in single quotes, each ' written as '\''. None for a path
// with a control character (a newline would run what follows it).
std::optional<std::string> quotedPath(const std::string &path);

// Whether the file's extension (any letter case) names a picture format.
bool isImagePath(const std::string &path);

// Writes PNG bytes to a new file of its own in the private folder "pictavo-paste" (mode 0700)
// under `runtimeDirectory`; the file is made with O_EXCL and O_NOFOLLOW and a unique name, so no
// other user can place or redirect it. None when the folder is not ours or the write fails.
std::optional<std::filesystem::path>
writePrivateImage(const QByteArray &png, const std::filesystem::path &runtimeDirectory);

// What Ctrl+Shift+V sends when the clipboard holds no plain text: Ctrl-V for the claude tool
// when a picture is offered; else the quoted path of the file or of the written picture and a
// space. None when there is nothing to send.
std::optional<std::string> bytesToSend(const Content &content, bool foregroundIsClaude,
                                       const std::filesystem::path &runtimeDirectory);

} // namespace PanePaste

} // namespace pictavo
