/*
 * Turns the editor's document into a file or clipboard image and hands it to the desktop or the
 * cloud. Copy, pin and share render the canvas to a PNG and leave the library alone, while
 * dragging and uploading go through masterForSharing, which may save first. Every step that can
 * fail answers an empty optional or false, and the caller stops there. Uploads finish in
 * callbacks, which hold only file paths and results and not the editor, so they do not depend on
 * its window.
 */
#include "editor/window/EditorSharing.h"

#include "canvas/CanvasView.h"
#include "cloud/CloudAccount.h"
#include "cloud/CloudFiles.h"
#include "document/library/ImageSaver.h"
#include "editor/document/DocumentExport.h"
#include "editor/sidebars/CloudSignInPrompt.h"
#include "editor/window/AnnotationEditor.h"
#include "editor/window/CloudVideoRender.h"
#include "foundation/Toast.h"
#include "platform/AtomicFile.h"
#include "platform/Clipboard.h"
#include "platform/DebugLog.h"
#include "platform/Keychain.h"
#include "platform/Workspace.h"

#include <QStandardPaths>
#include <QUrl>
#include <sys/stat.h>

namespace pictavo::EditorSharing {

namespace fs = std::filesystem;

std::optional<QByteArray> flattenedPNG(CanvasView &canvas) {
    return DocumentExport::exportData(canvas, QStringLiteral("png"), false);
}

bool copyImage(AnnotationEditor &editor) {
    const auto png = DocumentExport::exportClipboardPNG(*editor.canvas());
    if (!png)
        return false;
    Clipboard::copyPNG(std::string_view(png->constData(), std::size_t(png->size())));
    Toast::show(QStringLiteral("クリップボードにコピーしました"), 2.0);
    return true;
}

bool pinImage(AnnotationEditor &editor) {
    // The hook is tested before the canvas is rendered, so no image is made that nobody would
    // take.
    const auto &pin = AnnotationEditor::shellHooks().pinCapture;
    if (!pin)
        return false;
    const auto png = flattenedPNG(*editor.canvas());
    if (!png)
        return false;
    const auto capture = CapturedImage::fromPNGData(*png);
    if (!capture)
        return false;
    pin(*capture);
    Toast::show(QStringLiteral("画面にピン留めしました"), 2.0);
    return true;
}

fs::path shareFolder() {
    // Qt answers $XDG_RUNTIME_DIR, or a private folder of its own when that is unset.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return fs::path(runtime.toStdString()) / "pictavo";
}

std::optional<fs::path> writeShareFile(const fs::path &folder, const std::string &name,
                                       const QByteArray &png, fs::file_time_type now) {
    // A name with a folder part differs from its own filename: "a/b.png" gives "b.png", and "a/"
    // gives an empty one. "." and ".." equal their own filename, so they are refused by name.
    if (name.empty() || fs::path(name).filename() != fs::path(name) || name == "." || name == "..")
        return std::nullopt;
    std::error_code ec;
    // The error is not looked at here, because lstat below fails when the folder could not be
    // made.
    fs::create_directories(folder, ec);
    // The folder must be ours alone: a link or someone else's folder is not written into.
    struct stat st {};
    // lstat describes the entry itself, so a symbolic link to a folder fails S_ISDIR, where stat
    // would report the folder behind it.
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
        DebugLog::log("share: the share folder is not a private folder: " + folder.string());
        return std::nullopt;
    }
    // A new folder gets its mode from the umask and an existing one may have any mode, so 0700 is
    // set each time, before anything is written.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    if (ec)
        return std::nullopt;
    // Clearing out old files is a side job: a folder that cannot be opened for listing gives an
    // empty loop, and a file that cannot be examined or removed is passed over without ending the
    // share.
    for (const auto &entry : fs::directory_iterator(folder, ec)) {
        std::error_code entryError;
        if (!entry.is_regular_file(entryError))
            continue;
        const auto written = entry.last_write_time(entryError);
        // A file written 25 hours ago goes; one of exactly 24 hours stays, and so does one dated
        // in the future.
        if (!entryError && written < now && now - written > std::chrono::hours(24))
            fs::remove(entry.path(), entryError);
    }
    const fs::path file = folder / name;
    std::string error;
    // The folder is 0700, so the temporary file is private while it is written.
    if (!writeFileAtomically(file, std::string_view(png.constData(), std::size_t(png.size())),
                             &error)) {
        DebugLog::log("share: cannot write " + file.string() + ": " + error);
        return std::nullopt;
    }
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace,
                    ec);
    return file;
}

std::optional<fs::path> shareImage(AnnotationEditor &editor) {
    const auto png = flattenedPNG(*editor.canvas());
    if (!png)
        return std::nullopt;
    const auto file = writeShareFile(shareFolder(), ImageSaver::filename("png"), *png);
    if (!file)
        return std::nullopt;
    // The callback holds its own copy of the path, so it does not depend on this function's local
    // variable.
    Workspace::revealInFileManager(*file, [shown = *file](bool answered) {
        if (!answered)
            DebugLog::log("share: no file manager showed " + shown.string());
    });
    return file;
}

std::optional<DragShareView::Item> masterForSharing(AnnotationEditor &editor) {
    std::optional<fs::path> url = editor.document().currentHistoryURL;
    // A library file that is up to date is used as it is. Otherwise the canvas is rendered in its
    // editable form and saved, and a failed rendering or a failed save both leave `url` empty.
    if (editor.hasUnsavedEdits() || !url) {
        const auto png = DocumentExport::exportEditablePNG(*editor.canvas());
        url = png ? editor.document().saveToMaster(*png) : std::nullopt;
        if (!url)
            return std::nullopt;
    }
    DragShareView::Item item;
    // The picture is read back from the file, not taken from the canvas, so a file that cannot be
    // decoded ends here and is not handed out.
    item.image = QImage(QString::fromStdString(url->string()));
    if (item.image.isNull())
        return std::nullopt;
    item.url = QUrl::fromLocalFile(QString::fromStdString(url->string()));
    return item;
}

namespace {

// The upload's end: the share link on the clipboard, or what went wrong.
void uploaded(const CloudFiles::Result<CloudFile> &result) {
    if (const auto *error = std::get_if<CloudFiles::UploadError>(&result)) {
        // The log gets the technical text, the toast the one meant for the user.
        DebugLog::log(std::string("editor: upload failed: ") + error->what());
        Toast::show(error->localizedDescription(), 2.0);
        return;
    }
    Clipboard::copyText(QString::fromStdString(std::get<CloudFile>(result).url));
    Toast::show(QStringLiteral("クラウドへアップロードしました — リンクをコピー"), 2.0);
}

} // namespace

void uploadVideoToCloud(AnnotationEditor &editor) {
    CloudVideoRender::render(
        editor, CloudVideoRender::movie(), [](CloudVideoRender::Outcome outcome) {
            // The outcome holds either a text saying why there is no movie, shown as it is, or the
            // path of the finished one.
            if (const auto *why = std::get_if<QString>(&outcome)) {
                Toast::show(*why, 2.0);
                return;
            }
            const fs::path movie = std::get<fs::path>(outcome);
            Toast::show(QStringLiteral("アップロード中…"), 10.0);
            CloudFiles::uploadFile(movie, std::nullopt, CloudFiles::Space::personal,
                                   [movie](CloudFiles::Result<CloudFile> result) {
                                       // A failed upload leaves the movie for the user.
                                       if (std::holds_alternative<CloudFile>(result)) {
                                           // Only a result that holds a CloudFile removes the
                                           // movie. A failed removal is ignored, since the upload
                                           // itself succeeded.
                                           std::error_code ignored;
                                           fs::remove(movie, ignored);
                                       }
                                       uploaded(result);
                                   });
        });
}

void uploadToCloud(AnnotationEditor &editor) {
    // The token is checked before anything else, so a signed-out user waits for no rendering and
    // gets no library file saved.
    if (!Keychain::get(CloudAccount::tokenItem)) {
        CloudSignInPrompt::promptCloudSignIn();
        return;
    }
    // Video mode branches off before masterForSharing, which would save a still image of the
    // canvas.
    if (editor.isVideoMode()) {
        uploadVideoToCloud(editor);
        return;
    }
    const auto master = masterForSharing(editor);
    if (!master) {
        Toast::show(QStringLiteral("アップロードする画像がありません"), 2.0);
        return;
    }
    Toast::show(QStringLiteral("アップロード中…"), 10.0);
    // The upload needs only the file: closing the editor meanwhile ends nothing.
    CloudFiles::uploadFile(master->url.toLocalFile().toStdString(), std::nullopt,
                           CloudFiles::Space::personal, uploaded);
}

} // namespace pictavo::EditorSharing
