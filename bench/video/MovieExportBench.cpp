// The first small edit a new user makes, exported beside ffmpeg doing the same, in interleaved
// rounds (medians of the per-round ratios, with their quartiles): a 20 s 1280 × 720 30 fps movie
// (testsrc2 with a tone, tagged BT.709), seconds 8 … 12 cut out, a title over its top for the
// first 3 s, written as MP4 with the same x264 settings on both sides (preset veryfast, crf 23,
// a key frame every 60 frames, no B-frames) and AAC sound.
// - Ours is the export the editor runs (VideoCanvasExport::render into MPEG-4 with the mix),
//   in a process of its own: this program started again in its child mode (--export-once), so
//   that both sides are whole programs timed from outside, start-up included.
// - ffmpeg: trim and concat of the picture and the sound, the title's pixels (drawn by the same
//   canvas) overlaid, +faststart.
// Reported beside the times, for each output against the same cut of the source by ffmpeg's
// psnr filter: the luma PSNR of the untouched frames (from 3 s on, `psnr_y`) and of the rows
// below the title while it shows (`titled_psnr_y`), and the output's colour tags.
// Two shapes of the same edit on our side, each its own benchmark (the peer's command is the
// same for both):
// - `bare`: the movie as a bare base with the range removed from it;
// - `clips`: as the editor's window holds a movie opened from a file and cut with a ripple: the
//   base hidden and two clips of the movie filling the canvas one after the other (source 0 … 8 s
//   at 0 … 8 s, source 12 … 20 s at 8 … 16 s), their sound as two audio clips of the movie.
// Needs ffmpeg:  QT_QPA_PLATFORM=offscreen ./bench_movie_export
#include "shared/CachedMovie.h"
#include "shared/InterleavedRounds.h"

#include "canvas/CanvasView.h"
#include "foundation/Settings.h"
#include "foundation/SettingsKeys.h"
#include "video/export/VideoCanvasExport.h"
#include "video/fcpxml/VideoObjectInfos.h"
#include "video/playback/VideoTrack.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <tuple>
#include <unistd.h>

using namespace pictavo;
using pictavo::bench::InterleavedRounds;
namespace fs = std::filesystem;

namespace {

constexpr int kRounds = 5;
constexpr double kSeconds = 20, kCutFrom = 8, kCutTo = 12;
constexpr int kWidth = 1280, kHeight = 720;
// The title shows for the first 3 s, within the top 200 rows.
constexpr int kTitleRows = 200;
constexpr double kTitleSeconds = 3;

std::vector<Annotation> title() {
    Annotation text(Tool::text, QPointF(40, 40), QPointF(900, 150), Color::rgba(1, 1, 1, 1));
    text.text = "My first edit";
    text.animTIn = 0;
    text.animTOut = kTitleSeconds;
    return {text};
}

// The canvas the editor shows over a bare 720p base: no framing, the title.
std::unique_ptr<CanvasView> titledCanvas() {
    QImage base(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    base.fill(Qt::black);
    auto canvas = std::make_unique<CanvasView>(CapturedImage{base, QSizeF(base.size()), false});
    CanvasFraming &f = canvas->document().framing;
    f.bgPadding = 0;
    f.bgCorner = 0;
    f.bgShadowSpecs.clear();
    canvas->document().setAnnotations(title()); // before video mode, which would time them
    canvas->document().videoTime = 0;
    return canvas;
}

enum class Shape { bare, clips };

const char *shapeName(Shape shape) {
    return shape == Shape::bare ? "bare" : "clips";
}

// The window's shape of the edit: the base hidden, the movie's two kept parts as clips filling
// the canvas under the title, and their sound as audio clips.
void makeClips(VideoTrack &track, CanvasView &canvas, VideoBakeRequest &request,
               const std::string &source) {
    track.timeline.baseHidden = true;
    track.timeline.trimIn = 0;
    track.timeline.trimOut = 0;
    track.timeline.tailExtension = kSeconds - (kCutTo - kCutFrom);
    QByteArray still;
    {
        QBuffer buffer(&still);
        buffer.open(QIODevice::WriteOnly);
        if (const std::optional<QImage> first = track.frameAccurate(0))
            first->save(&buffer, "PNG");
    }
    const QString path = QString::fromStdString(source);
    std::vector<Annotation> list;
    for (const auto &[srcIn, srcOut, tIn] :
         {std::tuple{0.0, kCutFrom, 0.0}, std::tuple{kCutTo, kSeconds, kCutFrom}}) {
        Annotation clip(Tool::object, QPointF(0, 0), QPointF(kWidth, kHeight),
                        Color::rgba(1, 1, 1, 1));
        clip.imagePNG = still;
        clip.videoObjectPath = path;
        clip.videoSrcIn = srcIn;
        clip.videoSrcOut = srcOut;
        clip.animTIn = tIn;
        clip.animTOut = tIn + (srcOut - srcIn);
        list.push_back(clip);
        AudioClip sound;
        sound.path = path;
        sound.start = tIn;
        sound.srcIn = srcIn;
        sound.duration = srcOut - srcIn;
        request.audioClips.push_back(sound);
    }
    for (const Annotation &a : title())
        list.push_back(a);
    canvas.document().setAnnotations(list);
    request.objects = videoObjectInfos(canvas.document().annotations());
}

// The child mode: one export of `source` with the cut and the title into `out`, in the given
// shape; the exit status says whether it was written.
int exportOnce(Shape shape, const std::string &source, const std::string &out) {
    QTemporaryDir saveFolder;
    Settings::shared().setString(SettingsKeys::exportDirectory, saveFolder.path().toStdString());
    VideoTrack track(source);
    QElapsedTimer clock;
    clock.start();
    while (!track.isReady() && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!track.isReady()) {
        std::fprintf(stderr, "the source did not open\n");
        return 2;
    }
    auto canvas = titledCanvas();
    VideoBakeRequest request;
    request.container = MovieContainer::mpeg4;
    if (shape == Shape::bare)
        track.timeline.removeRange(kCutFrom, kCutTo);
    else
        makeClips(track, *canvas, request, source);
    VideoCanvasBake::Outcome outcome;
    QEventLoop loop;
    VideoCanvasExport::render(track, *canvas, request, [&](const VideoCanvasBake::Outcome &o) {
        outcome = o;
        loop.quit();
    });
    loop.exec();
    if (!outcome.url) {
        std::fprintf(stderr, "%s\n", outcome.fail ? outcome.fail->what() : "cancelled");
        return 3;
    }
    std::error_code ec;
    fs::rename(*outcome.url, out, ec);
    return ec ? 4 : 0;
}

struct Media {
    QTemporaryDir dir;
    fs::path source, titlePng;
    std::string error;

    Media() {
        source = bench::cachedFfmpegOutput(fs::temp_directory_path() / "pictavo-bench-movie-export",
                                           "source-720p-20s.mp4",
                                           {"-f",
                                            "lavfi",
                                            "-i",
                                            "testsrc2=s=1280x720:r=30:d=20",
                                            "-f",
                                            "lavfi",
                                            "-i",
                                            "sine=f=440:d=20",
                                            "-c:v",
                                            "libx264",
                                            "-preset",
                                            "veryfast",
                                            "-crf",
                                            "18",
                                            "-pix_fmt",
                                            "yuv420p",
                                            "-colorspace",
                                            "bt709",
                                            "-color_primaries",
                                            "bt709",
                                            "-color_trc",
                                            "bt709",
                                            "-c:a",
                                            "aac",
                                            "-shortest"});
        if (source.empty()) {
            error = "the source could not be made";
            return;
        }
        // ffmpeg's title: the canvas's own drawing of it over nothing.
        titlePng = dir.filePath("title.png").toStdString();
        auto canvas = titledCanvas();
        canvas->viewState().overlayExportMode = true;
        const std::optional<QImage> drawn = canvas->renderFlattenedImage(1);
        if (!drawn || !drawn->save(QString::fromStdString(titlePng.string())))
            error = "the title could not be drawn";
    }

    std::string path(const char *name) const { return dir.filePath(name).toStdString(); }
};

Media &media() {
    static Media m;
    return m;
}

std::string selfPath() {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, std::size_t(n)) : std::string();
}

std::vector<std::string> ffmpegExport(const std::string &out) {
    const Media &m = media();
    const std::string graph =
        "[0:v]trim=0:8,setpts=PTS-STARTPTS[v0];[0:v]trim=12:20,setpts=PTS-STARTPTS[v1];"
        "[v0][v1]concat=n=2:v=1:a=0[vc];[vc][1:v]overlay=0:0:shortest=1:enable='lt(t,3)'[v];"
        "[0:a]atrim=0:8,asetpts=PTS-STARTPTS[a0];[0:a]atrim=12:20,asetpts=PTS-STARTPTS[a1];"
        "[a0][a1]concat=n=2:v=0:a=1[a]";
    return {"ffmpeg",
            "-v",
            "error",
            "-y",
            "-i",
            m.source.string(),
            "-loop",
            "1",
            "-i",
            m.titlePng.string(),
            "-filter_complex",
            graph,
            "-map",
            "[v]",
            "-map",
            "[a]",
            "-c:v",
            "libx264",
            "-preset",
            "veryfast",
            "-crf",
            "23",
            "-g",
            "60",
            "-bf",
            "0",
            "-pix_fmt",
            "yuv420p",
            "-colorspace",
            "bt709",
            "-color_primaries",
            "bt709",
            "-color_trc",
            "bt709",
            "-c:a",
            "aac",
            "-b:a",
            "192k",
            "-ar",
            "48000",
            "-ac",
            "2",
            "-movflags",
            "+faststart",
            out};
}

// The luma PSNR of `movie` against the source with the same cut, over output seconds from … to
// and the rows from `top` down.
double lumaPSNR(const std::string &movie, double from, double to, int top) {
    const QString part = QString("trim=%1:%2,crop=%3:%4:0:%5")
                             .arg(from)
                             .arg(to)
                             .arg(kWidth)
                             .arg(kHeight - top)
                             .arg(top);
    const QString graph =
        QString("[1:v]trim=0:8,setpts=PTS-STARTPTS[r0];[1:v]trim=12:20,setpts=PTS-STARTPTS[r1];"
                "[r0][r1]concat=n=2:v=1:a=0,%1[r];[0:v]%1[o];[o][r]psnr")
            .arg(part);
    QProcess p;
    p.start("ffmpeg", {"-v", "info", "-i", QString::fromStdString(movie), "-i",
                       QString::fromStdString(media().source.string()), "-filter_complex", graph,
                       "-f", "null", "-"});
    p.waitForFinished(-1);
    const QString log = QString::fromUtf8(p.readAllStandardError());
    const QRegularExpressionMatch m = QRegularExpression("PSNR y:([0-9.]+)").match(log);
    return m.hasMatch() ? m.captured(1).toDouble() : 0;
}

std::string colourTags(const std::string &movie) {
    QProcess p;
    p.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                        "stream=color_range,color_space,color_transfer,color_primaries", "-of",
                        "csv=p=0", QString::fromStdString(movie)});
    p.waitForFinished(-1);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed().toStdString();
}

void BM_MovieExportBesideFfmpeg(benchmark::State &state) {
    Media &m = media();
    if (!m.error.empty()) {
        state.SkipWithError(m.error.c_str());
        return;
    }
    const Shape shape = state.range(0) == 0 ? Shape::bare : Shape::clips;
    const std::string ours = m.path("ours.mp4"), theirs = m.path("ffmpeg.mp4");
    const std::string self = selfPath();
    InterleavedRounds rounds;
    rounds.add("ours", [&](std::string &error) {
        return InterleavedRounds::runProgram(
            {self, "--export-once", shapeName(shape), m.source.string(), ours}, error);
    });
    rounds.add("ffmpeg", [&](std::string &error) {
        return InterleavedRounds::runProgram(ffmpegExport(theirs), error);
    });
    rounds.run(state);
    const double length = kSeconds - (kCutTo - kCutFrom);
    const double oursPSNR = lumaPSNR(ours, kTitleSeconds, length, 0),
                 theirPSNR = lumaPSNR(theirs, kTitleSeconds, length, 0);
    const double oursTitled = lumaPSNR(ours, 0, kTitleSeconds, kTitleRows),
                 theirTitled = lumaPSNR(theirs, 0, kTitleSeconds, kTitleRows);
    state.counters["psnr_y"] = oursPSNR;
    state.counters["ffmpeg_psnr_y"] = theirPSNR;
    state.counters["titled_psnr_y"] = oursTitled;
    state.counters["ffmpeg_titled_psnr_y"] = theirTitled;
    state.SetLabel("tags " + colourTags(ours) + " / ffmpeg " + colourTags(theirs));
    std::printf("export of the edit (%s), luma PSNR against the source: untouched frames ours "
                "%.2f dB, ffmpeg %.2f dB; below the title ours %.2f dB, ffmpeg %.2f dB\n",
                shapeName(shape), oursPSNR, theirPSNR, oursTitled, theirTitled);
}
BENCHMARK(BM_MovieExportBesideFfmpeg)
    ->ArgName("clips")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(kRounds)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool child = argc == 5 && std::string(argv[1]) == "--export-once";
    // The run's settings and folders are its own (the export writes the save folder's setting);
    // the child inherits the parent's.
    static QTemporaryDir home;
    if (!child)
        for (const char *name :
             {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
            qputenv(name, (home.path() + "/" + name).toUtf8());
    QApplication app(argc, argv);
    if (child)
        return exportOnce(std::string(argv[2]) == "bare" ? Shape::bare : Shape::clips, argv[3],
                          argv[4]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
