/*
 * Renders the video-mode document to a movie or GIF and hands the caller either the finished
 * file's path or a message to show. A Format picks the exporter and its limits, render copies the
 * clips, transitions, audio clips and objects into a request, and two callbacks tie the running
 * bake to the editor's progress sheet. Both callbacks watch the editor through a guarded pointer,
 * so the result is still reported after the editor has gone.
 */
#include "editor/window/CloudVideoRender.h"

#include "canvas/CanvasView.h"
#include "editor/video/VideoMode.h"
#include "editor/window/AnnotationEditor.h"
#include "foundation/Localization.h"
#include "foundation/Settings.h"
#include "foundation/SettingsKeys.h"
#include "platform/DebugLog.h"
#include "video/export/VideoCanvasExport.h"
#include "video/fcpxml/VideoObjectInfos.h"
#include "video/playback/VideoTrack.h"

#include <QPointer>
#include <algorithm>
#include <memory>

namespace pictavo::CloudVideoRender {

Format movie() {
    return {};
}

Format gifFromSettings() {
    const Settings &settings = Settings::shared();
    // Both settings are held in range while still 64-bit, so a huge stored value cannot overflow
    // the narrowing to int. A rate of 0 gives 15 and 120 gives 60; a width of 0 gives 800 and
    // 70000 gives 65535.
    const std::int64_t fps = settings.int_(SettingsKeys::gifFPS);
    const std::int64_t width = settings.int_(SettingsKeys::gifMaxWidth);
    Format f;
    f.kind = Kind::gif;
    // 1/fps must stay a number; the widest side must leave a picture.
    f.fps = fps < 1 ? 15.0 : double(std::min<std::int64_t>(fps, 60));
    f.maxWidth = width < 1 ? 800 : int(std::min<std::int64_t>(width, 65535));
    f.contentType = "image/gif";
    return f;
}

bool render(AnnotationEditor &editor, const Format &format, std::function<void(Outcome)> done) {
    VideoTrack *track = editor.videoMode().track();
    CanvasView *canvas = editor.canvas();
    // On this path no sheet opens and `done` is not called, so the return value is the caller's
    // only sign.
    if (!track || !canvas)
        return false;
    track->pause();
    editor.showExportProgress();

    // The document as it is now: later edits do not reach this render.
    VideoBakeRequest request;
    request.clips = editor.videoMode().state().clips;
    request.transitions = editor.videoMode().state().transitions;
    request.audioClips = editor.effectiveAudioClips();
    request.objects = videoObjectInfos(canvas->document().annotations());
    request.fps = format.fps;
    if (format.kind == Kind::gif)
        request.maxWidth = format.maxWidth;

    QPointer<AnnotationEditor> self(&editor);
    // The job is deleted by itself once it finished; the pointer clears then.
    auto job = std::make_shared<QPointer<VideoCanvasBake>>();
    auto completion = [self, done = std::move(done)](const VideoCanvasBake::Outcome &outcome) {
        if (self)
            self->endExportProgress();
        // The file is looked at first: an outcome that carries one counts as a success whatever
        // its other fields say.
        if (outcome.url) {
            done(*outcome.url);
            return;
        }
        if (outcome.cancelled) {
            DebugLog::log("cloud video: the render was cancelled");
            done(LE(QStringLiteral("書き出しをキャンセルしました")));
            return;
        }
        const QString why = outcome.fail ? outcome.fail->localizedDescription()
                                         : LE(QStringLiteral("動画の書き出しに失敗しました"));
        DebugLog::log(std::string("cloud video: the render failed: ") +
                      (outcome.fail ? outcome.fail->what() : "no file"));
        done(why);
    };
    // Each frame reports its progress and asks whether the sheet's キャンセル was pressed; a
    // closed editor neither shows progress nor stops the render.
    auto progress = [self, job](double fraction) {
        if (!self)
            return;
        self->updateExportProgress(fraction);
        // `*job` is filled only when the exporter returns, so a progress call made before that
        // finds it null and skips the cancel; the next call asks again.
        if (self->exportCancelRequested() && *job)
            (*job)->cancel();
    };
    *job = format.kind == Kind::gif
               ? VideoCanvasExport::renderGIF(*track, *canvas, std::move(request),
                                              std::move(completion), std::move(progress))
               : VideoCanvasExport::render(*track, *canvas, std::move(request),
                                           std::move(completion), std::move(progress));
    return true;
}

} // namespace pictavo::CloudVideoRender
