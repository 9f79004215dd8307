#pragma once

#include "cloud/CloudFiles.h"

#include <QRect>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace pictavo {

class AnnotationEditor;
class CloudFileRowView;

// Editing a cloud file in place: a row's click downloads the file into a private temporary
// folder and opens it in the editor (or, when the old document is held, in a new window); saving
// then writes the edited result back over the same cloud file. Main thread.
namespace CloudEditSession {

struct Hooks {
    // The transfers; empty: the cloud file API.
    std::function<void(const CloudFile &, std::function<void(CloudFiles::Result<std::string>)>)>
        download;
    std::function<void(const std::string &id, std::string data, const std::string &name,
                       const std::string &contentType,
                       std::function<void(CloudFiles::Result<CloudFile>)>)>
        replace;
    // The folder the private copies' folder is made in; empty: the system's temporary folder.
    std::function<std::filesystem::path()> tempRoot;
};
Hooks &hooks();
// Makes the cloud sidebar's rows open their files here.
void install();

// Opens `file` in `editor` (asking about unsaved edits first); `row` shows a spinner meanwhile.
void editCloudFile(AnnotationEditor &editor, const CloudFile &file, CloudFileRowView *row);
// Uploads the editor's document as an editable PNG over its open cloud file. The document counts
// as saved only once the service took it.
void saveCloudSession(AnnotationEditor &editor);
// Renders the video-mode document and uploads it over its open cloud file: a movie as a
// QuickTime movie with a fresh thumbnail, a GIF as a GIF. The progress sheet shows meanwhile and
// its キャンセル leaves the cloud file untouched. The document counts as saved only once the
// service took it, and only when it was not edited meanwhile.
void saveCloudVideoSession(AnnotationEditor &editor);
// Whether the open cloud file is a GIF (and so goes back as one).
bool isGIF(const CloudFile &file);

// After the service took a save (`answer` to `sent`): the session follows the new record, the
// rows and the terminal follow, the file's thumbnail is fetched again with the listing, toast.
void savedBack(AnnotationEditor &editor, const CloudFile &sent, const CloudFile &answer,
               const std::filesystem::path &tmp);
// Sends `data` over `file` (through the hook when set); `done` runs on the main thread.
void replaceFile(const CloudFile &file, std::string data, const std::string &contentType,
                 std::function<void(CloudFiles::Result<CloudFile>)> done);

// The editor's open cloud file when it has one.
const CloudFile *openFile(AnnotationEditor &editor);

// A new editor on a downloaded cloud file, at `frame` when given; none when it cannot be read.
AnnotationEditor *openInNewWindow(const CloudFile &file, const std::filesystem::path &tmp,
                                  std::optional<QRect> frame);

// The private folder of the downloaded copies: "pictavo-cloud-<uid>" in the temporary folder,
// made 0700 and refused when it is a link, not a folder, or not the user's own.
std::optional<std::filesystem::path> privateFolder(std::string *why = nullptr);
// `text` made one harmless path component: "/" and NUL become "_", a name of dots only becomes
// "_", and it is cut to at most 200 bytes on a character boundary.
std::string pathComponent(const std::string &text);
// The copy's name: "pictavo-cloud-" + id + "-" + the file's name (or "cloud-" + id + ".png"
// when it has none), as one path component.
std::string copyName(const CloudFile &file);

} // namespace CloudEditSession
} // namespace pictavo
