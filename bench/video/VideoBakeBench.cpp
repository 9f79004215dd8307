// The bakes of an edited video beside the command-line programs that render the same timeline,
// in interleaved rounds (medians of the per-round ratios, with their quartiles): 10 s of a
// 1080p30 movie with one cut crossed by a 1 s dissolve, a 720p movie object at 640 × 360 and
// three annotations.
// - The movie bake beside melt (MLT) on the same timeline as MLT XML (the cut, a luma dissolve,
//   the annotations as a PNG track, the object composited; avformat consumer) and beside
//   ffmpeg -filter_complex (trim, xfade, overlay), both with libx264 at the bake's preset and
//   crf (veryfast, 23);
// - the GIF bake at 12 fps and 480 px beside ffmpeg's palettegen / paletteuse over the same
//   graph; the file sizes are reported beside the times.
#include "shared/InterleavedRounds.h"

#include "canvas/CanvasView.h"
#include "foundation/Settings.h"
#include "foundation/SettingsKeys.h"
#include "video/export/VideoCanvasExport.h"
#include "video/playback/VideoTrack.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <filesystem>

using namespace pictavo;
using pictavo::bench::InterleavedRounds;
namespace fs = std::filesystem;

namespace {

// Passed to both benchmarks as their fixed iteration count, since a full bake is too slow to let
// the library choose one.
constexpr int kRounds = 3;
// The canvas, the MLT file and the ffmpeg graph all read the object's place from here, so changing
// it moves the object in all three alike.
const QRect kObject(100, 100, 640, 360); // where the movie object lies on the 1080p canvas

// The timeline's media and the peers' descriptions of it.
struct Timeline {
    // The folder and everything in it are removed when this object is destroyed; the paths below
    // all point into it.
    QTemporaryDir dir;
    QString source, object, overlay, mlt, saveFolder;
    // Empty while the timeline is usable. Both benchmarks test it first and skip with this text
    // otherwise.
    std::string error;

    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    // Builds the inputs in the order they depend on each other: the two movies, then the
    // annotation picture, then the MLT file that names all three. A failed step returns early, so
    // the later inputs are not made.
    Timeline() {
        source = path("source.mp4");
        object = path("object.mp4");
        overlay = path("annotations.png");
        mlt = path("timeline.mlt");
        saveFolder = path("Shots");
        QDir().mkpath(saveFolder);
        // 11 s of source: second 4 … 5 is cut out, which leaves 10 s.
        if (!InterleavedRounds::runProgram({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                            "testsrc2=s=1920x1080:r=30:d=11", "-c:v", "libx264",
                                            "-preset", "veryfast", "-pix_fmt", "yuv420p",
                                            source.toStdString()},
                                           error) ||
            !InterleavedRounds::runProgram({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                            "testsrc=s=1280x720:r=30:d=10", "-c:v", "libx264",
                                            "-preset", "veryfast", "-pix_fmt", "yuv420p",
                                            object.toStdString()},
                                           error))
            return;
        // The peers' annotations: the canvas's three drawn alone over nothing.
        QImage png(1920, 1080, QImage::Format_ARGB32_Premultiplied);
        png.fill(Qt::transparent);
        {
            // The canvas is made without the movie object: the peers composite the real movie
            // themselves, and the picture must hold the marks only.
            auto canvas = makeCanvas(QImage(1920, 1080, QImage::Format_ARGB32_Premultiplied));
            // Set before drawing, so that the black base makeCanvas fills in stays out of the
            // picture; otherwise it would hide the video beneath it in the peers' output.
            canvas->viewState().overlayExportMode = true;
            if (auto drawn = canvas->renderFlattenedImage(1))
                png = *drawn;
        }
        // The .png suffix selects the format, which keeps the alpha channel the peers' overlay
        // needs.
        if (!png.save(overlay)) {
            error = "the annotations could not be drawn";
            return;
        }
        writeMlt();
    }

    // The one list behind both the peers' picture and the canvas that is baked, so both sides draw
    // the same marks. Coordinates are pixels of the 1920 × 1080 frame.
    static std::vector<Annotation> annotations() {
        Annotation arrow(Tool::arrow, QPointF(1200, 200), QPointF(1700, 700),
                         Color::rgba(1, 0.2, 0.2, 1));
        arrow.lineWidth = 12;
        Annotation box(Tool::rect, QPointF(900, 750), QPointF(1500, 1000),
                       Color::rgba(1, 0.8, 0, 1));
        box.lineWidth = 8;
        Annotation text(Tool::text, QPointF(200, 800), QPointF(800, 950), Color::rgba(1, 1, 1, 1));
        text.text = "Bake";
        return {arrow, box, text};
    }

    // The editor's canvas over a 1080p base: no framing, the three annotations, video mode.
    static std::unique_ptr<CanvasView> makeCanvas(QImage base, const QString &object = {}) {
        // A QImage built from a size alone has undefined pixels, so the base is filled here for
        // every caller.
        base.fill(Qt::black);
        auto canvas = std::make_unique<CanvasView>(CapturedImage{base, QSizeF(base.size()), false});
        CanvasFraming &f = canvas->document().framing;
        // With padding, corners and shadows gone, the canvas is exactly the 1920 × 1080 base and
        // the object's coordinates match those given to the peers.
        f.bgPadding = 0;
        f.bgCorner = 0;
        f.bgShadowSpecs.clear();
        std::vector<Annotation> list = annotations();
        if (!object.isEmpty()) {
            // The far corner is built from width and height, giving (740, 460).
            // QRect::bottomRight() would give (739, 459), one pixel short each way.
            Annotation movie(Tool::object, kObject.topLeft(),
                             kObject.topLeft() + QPointF(kObject.width(), kObject.height()),
                             Color::rgba(0, 0, 0, 1));
            movie.videoObjectPath = object;
            // Being first also gives the movie index 0, which bakeOnce names in its request; the
            // two must change together.
            list.insert(list.begin(), movie); // under the marks, as the peers draw it
        }
        canvas->document().setAnnotations(list); // before video mode, which would time them
        canvas->document().videoTime = 0;
        return canvas;
    }

    // Output 0 … 4.5 s is source 0 … 4.5, output 3.5 … 10 source 4.5 … 11; the dissolve runs
    // over output 3.5 … 4.5 (frames 105 … 134).
    void writeMlt() {
        // MLT's in and out frames are both inclusive. Clip a plays 0 … 134 (135 frames, 4.5 s);
        // clip b starts after 105 blank frames and plays 135 … 329 (195 frames), so the end falls
        // at 105 + 195 = 300 frames, or 10 s. The luma transition writes its mix into track 1, so
        // track 1 is laid over black up to frame 134 and track 2 from 135 on.
        const QString xml = QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<mlt>
  <profile width="1920" height="1080" frame_rate_num="30" frame_rate_den="1"
           sample_aspect_num="1" sample_aspect_den="1" display_aspect_num="16"
           display_aspect_den="9" progressive="1" colorspace="709"/>
  <producer id="black"><property name="resource">black</property>
    <property name="mlt_service">color</property><property name="length">300</property></producer>
  <producer id="a"><property name="resource">%1</property></producer>
  <producer id="b"><property name="resource">%1</property></producer>
  <producer id="object"><property name="resource">%2</property></producer>
  <producer id="marks"><property name="resource">%3</property>
    <property name="length">300</property></producer>
  <playlist id="t0"><entry producer="black" in="0" out="299"/></playlist>
  <playlist id="t1"><entry producer="a" in="0" out="134"/></playlist>
  <playlist id="t2"><blank length="105"/><entry producer="b" in="135" out="329"/></playlist>
  <playlist id="t3"><entry producer="object" in="0" out="299"/></playlist>
  <playlist id="t4"><entry producer="marks" in="0" out="299"/></playlist>
  <tractor id="main" in="0" out="299">
    <multitrack>
      <track producer="t0"/><track producer="t1"/><track producer="t2"/>
      <track producer="t3"/><track producer="t4"/>
    </multitrack>
    <transition in="105" out="134"><property name="mlt_service">luma</property>
      <property name="a_track">1</property><property name="b_track">2</property></transition>
    <transition in="0" out="134"><property name="mlt_service">composite</property>
      <property name="a_track">0</property><property name="b_track">1</property>
      <property name="geometry">0/0:1920x1080:100</property></transition>
    <transition in="135" out="299"><property name="mlt_service">composite</property>
      <property name="a_track">0</property><property name="b_track">2</property>
      <property name="geometry">0/0:1920x1080:100</property></transition>
    <transition in="0" out="299"><property name="mlt_service">composite</property>
      <property name="a_track">0</property><property name="b_track">3</property>
      <property name="geometry">%4/%5:%6x%7:100</property>
      <property name="distort">1</property></transition>
    <transition in="0" out="299"><property name="mlt_service">composite</property>
      <property name="a_track">0</property><property name="b_track">4</property>
      <property name="geometry">0/0:1920x1080:100</property></transition>
  </tractor>
</mlt>
)")
                                .arg(source, object, overlay)
                                .arg(kObject.x())
                                .arg(kObject.y())
                                .arg(kObject.width())
                                .arg(kObject.height());
        QFile f(mlt);
        // The file is closed, and so flushed, when f leaves scope, which is before melt reads it.
        if (!f.open(QIODevice::WriteOnly) || f.write(xml.toUtf8()) < 0)
            error = "the MLT file could not be written";
    }

    // ffmpeg's graph of the same timeline, ending in [v].
    QString graph() const {
        // The pieces last 4.5 s and 6.5 s and overlap by 1 s, giving 10 s; the offset 3.5 is the
        // first piece's length less the dissolve. setpts restarts each piece at zero, which
        // xfade's offset counts on. The picture input loops without end, so shortest=1 is what
        // ends the output with the video.
        return QStringLiteral("[0:v]trim=0:4.5,setpts=PTS-STARTPTS[a];"
                              "[0:v]trim=4.5:11,setpts=PTS-STARTPTS[b];"
                              "[a][b]xfade=transition=fade:duration=1:offset=3.5[ab];"
                              "[1:v]scale=%1:%2[o];[ab][o]overlay=%3:%4[abo];"
                              "[abo][2:v]overlay=0:0:shortest=1[v]")
            .arg(kObject.width())
            .arg(kObject.height())
            .arg(kObject.x())
            .arg(kObject.y());
    }
    // The order fixes the stream numbers in graph(): 0 is the source, 1 the object, 2 the
    // annotations. -loop 1 applies only to the input after it, and -y lets every round overwrite
    // the last output. Callers append the filter, the options and the output path.
    std::vector<std::string> ffmpegInputs() const {
        return {"ffmpeg", "-v",
                "error",  "-y",
                "-i",     source.toStdString(),
                "-i",     object.toStdString(),
                "-loop",  "1",
                "-i",     overlay.toStdString()};
    }
};

// Built on the first call and shared by both benchmarks, so the media is encoded once. That first
// call must come after the QApplication exists, since the constructor draws with a canvas. A
// failed build is not tried again.
Timeline &timeline() {
    static Timeline t;
    return t;
}

// One bake of the timeline through the editor's canvas; the file it wrote, or empty.
fs::path bakeOnce(VideoCanvasBake::Kind kind, std::string &error) {
    Timeline &tl = timeline();
    // The setting is shared by the whole process; it sends the bakes into the temporary folder,
    // where they go away with it.
    Settings::shared().setString(SettingsKeys::exportDirectory, tl.saveFolder.toStdString());
    VideoTrack track(tl.source.toStdString());
    QElapsedTimer clock;
    clock.start();
    // The wait has to run the event loop itself, because nothing else handles this thread's events
    // meanwhile. It polls in slices of at most 5 ms and gives up waiting after 20 s.
    while (!track.isReady() && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // The same second the peers leave out: 11 s of source become 10 s, with the join at 4 s of
    // output before the dissolve is laid over it.
    track.timeline.removeRange(4, 5);
    auto canvas =
        Timeline::makeCanvas(QImage(1920, 1080, QImage::Format_ARGB32_Premultiplied), tl.object);
    VideoBakeRequest request;
    VideoObjectInfo object;
    // The movie's position in the canvas's annotation list, where makeCanvas puts it first.
    object.index = 0;
    object.path = tl.object.toStdString();
    // The whole 10 s object movie is used, as long as the edited timeline, so it is visible from
    // start to end as in the peers.
    object.srcIn = 0;
    object.srcOut = 10;
    request.objects = {object};
    VideoTransition dissolve;
    // The timeline has a single cut, so its one join is number 0.
    dissolve.boundary = 0;
    dissolve.type = VideoTransitionType::dissolve;
    dissolve.duration = 1;
    request.transitions = {dissolve};
    // The same rate and width as the fps and scale filters in ffmpeg's GIF graph. A movie bake
    // keeps the request's defaults.
    if (kind == VideoCanvasBake::Kind::gif) {
        request.fps = 12;
        request.maxWidth = 480;
    }
    VideoCanvasBake::Outcome outcome;
    QEventLoop loop;
    // Captures locals by reference, which is sound because this function stays in loop.exec()
    // until the callback has run. The track, canvas and request stay alive for the same reason.
    const auto done = [&](const VideoCanvasBake::Outcome &o) {
        outcome = o;
        loop.quit();
    };
    // Both calls must return before reporting their outcome: a quit() that comes before exec() has
    // no effect, and the loop would then wait on.
    if (kind == VideoCanvasBake::Kind::movie)
        VideoCanvasExport::render(track, *canvas, request, done);
    else
        VideoCanvasExport::renderGIF(track, *canvas, request, done);
    loop.exec();
    // Three endings: a file, a failure with its text, or neither, which counts as cancelled. The
    // last two return an empty path, which the callers turn into a failed round.
    if (!outcome.url) {
        error = outcome.fail ? outcome.fail->what() : "cancelled";
        return {};
    }
    return *outcome.url;
}

// QFile reports 0 for a file that does not exist, so a missing output shows up as a zero counter.
double fileSize(const QString &file) {
    return double(QFile(file).size());
}

void BM_MovieBake(benchmark::State &state) {
    Timeline &tl = timeline();
    if (!tl.error.empty()) {
        state.SkipWithError(tl.error.c_str());
        return;
    }
    // Kept outside the lambda so that each round can delete the file of the round before, while
    // the last one stays for the size counters.
    fs::path ours;
    const QString melted = tl.path("melt.mov"), filtered = tl.path("ffmpeg.mov");
    InterleavedRounds rounds;
    rounds.add("ours", [&](std::string &error) {
        std::error_code ec;
        // The overload with an error code does not throw, which matters in the first round, when
        // the path is still empty.
        fs::remove(ours, ec);
        ours = bakeOnce(VideoCanvasBake::Kind::movie, error);
        return !ours.empty();
    });
    rounds.add("melt", [&](std::string &error) {
        // an=1 turns audio off, and the negative real_time makes melt render every frame instead
        // of dropping some to keep pace. The codec, preset, crf and pixel format match those given
        // to ffmpeg below.
        return InterleavedRounds::runProgram({"melt", "-quiet", tl.mlt.toStdString(), "-consumer",
                                              ("avformat:" + melted).toStdString(),
                                              "vcodec=libx264", "preset=veryfast", "crf=23",
                                              "pix_fmt=yuv420p", "an=1", "real_time=-1"},
                                             error);
    });
    rounds.add("ffmpeg", [&](std::string &error) {
        std::vector<std::string> argv = tl.ffmpegInputs();
        // These follow the inputs because ffmpeg applies options to the next file named, here the
        // output, which must come last. Mapping [v] alone takes the graph's picture and nothing
        // else from the inputs.
        for (const std::string &a :
             {std::string("-filter_complex"), tl.graph().toStdString(), std::string("-map"),
              std::string("[v]"), std::string("-c:v"), std::string("libx264"),
              std::string("-preset"), std::string("veryfast"), std::string("-crf"),
              std::string("23"), std::string("-pix_fmt"), std::string("yuv420p"),
              filtered.toStdString()})
            argv.push_back(a);
        return InterleavedRounds::runProgram(argv, error);
    });
    rounds.run(state);
    // Read once the rounds are over, so the sizes are those of the last round's files.
    state.counters["bytes"] = fileSize(QString::fromStdString(ours.string()));
    state.counters["melt_bytes"] = fileSize(melted);
    state.counters["ffmpeg_bytes"] = fileSize(filtered);
}
// With manual time the library reports the durations handed to it, not the whole iteration, which
// also contains the peers' runs.
BENCHMARK(BM_MovieBake)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_GIFBake(benchmark::State &state) {
    Timeline &tl = timeline();
    if (!tl.error.empty()) {
        state.SkipWithError(tl.error.c_str());
        return;
    }
    fs::path ours;
    const QString theirs = tl.path("ffmpeg.gif");
    InterleavedRounds rounds;
    rounds.add("ours", [&](std::string &error) {
        std::error_code ec;
        fs::remove(ours, ec);
        ours = bakeOnce(VideoCanvasBake::Kind::gif, error);
        return !ours.empty();
    });
    rounds.add("ffmpeg", [&](std::string &error) {
        std::vector<std::string> argv = tl.ffmpegInputs();
        argv.push_back("-filter_complex");
        // Continues from the [v] that graph() ends in. Width 480 with height -1 keeps the aspect,
        // giving 480 × 270, and 10 s at 12 fps make 120 frames. The stream is split because
        // palettegen reads all the frames to produce one palette, while paletteuse needs the same
        // frames again to apply it.
        argv.push_back((tl.graph() + ";[v]fps=12,scale=480:-1:flags=lanczos,split[s0][s1];"
                                     "[s0]palettegen[p];[s1][p]paletteuse[g]")
                           .toStdString());
        // After the inputs, -loop is an option of the GIF output, where 0 means repeat forever; it
        // is not the -loop 1 that holds the annotation picture.
        for (const char *a : {"-map", "[g]", "-loop", "0"})
            argv.push_back(a);
        argv.push_back(theirs.toStdString());
        return InterleavedRounds::runProgram(argv, error);
    });
    rounds.run(state);
    state.counters["bytes"] = fileSize(QString::fromStdString(ours.string()));
    state.counters["ffmpeg_bytes"] = fileSize(theirs);
    // Below 1 means the bake's file is the smaller: 4 MB against 5 MB gives 0.8. The floor of one
    // byte avoids a division by zero when ffmpeg's file is missing or empty.
    state.counters["bytes_ratio"] =
        fileSize(QString::fromStdString(ours.string())) / std::max(fileSize(theirs), 1.0);
}
BENCHMARK(BM_GIFBake)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
