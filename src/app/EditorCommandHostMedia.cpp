#include "app/EditorCommandHostMedia.h"

#include "canvas/CanvasView.h"
#include "editor/framing/FramingInspector.h"
#include "editor/video/StillToMovieExport.h"
#include "editor/video/VideoExports.h"
#include "editor/video/VideoMode.h"
#include "editor/window/AnnotationEditor.h"
#include "editor/window/SmartObjectOpening.h"
#include "video/playback/VideoTrack.h"

#include <QDir>
#include <filesystem>

namespace pictavo::EditorCommandHostMedia {

std::string expandedHome(const std::string &path) {
    if (path != "~" && path.rfind("~/", 0) != 0)
        return path;
    return QDir::homePath().toStdString() + path.substr(1);
}

std::optional<std::int64_t> addVideoObject(AnnotationEditor &editor, const std::string &path,
                                           QPointF centre) {
    CanvasView *canvas = editor.canvas();
    if (!canvas)
        return std::nullopt;
    const std::size_t before = canvas->document().annotations().size();
    canvas->addVideoObject(std::filesystem::path(expandedHome(path)), centre);
    const std::size_t after = canvas->document().annotations().size();
    if (after <= before)
        return std::nullopt;
    return std::int64_t(after) - 1;
}

bool replaceVideoObject(AnnotationEditor &editor, std::int64_t index, const std::string &path) {
    CanvasView *canvas = editor.canvas();
    if (!canvas ||
        !canvas->debugReplaceVideoObjectSource(index, std::filesystem::path(expandedHome(path))))
        return false;
    // The frames playback holds of the object are the old movie's.
    debugResetLiveObj(editor, index);
    if (editor.videoMode().isVideoMode())
        editor.videoMode().syncVideoTimeline();
    return true;
}

void exportImageAsVideo(AnnotationEditor &editor) {
    if (CanvasView *canvas = editor.canvas())
        StillToMovieExport::start(*canvas);
}

void requestExportCancel(AnnotationEditor &editor) {
    // The control server's movie and GIF exports run without the sheet: their own flag stops
    // them; the sheet's cancel stops whatever the sheet shows.
    editor.videoMode().exports().requestCancel();
    editor.exportCancelPressed();
}

void setVideoAspect(AnnotationEditor &editor, double ratio) {
    // 0 is the footage's own ratio: a blank video's canvas, which has a fixed size, takes the
    // footage's shape back rather than keeping the last ratio's.
    std::optional<QSizeF> footage;
    if (const VideoTrack *track = editor.videoMode().track())
        footage = track->size;
    if (FramingInspector *framing = editor.framingInspector())
        framing->setRatio(ratio, footage);
}

std::optional<nlohmann::json> imageVideoExport() {
    return StillToMovieExport::lastOutcome();
}

void clearImageVideoExport() {
    StillToMovieExport::lastOutcome().reset();
}

} // namespace pictavo::EditorCommandHostMedia
