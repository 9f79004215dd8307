// Saving a movie or a GIF opened from the cloud back over the same cloud file.
#include "canvas/CanvasView.h"
#include "cloud/CloudVideoThumb.h"
#include "editor/video/VideoMode.h"
#include "editor/window/AnnotationEditor.h"
#include "editor/window/CloudEditSession.h"
#include "editor/window/CloudVideoRender.h"
#include "foundation/Localization.h"
#include "foundation/Toast.h"
#include "platform/DebugLog.h"
#include "platform/Dispatch.h"

#include <QPointer>

namespace pictavo::CloudEditSession {

namespace fs = std::filesystem;

namespace videosave {

// What one save carries from the render to the end.
struct Save {
    QPointer<AnnotationEditor> editor;
    QPointer<CanvasView> canvas;
    std::int64_t revision = 0; // the canvas's edit revision when the render took the document
    CloudFile file;
    fs::path tmp;
    CloudVideoRender::Format format;
    fs::path rendered;
};

void removeRendered(const fs::path &file) {
    std::error_code ignored;
    fs::remove(file, ignored);
}

// The service has the new content: the rendered file goes, and the document counts as saved
// when it is still the one rendered.
void finish(const Save &save, const CloudFile &answer) {
    removeRendered(save.rendered);
    AnnotationEditor *editor = save.editor;
    if (!editor)
        return;
    if (save.canvas && save.canvas == editor->canvas() && editor->isVideoMode() &&
        save.canvas->document().editRevision() == save.revision)
        editor->videoMode().markClean();
    savedBack(*editor, save.file, answer, save.tmp);
}

// A movie's lists show the picture the service keeps beside it: it is made and sent before the
// listing is read again, so the row shows the new one. Without one the save still counts.
void sendThumbnailThenFinish(Save save, CloudFile answer) {
    if (save.format.kind != CloudVideoRender::Kind::movie) {
        finish(save, answer);
        return;
    }
    Dispatch::background([save = std::move(save), answer = std::move(answer)] {
        std::optional<std::string> jpeg = CloudFiles::makeVideoThumbJPEG(save.rendered);
        Dispatch::onMain([save, answer, jpeg = std::move(jpeg)]() mutable {
            if (!jpeg) {
                DebugLog::log("cloud video: no thumbnail could be made of the saved movie");
                finish(save, answer);
                return;
            }
            const std::string id = answer.id.empty() ? save.file.id : answer.id;
            CloudFiles::send<CloudFiles::Nothing>(
                CloudFiles::uploadThumb(id, std::move(*jpeg)),
                [save, answer](CloudFiles::Result<CloudFiles::Nothing> sent) {
                    if (const auto *error = std::get_if<CloudFiles::UploadError>(&sent))
                        DebugLog::log(std::string("cloud video: the thumbnail was not saved: ") +
                                      error->what());
                    finish(save, answer);
                });
        });
    });
}

void upload(Save save) {
    Toast::show(LE(QStringLiteral("クラウドへアップロード中…")), 10.0);
    Dispatch::background([save = std::move(save)] {
        CloudFiles::Result<std::string> data = std::string();
        try {
            data = CloudFiles::readUploadable(save.rendered);
        } catch (const CloudFiles::UploadError &error) {
            data = error;
        }
        Dispatch::onMain([save, data = std::move(data)]() mutable {
            if (const auto *error = std::get_if<CloudFiles::UploadError>(&data)) {
                // The rendered file stays where the renderer put it.
                Toast::show(error->localizedDescription(), 2.0);
                return;
            }
            const std::string type = save.format.contentType;
            replaceFile(save.file, std::move(std::get<std::string>(data)), type,
                        [save](CloudFiles::Result<CloudFile> result) {
                            if (const auto *error = std::get_if<CloudFiles::UploadError>(&result)) {
                                // Still unsaved; the rendered file stays for the user.
                                DebugLog::log(std::string("cloud video: the upload failed: ") +
                                              error->what());
                                Toast::show(error->localizedDescription(), 2.0);
                                return;
                            }
                            sendThumbnailThenFinish(save, std::get<CloudFile>(result));
                        });
        });
    });
}

} // namespace videosave

bool isGIF(const CloudFile &file) {
    return file.contentType == "image/gif" || CloudFiles::mimeType(file.name) == "image/gif";
}

void saveCloudVideoSession(AnnotationEditor &editor) {
    const auto &session = editor.document().cloudEditSession;
    if (!session || !editor.isVideoMode() || !editor.canvas())
        return;
    videosave::Save save;
    save.editor = &editor;
    save.canvas = editor.canvas();
    save.revision = editor.canvas()->document().editRevision();
    save.file = session->file;
    save.tmp = session->tempURL;
    // A GIF goes back as a GIF: movie bytes under a ".gif" name would show nowhere as one.
    save.format =
        isGIF(save.file) ? CloudVideoRender::gifFromSettings() : CloudVideoRender::movie();
    CloudVideoRender::render(editor, save.format,
                             [save](CloudVideoRender::Outcome outcome) mutable {
                                 if (const auto *why = std::get_if<QString>(&outcome)) {
                                     Toast::show(*why, 2.0);
                                     return;
                                 }
                                 save.rendered = std::get<fs::path>(outcome);
                                 videosave::upload(std::move(save));
                             });
}

} // namespace pictavo::CloudEditSession
