#pragma once

#include "document/Annotation.h"
#include "foundation/Error.h"
#include "video/fcpxml/MediaFacts.h"
#include "video/model/AudioClip.h"
#include "video/playback/TrackTimeline.h"

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <utility>
#include <vector>

class QImage;

namespace pictavo {

class CanvasView;
class MovieWriter;
class VideoTrack;

// Hands an edited video to a video editing application as an interchange package: a folder
// holding an FCPXML 1.10 timeline, SubRip captions, the canvas background, every decoration as
// a transparent still (or, when it changes over its span, a short ProRes 4444 movie with alpha)
// and a README. Source media stay where they are and are referenced by absolute file URLs.
//
// The text builders are pure. The renderers borrow the live canvas (replace its annotations,
// set its export flags, render) and put it back on every way out: they run on the GUI thread.
// Encoding, writing files and probing media run on any thread; the package export
// (ResolveExportJob) draws on the GUI thread and does the rest on a worker of its own.
class ResolveExport {
public:
    // A renderer's failure; its localized text is what the user is shown.
    class Fail : public Error {
    public:
        Fail(std::string diagnostic, QString localized)
            : Error(std::move(diagnostic), std::move(localized)) {}
    };

    // The user stopped a decoration movie; its partial file is removed.
    class Cancelled : public Error {
    public:
        Cancelled() : Error("the package export was cancelled") {}
    };

    // One distinct media file of the timeline.
    struct AssetInfo {
        QString id;   // "a1", "a2", ... in the order the paths were first met
        QString path; // absolute local path
        double dur = 0;
        std::optional<QSizeF> size; // display size of the first video stream; none: no picture
        bool hasAudio = false;
    };

    // One overlay delivered as a package file and placed on a lane.
    struct Deco {
        QString id; // "aD01", ...
        Annotation a;
        double t0 = 0; // output seconds
        double t1 = 0;
        QString file; // "deco_01.png" or "deco_01.mov"
        bool dynamic = false;
    };

    // A caption with its position in the canvas's list and its bounds in canvas points.
    struct Caption {
        Annotation a;
        std::int64_t index = 0;
        QRectF bounds;
    };

    // What the export reads of the base video.
    struct Track {
        std::filesystem::path url;
        bool isBlank = false;
        TrackTimeline timeline;
    };
    static Track trackOf(const VideoTrack &track);

    // Everything the document is made of, prepared by the export.
    struct DocumentInput {
        int width = 2;  // even, at least 2
        int height = 2; // even, at least 2
        double dur = 0.1;
        QString projectName;
        std::filesystem::path folder; // the package folder the files are written into
        std::vector<AssetInfo> assets;
        bool background = false;
        bool baseVideo = false; // the base video is part of the timeline
        Track track;
        std::vector<Annotation> clips;
        std::vector<Deco> decos;
        std::vector<Caption> captions; // sorted by start
        std::vector<AudioClip> audioClips;
    };

    // --- The package

    // Writes the package into the folder `into` (made when missing): captions, background,
    // decoration stills and movies, the document "<project name>.fcpxml" and README.txt, in
    // that order; text files replace their namesakes, other files of the folder stay. Returns
    // the document's path. `progress` gets 0.02, 0.1, the movies' share up to 0.95, then 1;
    // `cancelled` is asked during the movies. Throws Fail or Cancelled; what was written before
    // stays. The export of ResolveExportJob, waited for in a local event loop: for callers that
    // can wait (the editor starts the job and goes on).
    static std::filesystem::path export_(const Track &track, CanvasView &canvas,
                                         const std::vector<AudioClip> &audioClips,
                                         const std::filesystem::path &into,
                                         const std::function<void(double)> &progress = {},
                                         const std::function<bool()> &cancelled = {});

    // The export's first steps, on the GUI thread: the folder made (Fail when it cannot be),
    // the name, size and length, the annotations sorted into clips, captions and decorations
    // (numbered), the captions' bounds, and the first two log lines.
    struct Plan {
        DocumentInput doc;
        double base = 0; // canvas time of output time 0
    };
    static Plan plan(const Track &track, CanvasView &canvas,
                     const std::vector<AudioClip> &audioClips, const std::filesystem::path &into);
    // "captions.srt" of the plan when it has captions; throws Fail. Any thread.
    static void writeCaptions(const DocumentInput &doc);
    // The export's last steps, on any thread: the media probed, the document and the README
    // written, the last log line. Returns the document's path; throws Fail.
    static std::filesystem::path writeDocument(DocumentInput doc);

    // The asset record of a probed file: a length that is unknown or no finite number counts
    // as the export's `dur`.
    static AssetInfo assetInfo(const QString &id, const QString &path, const MediaFacts &facts,
                               double dur);

    // --- Text builders (pure)

    // The SubRip text of the captions (in display order) for an export of `dur` seconds.
    static QString srt(const std::vector<Annotation> &captions, double dur);
    // A caption's text as the text of one SubRip cue: line breaks kept, blank lines (which
    // would end the cue) left out, and each "-->" (which would start a cue) broken by a word
    // joiner.
    static QString srtCueText(const QString &text);
    // "hh:mm:ss,mmm" of a caption time; a negative or non-finite time counts as 0.
    static QString srtTime(double seconds);
    // The time on the 1/30 s grid as "<n × 100>/3000s"; never negative.
    static QString tc(double seconds);
    // The adjust-transform and adjust-blend lines of an element placed at `rect` (frame pixels,
    // y downwards) in a width × height frame; empty for a centred, natural, upright, opaque one.
    static QString transformXML(const QRectF &rect, std::optional<QSizeF> natural, double rotation,
                                double opacity, int width, int height);
    // First-fit packing of time ranges into lanes numbered from `base`, one per range.
    static std::vector<std::int64_t>
    assignLanes(const std::vector<std::pair<double, double>> &ranges, std::int64_t base);
    // Text for an attribute or element: characters XML 1.0 forbids dropped, then & < > "
    // escaped.
    static QString escape(const QString &text);
    // "file:///…", percent-encoded.
    static QString fileURL(const QString &path);
    // The linear volume in decibels, "%.1fdB".
    static QString decibels(double volume);
    // A caption's bounds from the canvas's annotation probe: "x", "y", "w", "h" where numeric,
    // else the annotation's start point and a zero size.
    static QRectF captionBounds(const nlohmann::json &probe, const Annotation &caption);
    // The whole document.
    static QString document(const DocumentInput &input);
    // The README's text for a project.
    static QString readme(const QString &projectName);

    // --- Renderers: they borrow the live canvas and give it back on every way out

    // The canvas's background and card with neither the video nor any annotation, as a
    // width × height RGBA PNG. False when nothing was written (no error is raised).
    static bool renderBackgroundPNG(CanvasView &canvas, const Track &track,
                                    const std::filesystem::path &to, int width, int height);
    // One annotation alone on a transparent width × height frame at canvas time `at`, as PNG.
    // Throws Fail.
    static void renderStillPNG(CanvasView &canvas, const Annotation &annotation, double at,
                               int width, int height, const std::filesystem::path &out);
    // `image` scaled to fill width × height on a cleared premultiplied ARGB picture; none when
    // no picture can be made.
    static std::optional<QImage> alphaPixelBuffer(const QImage &image, int width, int height);
    // The annotations of `subset` over a transparent frame as a 30 fps ProRes 4444 movie with
    // alpha of `duration` seconds, from output time `startAt`. Frames in which nothing can
    // change reuse the previous picture. `progress` gets 0, 4/N, 8/N, ...; `cancelled` is asked
    // before every frame. Throws Fail or Cancelled (the partial file removed). Returns how many
    // frames were drawn afresh.
    static std::int64_t renderOverlay(const Track &track, CanvasView &canvas,
                                      const std::vector<Annotation> &subset, double startAt,
                                      double duration, int width, int height,
                                      const std::filesystem::path &out,
                                      const std::function<void(double)> &progress = {},
                                      const std::function<bool()> &cancelled = {});

    // The renderers' halves. Drawing (GUI thread): the background picture (none when nothing
    // was drawn); a decoration's still (throws Fail); the lent canvas over a transparent frame
    // at canvas time `at`, exactly width × height.
    static std::optional<QImage> backgroundImage(CanvasView &canvas, const Track &track, int width,
                                                 int height);
    static QImage stillImage(CanvasView &canvas, const Annotation &annotation, double at, int width,
                             int height);
    static std::optional<QImage> renderOver(CanvasView &canvas, const QImage &clear, double at,
                                            int width, int height);
    // Writing (any thread): a PNG, atomically (throws Fail); the background's PNG, false when
    // there is no picture or it was not written (logged, never thrown); a decoration movie
    // opened (any file at `out` removed first; throws Fail), one frame appended (a failure is
    // logged and the frame left out) and finished (throws Fail).
    static void writePNG(const QImage &image, const std::filesystem::path &out);
    static bool writeBackgroundPNG(const std::optional<QImage> &image,
                                   const std::filesystem::path &to);
    static std::unique_ptr<MovieWriter> openOverlayMovie(const std::filesystem::path &out,
                                                         int width, int height);
    static void writeOverlayFrame(MovieWriter &writer, const QImage &image, std::int64_t index);
    static void finishOverlayMovie(MovieWriter &writer);

    // Which annotations of `subset` show at canvas time t (their indexes), and whether any of
    // them may change within a frame of `frame` seconds around t.
    struct FrameCheck {
        std::vector<std::int64_t> signature;
        bool dynamic = false;
    };
    static FrameCheck frameIsDynamic(const std::vector<Annotation> &subset, double t, double frame);
    // The canvas time of output time 0: 0 under a hidden base, else the trim's start.
    static double baseTime(const Track &track);

    // --- Values the export derives (pure)

    // The canvas size rounded, at least 2, even.
    static int frameSide(double side);
    // The output length of the edited base video (the package's rule).
    static double outputDuration(const TrackTimeline &timeline);
    // The document's name for a package folder: its last component without the extension.
    static QString projectName(const std::filesystem::path &folder);
    // Whether a decoration changes over its span and becomes a movie.
    static bool isDynamic(const Annotation &a);
};

} // namespace pictavo
