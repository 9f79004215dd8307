/*
 * Describes the file an editor has open as JSON and answers smaller debug questions about its
 * videos, annotations and background pictures. `imageReport` turns plain facts into the base
 * report; `debugCurrentFileInfo` gathers those facts from the live editor and, in video mode, adds
 * to the result. The report and the path query share `primaryVideoIndex`, so they agree on which
 * video object comes first. Functions that read the canvas use it unchecked, so the editor must
 * already have one.
 */
#include "editor/window/CurrentFileReport.h"

#include "canvas/CanvasView.h"
#include "document/library/ImageSaver.h"
#include "editor/framing/FramingInspector.h"
#include "editor/video/VideoMode.h"
#include "editor/window/AnnotationEditor.h"
#include "editor/window/EditorRegistry.h"
#include "video/model/VideoProjectStore.h"
#include "video/playback/VideoTrack.h"

#include <algorithm>
#include <cmath>

namespace pictavo::CurrentFileReport {

// Without a document URL both `path` and `fileName` are empty strings, so readers find the same
// keys in either case.
nlohmann::json imageReport(const ImageFacts &facts) {
    const std::string path = facts.documentURL ? facts.documentURL->string() : std::string();
    const std::string fileName =
        facts.documentURL ? facts.documentURL->filename().string() : std::string();
    return {{"ok", true},
            {"open", true},
            {"path", path},
            {"fileName", fileName},
            {"kind", facts.blankCanvas ? "blank" : "image"},
            {"pixelW", facts.pixelW},
            {"pixelH", facts.pixelH},
            {"unsaved", facts.unsaved},
            {"annotations", facts.annotations},
            {"background", facts.heldInBackground}};
}

// Picks the video object with the longest source span, or the first one when none has a usable in
// point. Spans 0 to 4, 2 to 9 and 10 to 17 give the second: 7 beats 4, and the later 7 only ties,
// which the strict comparison rejects. No video objects give no index.
std::optional<std::size_t> primaryVideoIndex(const std::vector<Annotation> &annotations) {
    std::optional<std::size_t> first;
    std::optional<std::size_t> best;
    double bestSpan = 0;
    for (std::size_t i = 0; i < annotations.size(); ++i) {
        const Annotation &a = annotations[i];
        if (a.videoObjectPath.isEmpty())
            continue;
        if (!first)
            first = i;
        // Written as a negation so that NaN is turned away along with negative values; such an
        // object can still be the fallback in `first`.
        if (!(a.videoSrcIn >= 0))
            continue;
        const double span = a.videoSrcOut - a.videoSrcIn;
        if (!best || span > bestSpan) {
            best = i;
            bestSpan = span;
        }
    }
    return best ? best : first;
}

// Lists source indexes in order, with -1 slipped in after index 0 unless the canvas is blank.
// Three sources give 0, -1, 1, 2, or 0, 1, 2 on a blank canvas; no sources give an empty list
// without the -1.
std::vector<std::int64_t> backgroundSwatchTags(std::size_t sourceCount, bool blankCanvas) {
    std::vector<std::int64_t> tags;
    for (std::size_t i = 0; i < sourceCount; ++i) {
        tags.push_back(static_cast<std::int64_t>(i));
        if (i == 0 && !blankCanvas)
            tags.push_back(-1);
    }
    return tags;
}

nlohmann::json debugCurrentFileInfo(AnnotationEditor &editor) {
    const CanvasView &canvas = *editor.canvas();
    const CapturedImage &image = canvas.document().image();
    ImageFacts facts;
    facts.documentURL = editor.document().currentHistoryURL;
    if (!facts.documentURL)
        facts.documentURL = image.sourceURL;
    facts.blankCanvas = image.isBlankCanvas;
    facts.pixelW = image.cgImage.width();
    facts.pixelH = image.cgImage.height();
    facts.unsaved = editor.hasUnsavedEdits();
    facts.annotations = static_cast<int>(canvas.document().annotations().size());
    facts.heldInBackground = EditorRegistry::shared().isHeld(&editor);
    if (!editor.isVideoMode())
        return imageReport(facts);
    VideoMode &video = editor.videoMode();
    const VideoTrack &track = *video.track();
    // The video's URL replaces the image's even when it is empty, and must be set before
    // `imageReport` copies it into the JSON.
    facts.documentURL = video.documentURL();
    nlohmann::json report = imageReport(facts);
    report["kind"] = "video";
    report["videoDuration"] = track.timeline.timelineDuration();
    report["videoTime"] = track.currentTime;
    const auto &annotations = canvas.document().annotations();
    report["videoObjects"] =
        std::count_if(annotations.begin(), annotations.end(),
                      [](const Annotation &a) { return !a.videoObjectPath.isEmpty(); });
    if (const auto primary = primaryVideoIndex(annotations))
        report["primaryVideo"] = annotations[*primary].videoObjectPath.toStdString();
    const auto target = video.documentURL();
    const auto project = target ? VideoProjectStore::sidecarURL(*target) : std::filesystem::path();
    // With an error code `exists` does not throw on a file system error; `projectSaved` then reads
    // false.
    std::error_code ec;
    report["videoSaveTarget"] = target ? target->string() : std::string();
    report["projectSidecar"] = project.string();
    report["projectSaved"] = target && std::filesystem::exists(project, ec);
    if (track.isBlank) {
        report["blankVideo"] = true;
        report["saveDir"] = ImageSaver::directory().string();
        const Color c = track.blankColor;
        // JSON has no NaN or infinity, so a single non-finite component turns the whole colour
        // into four zeros.
        const bool finite = std::isfinite(c.red) && std::isfinite(c.green) &&
                            std::isfinite(c.blue) && std::isfinite(c.alpha);
        report["blankColor"] = finite ? std::vector<double>{c.red, c.green, c.blue, c.alpha}
                                      : std::vector<double>{0, 0, 0, 0};
    }
    return report;
}

std::string debugPrimaryVideoPath(AnnotationEditor &editor) {
    const auto &annotations = editor.canvas()->document().annotations();
    if (const auto index = primaryVideoIndex(annotations))
        return annotations[*index].videoObjectPath.toStdString();
    // Used only when no annotation carries a video: the track's own file stands in, while a blank
    // track leads to the empty string.
    if (editor.isVideoMode() && !editor.videoMode().track()->isBlank)
        return editor.videoMode().track()->url.string();
    return {};
}

int debugAnnotationCount(AnnotationEditor &editor) {
    return static_cast<int>(editor.canvas()->document().annotations().size());
}

std::vector<std::int64_t> debugBgImageTags(AnnotationEditor &editor) {
    const FramingInspector *framing = editor.framingInspector();
    if (!framing)
        return {};
    const std::vector<long long> &tags = framing->backgroundPictureTags();
    // Copied element by element, because `long long` and `std::int64_t` can be distinct types and
    // the vectors then do not convert.
    return {tags.begin(), tags.end()};
}

bool isBlankCanvasDebug(AnnotationEditor &editor) {
    return editor.canvas()->document().image().isBlankCanvas;
}

} // namespace pictavo::CurrentFileReport
