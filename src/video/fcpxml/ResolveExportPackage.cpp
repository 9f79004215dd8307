/*
 * Turns the canvas and its track into an export plan, writes the text files from a plan, and wraps
 * the export job in a blocking call. The plan fixes the folder, frame size and length, then sorts
 * the visible annotations into clips, captions and decorations. Its first steps must come first,
 * since the later ones rely on that length. writeCaptions and writeDocument work from the plan's
 * DocumentInput alone and never touch the canvas. That is what lets them run away from the GUI
 * thread.
 */
#include "video/fcpxml/ResolveExport.h"

#include "canvas/CanvasView.h"
#include "canvas/automation/Probes.h"
#include "foundation/Localization.h"
#include "platform/AtomicFile.h"
#include "platform/DebugLog.h"
#include "video/fcpxml/ResolveExportJob.h"
#include "video/playback/VideoTrack.h"

#include <QEventLoop>
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <system_error>

namespace pictavo {

namespace {

// The view borrows the UTF-8 bytes, so they have to stay alive until the write returns. The
// technical message carries the full path, the localized one just the file name.
void writeText(const std::filesystem::path &file, const QString &text) {
    const QByteArray bytes = text.toUtf8();
    std::string error;
    if (!writeFileAtomically(file, std::string_view(bytes.constData(), bytes.size()), &error))
        throw ResolveExport::Fail("cannot write " + file.string() + ": " + error,
                                  LE("ファイルを書き込めませんでした: %@",
                                     QString::fromStdString(file.filename().string())));
}

} // namespace

ResolveExport::Track ResolveExport::trackOf(const VideoTrack &track) {
    return {track.url, track.isBlank, track.timeline};
}

ResolveExport::AssetInfo ResolveExport::assetInfo(const QString &id, const QString &path,
                                                  const MediaFacts &facts, double dur) {
    AssetInfo a;
    a.id = id;
    a.path = path;
    // A missing or non-finite probed length falls back to `dur`, for which writeDocument passes
    // the export's length: in a 12 s export such a file counts as 12 s long.
    a.dur = facts.duration && std::isfinite(*facts.duration) ? *facts.duration : dur;
    a.size = facts.size;
    a.hasAudio = facts.hasAudio;
    return a;
}

ResolveExport::Plan ResolveExport::plan(const Track &track, CanvasView &canvas,
                                        const std::vector<AudioClip> &audioClips,
                                        const std::filesystem::path &folder) {
    // A path ending in a separator has an empty file name: "out/pkg/" becomes "out/pkg", so that
    // the project name and the messages have a last component to use.
    const std::filesystem::path into = folder.has_filename() ? folder : folder.parent_path();
    // 1. The folder.
    std::error_code ec;
    std::filesystem::create_directories(into, ec);
    // An existing folder is accepted. The directory test also covers the case where no error code
    // was set but the path is still not a folder, and the second reason text is for that.
    if (ec || !std::filesystem::is_directory(into)) {
        const std::string why = ec ? ec.message() : "a file of that name is in the way";
        throw Fail("cannot create the package folder " + into.string() + ": " + why,
                   LE("フォルダを作成できませんでした: %@",
                      QString::fromStdString(into.filename().string())));
    }

    // 2–3. Name, size and length.
    Plan plan;
    DocumentInput &doc = plan.doc;
    doc.folder = into;
    doc.projectName = projectName(into);
    const QSizeF canvasSize = canvas.document().layout().canvas;
    doc.width = frameSide(canvasSize.width());
    doc.height = frameSide(canvasSize.height());
    const double outLength = outputDuration(track.timeline);
    // Keeps the timeline from being empty: a length of 0 gives 0.1 s. A NaN length fails the
    // comparison and gives 0.1 as well.
    const double X = outLength > 0.1 ? outLength : 0.1;
    doc.dur = X;
    doc.track = track;
    doc.baseVideo = !track.timeline.baseHidden && !track.isBlank;
    plan.base = baseTime(track);
    DebugLog::log(QStringLiteral("export: fcpxml start %1x%2 dur=%3s")
                      .arg(doc.width)
                      .arg(doc.height)
                      .arg(QString::asprintf("%.1f", X))
                      .toStdString());

    // 4–5. Clips, captions and overlays.
    const std::vector<Annotation> &annotations = canvas.document().annotations();
    std::vector<Annotation> overlays;
    for (std::size_t i = 0; i < annotations.size(); ++i) {
        const Annotation &a = annotations[i];
        if (a.timelineHidden)
            continue;
        // The order decides what stays editable. Whatever fails both tests is drawn as a
        // decoration, including an object with a negative videoSrcIn and a text annotation with no
        // text. The caption keeps its index in the full annotation list, hidden entries counted,
        // because its rectangle is looked up by that index later.
        if (a.tool == Tool::object && !a.videoObjectPath.isEmpty() && a.videoSrcIn >= 0)
            doc.clips.push_back(a);
        else if (a.tool == Tool::text && !a.text.isEmpty())
            doc.captions.push_back({a, static_cast<std::int64_t>(i), {}});
        else
            overlays.push_back(a);
    }
    // Captions with equal start times keep their canvas order. Each one carries its index along,
    // so sorting does not disturb the lookup of bounds below.
    std::stable_sort(doc.captions.begin(), doc.captions.end(),
                     [](const Caption &x, const Caption &y) { return x.a.animTIn < y.a.animTIn; });
    // Clips and titles are placed in the frame, which is the framed canvas: annotations live in
    // document points, so they move by the card's place and scale.
    const BGLayout layout = canvas.document().layout();
    const QRectF content = canvas.document().effectiveContentRect();
    for (Caption &c : doc.captions)
        c.bounds =
            layout.toCanvas(captionBounds(Probes::debugAnnoRect(canvas, c.index), c.a), content);
    // Just the two corner points are converted here. Overlays are left in document points because
    // the canvas itself draws them.
    for (Annotation &c : doc.clips) {
        c.start = layout.toCanvas(c.start, content);
        c.end = layout.toCanvas(c.end, content);
    }
    DebugLog::log("export: fcpxml parts clips=" + std::to_string(doc.clips.size()) +
                  " captions=" + std::to_string(doc.captions.size()) +
                  " overlays=" + std::to_string(overlays.size()));

    // 9. Decorations, numbered in canvas order; the short ones take no number.
    for (const Annotation &a : overlays) {
        // A negative start means from the beginning and a negative end means to the end of the
        // export. With X = 10, -1 to -1 becomes 0 to 10, while 9.99 to 12 is cut to 0.01 s and
        // dropped. The negated test drops a NaN span too.
        const double t0 = a.animTIn >= 0 ? a.animTIn : 0;
        const double t1 = std::min(X, a.animTOut < 0 ? X : a.animTOut);
        if (!(t1 - t0 > 0.02))
            continue;
        // Counting from the list built so far leaves no gap for a skipped overlay. Stills and
        // movies share the one counter, so a still followed by a moving decoration gives
        // deco_01.png and deco_02.mov.
        const int n = static_cast<int>(doc.decos.size()) + 1;
        const bool dynamic = isDynamic(a);
        doc.decos.push_back({QString::asprintf("aD%02d", n), a, t0, t1,
                             QString::asprintf(dynamic ? "deco_%02d.mov" : "deco_%02d.png", n),
                             dynamic});
    }
    doc.audioClips = audioClips;
    return plan;
}

// Relies on plan having sorted the captions by start time. With no captions, no file is written.
void ResolveExport::writeCaptions(const DocumentInput &doc) {
    if (doc.captions.empty())
        return;
    std::vector<Annotation> sorted;
    for (const Caption &c : doc.captions)
        sorted.push_back(c.a);
    writeText(doc.folder / "captions.srt", srt(sorted, doc.dur));
}

// Takes its own copy because the assets are added to it here. `into` refers to that copy's folder,
// so `doc` must not be moved from while it is in use.
std::filesystem::path ResolveExport::writeDocument(DocumentInput doc) {
    const std::filesystem::path &into = doc.folder;
    // 12. Media, each path inspected once, in the order first met.
    std::vector<QString> paths;
    // The linear search keeps first-met order, which the ids follow. Clips A, B, A with base B and
    // audio C give a1 = A, a2 = B, a3 = C, and each file is probed once.
    const auto meet = [&](const QString &path) {
        if (!path.isEmpty() && std::find(paths.begin(), paths.end(), path) == paths.end())
            paths.push_back(path);
    };
    for (const Annotation &c : doc.clips)
        meet(c.videoObjectPath);
    if (doc.baseVideo)
        meet(QString::fromStdString(doc.track.url.string()));
    for (const AudioClip &c : doc.audioClips)
        meet(c.path);
    for (std::size_t i = 0; i < paths.size(); ++i)
        doc.assets.push_back(assetInfo(QStringLiteral("a%1").arg(i + 1), paths[i],
                                       MediaFacts::probe(paths[i].toStdString()), doc.dur));

    // 13–14. The document, then the README (which may fail quietly).
    const std::filesystem::path document = into / (doc.projectName + ".fcpxml").toStdString();
    // The qualified name is needed: the local path `document` hides the member function of the
    // same name.
    writeText(document, ResolveExport::document(doc));
    try {
        writeText(into / "README.txt", readme(doc.projectName));
    } catch (const Fail &e) {
        DebugLog::log(std::string("export: fcpxml README not written: ") + e.what());
    }

    DebugLog::log("export: fcpxml done → " + into.filename().string() +
                  " (decos=" + std::to_string(doc.decos.size()) +
                  ", bg=" + (doc.background ? "true" : "false") + ")");
    return document;
}

// Blocks the caller but keeps events running in a nested loop, so other GUI code can run before
// this returns. The completion captures locals by reference, which holds because this function
// does not leave before the outcome is set.
std::filesystem::path ResolveExport::export_(const Track &track, CanvasView &canvas,
                                             const std::vector<AudioClip> &audioClips,
                                             const std::filesystem::path &into,
                                             const std::function<void(double)> &progress,
                                             const std::function<bool()> &cancelled) {
    std::optional<ResolveExportJob::Outcome> outcome;
    QEventLoop loop;
    ResolveExportJob::start(track, canvas, audioClips, into, progress, cancelled,
                            [&](const ResolveExportJob::Outcome &o) {
                                outcome = o;
                                loop.quit();
                            });
    // A quit() before exec() has no effect, so entering the loop with the outcome already set
    // would wait for a completion that has already run.
    if (!outcome)
        loop.exec();
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    return outcome->document;
}

} // namespace pictavo
