// The edited video's movie and GIF exports keep the source's colours and write the file they
// are asked for: generated 720p and 480p clips of known patches (tagged, untagged, full range)
// exported and read back by ffprobe and ffmpeg (by the tags it finds), colour patches within a
// small tolerance, the PSNR of the untouched frames against the source by ffmpeg's psnr filter,
// the container's brand and the index's place; the GIF of untagged SD and HD clips.
#include "video/export/VideoCanvasExport.h"

#include "../../platform/MoviePatches.h"
#include "../playback/TrackFixtures.h"
#include "../sources/MediaFixtures.h"
#include "TestEnvironment.h"
#include "canvas/CanvasView.h"
#include "foundation/Settings.h"
#include "foundation/SettingsKeys.h"
#include "video/GIFExporter.h"
#include "video/fcpxml/VideoObjectInfos.h"
#include "video/playback/VideoTrack.h"

#include <QBuffer>
#include <QEventLoop>
#include <QFile>
#include <QImageReader>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <array>
#include <gtest/gtest.h>

using namespace pictavo;
using pictavo::test::expectMoviePatches;
using pictavo::test::MovieBoxes;
using pictavo::test::movieBoxes;
using pictavo::test::readyTrack;
using pictavo::test::runTool;
namespace fs = std::filesystem;

// Named rather than anonymous: the unity build puts other tests' helpers beside these.
namespace videobakecolortest {

// How a source clip is coded: its matrix and range, and whether it says so.
struct Coding {
    const char *matrix; // scale's out_color_matrix
    const char *range;  // "tv" or "pc"
    bool tagged;
};

QString codingFilter(const Coding &c) {
    QString f = QString("scale=out_color_matrix=%1:out_range=%2,format=%3")
                    .arg(c.matrix, c.range,
                         QString(c.range) == "pc" ? QString("yuvj420p") : QString("yuv420p"));
    if (c.tagged)
        return f + QString(",setparams=colorspace=%1:range=%2:color_primaries=%1:color_trc=%1")
                       .arg(QString(c.matrix) == "bt601" ? "smpte170m" : "bt709", c.range);
    return f + ",setparams=colorspace=unknown:range=unknown:color_primaries=unknown:"
               "color_trc=unknown";
}

// A clip of `seconds` at 30 fps of the patches (or of testsrc2 with `texture`), coded so.
fs::path makeClip(const QTemporaryDir &dir, const QString &name, QSize size, const Coding &coding,
                  bool texture, double seconds) {
    const QString out = dir.filePath(name);
    QStringList args{"-v", "error", "-y"};
    if (texture) {
        args << "-f"
             << "lavfi"
             << "-i"
             << QString("testsrc2=s=%1x%2:r=30:d=%3")
                    .arg(size.width())
                    .arg(size.height())
                    .arg(seconds);
    } else {
        const QImage frame = pictavo::test::moviePatchFrame(size);
        const QString png = dir.filePath(name + ".png");
        frame.save(png);
        args << "-loop"
             << "1"
             << "-framerate"
             << "30"
             << "-i" << png << "-t" << QString::number(seconds);
    }
    args << "-vf" << codingFilter(coding) << "-c:v"
         << "libx264"
         << "-qp"
         << "0"
         << "-g"
         << "30" << out;
    const QString r = runTool("ffmpeg", args);
    EXPECT_FALSE(r.startsWith("FAILED")) << r.toStdString();
    return out.toStdString();
}

std::unique_ptr<CanvasView> bareCanvas(VideoTrack &track) {
    const std::optional<QImage> first = track.frameAccurate(track.timeline.trimIn);
    QImage image = first ? *first : QImage(16, 9, QImage::Format_ARGB32_Premultiplied);
    auto canvas = std::make_unique<CanvasView>(CapturedImage{image, QSizeF(image.size()), false});
    CanvasFraming &f = canvas->document().framing;
    f.bgPadding = 0;
    f.bgCorner = 0;
    f.bgShadowSpecs.clear();
    canvas->document().videoTime = 0;
    return canvas;
}

VideoCanvasBake::Outcome bakeOf(VideoCanvasBake::Kind kind, VideoTrack &track, CanvasView &canvas,
                                VideoBakeRequest request) {
    VideoCanvasBake::Outcome outcome;
    QEventLoop loop;
    const auto done = [&](const VideoCanvasBake::Outcome &o) {
        outcome = o;
        loop.quit();
    };
    if (kind == VideoCanvasBake::Kind::movie)
        VideoCanvasExport::render(track, canvas, std::move(request), done);
    else
        VideoCanvasExport::renderGIF(track, canvas, std::move(request), done);
    loop.exec();
    return outcome;
}

std::string probeOf(const fs::path &file, const QString &entries) {
    return runTool("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries", entries,
                               "-of", "default=nw=1", QString::fromStdString(file.string())})
        .trimmed()
        .toStdString();
}

// Frame n decoded by ffmpeg by the stream's own tags.
QImage frameOf(const QTemporaryDir &dir, const fs::path &movie, int n) {
    const QString out = dir.filePath("frame.png");
    QFile::remove(out);
    runTool("ffmpeg",
            {"-v", "error", "-y", "-i", QString::fromStdString(movie.string()), "-vf",
             QStringLiteral("select=eq(n\\,%1)").arg(n), "-vsync", "0", "-frames:v", "1", out});
    return QImage(out).convertToFormat(QImage::Format_RGB32);
}

// ffmpeg's luma PSNR of `movie` against `source`, frame by frame from the first (0: no answer).
double lumaPSNR(const fs::path &movie, const fs::path &source) {
    const QString log = runTool("ffmpeg",
                                {"-v", "info", "-i", QString::fromStdString(movie.string()), "-i",
                                 QString::fromStdString(source.string()), "-lavfi",
                                 "[0:v][1:v]psnr", "-f", "null", "-"},
                                true);
    const QRegularExpressionMatch m = QRegularExpression("PSNR y:([0-9.]+|inf)").match(log);
    if (!m.hasMatch())
        return 0;
    return m.captured(1) == "inf" ? 99 : m.captured(1).toDouble();
}

class VideoBakeColor : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QTemporaryDir workDir;
    QByteArray keptTmp;

    void SetUp() override {
        keptTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", workDir.path().toUtf8());
        const fs::path saveFolder = fs::path(dir.path().toStdString()) / "Shots";
        fs::create_directories(saveFolder);
        Settings::shared().setString(SettingsKeys::exportDirectory, saveFolder.string());
    }
    void TearDown() override {
        if (keptTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", keptTmp);
    }
};

} // namespace videobakecolortest

using namespace videobakecolortest;

TEST_F(VideoBakeColor, PatchesKeepTheirColoursAndTheMovieIsTaggedInItsContainer) {
    const struct Case {
        const char *name;
        QSize size;
        Coding coding;
        MovieContainer container;
        std::string tags;
        std::string brand;
    } cases[] = {
        {"720p tagged BT.709 to MP4",
         {1280, 720},
         {"bt709", "tv", true},
         MovieContainer::mpeg4,
         "color_range=tv\ncolor_space=bt709\ncolor_transfer=bt709\ncolor_primaries=bt709",
         "isom"},
        {"720p untagged to QuickTime",
         {1280, 720},
         {"bt709", "tv", false},
         MovieContainer::quickTime,
         "color_range=tv\ncolor_space=bt709\ncolor_transfer=bt709\ncolor_primaries=bt709",
         "qt  "},
        {"480p untagged to MP4",
         {854, 480},
         {"bt601", "tv", false},
         MovieContainer::mpeg4,
         "color_range=tv\ncolor_space=smpte170m\ncolor_transfer=smpte170m\n"
         "color_primaries=smpte170m",
         "isom"},
        {"720p full range (yuvj) to MP4",
         {1280, 720},
         {"bt709", "pc", true},
         MovieContainer::mpeg4,
         "color_range=tv\ncolor_space=bt709\ncolor_transfer=bt709\ncolor_primaries=bt709",
         "isom"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir media;
        const fs::path source = makeClip(media, "patches.mp4", c.size, c.coding, false, 0.5);
        auto track = readyTrack(source);
        ASSERT_TRUE(track->isReady());
        // The track's own frame: the decode the export starts from.
        const std::optional<QImage> first = track->frameAccurate(0);
        ASSERT_TRUE(first);
        expectMoviePatches(first->convertToFormat(QImage::Format_RGB32), 5, "decoded");
        auto canvas = bareCanvas(*track);
        VideoBakeRequest request;
        request.container = c.container;
        const VideoCanvasBake::Outcome o =
            bakeOf(VideoCanvasBake::Kind::movie, *track, *canvas, request);
        ASSERT_FALSE(o.fail) << o.fail->what();
        ASSERT_TRUE(o.url);
        EXPECT_EQ(o.url->extension().string(), std::string(".") + movieExtension(c.container));
        EXPECT_EQ(probeOf(*o.url, "stream=color_range,color_space,color_transfer,color_primaries"),
                  c.tags);
        const MovieBoxes boxes = movieBoxes(QString::fromStdString(o.url->string()));
        EXPECT_EQ(boxes.brand, c.brand);
        EXPECT_EQ(boxes.indexFirst(), c.container == MovieContainer::mpeg4)
            << boxes.order.join(' ').toStdString();
        expectMoviePatches(frameOf(media, *o.url, 5), 7, "exported");
    }
}

TEST_F(VideoBakeColor, UntouchedFramesMatchTheSourceByLumaPSNR) {
    const struct Case {
        const char *name;
        QSize size;
        Coding coding;
    } cases[] = {
        {"720p tagged BT.709", {1280, 720}, {"bt709", "tv", true}},
        {"720p untagged", {1280, 720}, {"bt709", "tv", false}},
        {"480p untagged", {854, 480}, {"bt601", "tv", false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir media;
        const fs::path source = makeClip(media, "texture.mp4", c.size, c.coding, true, 1);
        auto track = readyTrack(source);
        ASSERT_TRUE(track->isReady());
        auto canvas = bareCanvas(*track);
        VideoBakeRequest request;
        request.container = MovieContainer::mpeg4;
        const VideoCanvasBake::Outcome o =
            bakeOf(VideoCanvasBake::Kind::movie, *track, *canvas, request);
        ASSERT_TRUE(o.url) << (o.fail ? o.fail->what() : "cancelled");
        // The writer's x264 at its own settings: what is left is the encoder's loss, not a
        // shifted matrix or range (which took a 720p movie to about 24 dB).
        EXPECT_GE(lumaPSNR(*o.url, source), 40.0);
    }
}

TEST(GIFExportColor, UntaggedSDAndHDMoviesAreReadWithTheirSizesMatrix) {
    const struct Case {
        const char *name;
        QSize size;
        Coding coding;
    } cases[] = {
        {"SD, BT.601", {640, 360}, {"bt601", "tv", false}},
        {"HD, BT.709", {1280, 720}, {"bt709", "tv", false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir media;
        const fs::path source = makeClip(media, "patches.mp4", c.size, c.coding, false, 0.5);
        const fs::path gif = media.filePath("out.gif").toStdString();
        GIFExporter::convert(source, gif, 10, 2000);
        QImageReader reader(QString::fromStdString(gif.string()));
        const QImage frame = reader.read().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(frame.size(), c.size);
        // The palette's few levels of error, well below a wrong matrix's 20 and more.
        expectMoviePatches(frame, 9, "GIF");
    }
}

TEST_F(VideoBakeColor, AMarkShownForPartOfTheClipIsDrawnJustThenAndTheRestGoesThroughBare) {
    QTemporaryDir media;
    const QSize size(1280, 720);
    const fs::path source = makeClip(media, "patches.mp4", size, {"bt709", "tv", true}, false, 1);
    auto track = readyTrack(source);
    ASSERT_TRUE(track->isReady());
    auto canvas = bareCanvas(*track);
    // A white box over the red patch from 0.4 s to 0.6 s.
    Annotation box(Tool::rect, QPointF(100, 60), QPointF(540, 300), Color::rgba(1, 1, 1, 1));
    box.filled = true;
    box.animTIn = 0.4;
    box.animTOut = 0.6;
    canvas->document().setAnnotations({box});
    canvas->document().videoTime = 0;
    VideoBakeRequest request;
    request.container = MovieContainer::mpeg4;
    const VideoCanvasBake::Outcome o =
        bakeOf(VideoCanvasBake::Kind::movie, *track, *canvas, request);
    ASSERT_TRUE(o.url) << (o.fail ? o.fail->what() : "cancelled");
    EXPECT_EQ(runTool("ffprobe", {"-v", "error", "-select_streams", "v:0", "-count_frames",
                                  "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0",
                                  QString::fromStdString(o.url->string())})
                  .trimmed()
                  .toStdString(),
              "30");
    const struct {
        int frame;
        bool marked;
    } frames[] = {{0, false}, {5, false}, {13, true}, {16, true}, {22, false}, {29, false}};
    for (const auto &f : frames) {
        const QImage got = frameOf(media, *o.url, f.frame);
        ASSERT_FALSE(got.isNull()) << f.frame;
        const QColor centre = got.pixelColor(pictavo::test::moviePatchCentre(size, 0));
        if (f.marked) {
            EXPECT_GT(centre.green(), 200) << "frame " << f.frame << " shows the box";
        } else {
            expectMoviePatches(got, 7, "frame " + std::to_string(f.frame));
        }
    }
}

// A movie whose middle went with a ripple over a hidden base: two clips of it fill the canvas one
// after the other. Each frame the canvas shows as one such clip alone goes to the encoder as
// decoded, so the planes keep the source's as a bare base does: drawn through R'G'B', a source
// coded BT.601 and untagged at 720 lines (ffmpeg's default) lost the colours the BT.709 reading
// puts out of gamut (planes 37, 34 and 30 dB). A clip that is faded is drawn, and drawn right.
TEST_F(VideoBakeColor, ClipsFillingTheCanvasOverAHiddenBaseKeepTheSourcesPlanes) {
    QTemporaryDir media;
    const QSize size(1280, 720);
    const fs::path source = makeClip(media, "texture.mp4", size, {"bt601", "tv", false}, true, 2);
    auto track = readyTrack(source);
    ASSERT_TRUE(track->isReady());
    auto canvas = bareCanvas(*track);
    // Hidden as video mode hides it: no stretch of its own, the clips' time all tail.
    track->timeline.baseHidden = true;
    track->timeline.trimIn = 0;
    track->timeline.trimOut = 0;
    track->timeline.tailExtension = 1.5;
    // Source 0 … 0.5 s at 0 … 0.5, source 1 … 2 s at 0.5 … 1.5, with their first picture as a
    // clip made of the base carries it.
    QByteArray still;
    {
        QBuffer buffer(&still);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(track->frameAccurate(0)->save(&buffer, "PNG"));
    }
    const auto clip = [&](double srcIn, double srcOut, double tIn) {
        Annotation a(Tool::object, QPointF(0, 0), QPointF(size.width(), size.height()),
                     Color::rgba(1, 1, 1, 1));
        a.imagePNG = still;
        a.videoObjectPath = QString::fromStdString(source.string());
        a.videoSrcIn = srcIn;
        a.videoSrcOut = srcOut;
        a.animTIn = tIn;
        a.animTOut = tIn + (srcOut - srcIn);
        return a;
    };
    const std::vector<Annotation> clips{clip(0, 0.5, 0), clip(1, 2, 0.5)};
    canvas->document().setAnnotations(clips);
    canvas->document().videoTime = 0;
    VideoBakeRequest request;
    request.container = MovieContainer::mpeg4;
    request.objects = videoObjectInfos(canvas->document().annotations());
    ASSERT_EQ(request.objects.size(), 2u);
    const VideoCanvasBake::Outcome o =
        bakeOf(VideoCanvasBake::Kind::movie, *track, *canvas, request);
    ASSERT_TRUE(o.url) << (o.fail ? o.fail->what() : "cancelled");
    const QString log = runTool(
        "ffmpeg",
        {"-v", "info", "-i", QString::fromStdString(o.url->string()), "-i",
         QString::fromStdString(source.string()), "-lavfi",
         "[0:v]trim=start_frame=16:end_frame=45,setpts=PTS-STARTPTS[a];"
         "[1:v]trim=start_frame=31:end_frame=60,setpts=PTS-STARTPTS[b];[a][b]psnr=shortest=1",
         "-f", "null", "-"},
        true);
    const QRegularExpressionMatch m =
        QRegularExpression("PSNR y:([0-9.]+) u:([0-9.]+) v:([0-9.]+)").match(log);
    ASSERT_TRUE(m.hasMatch()) << log.toStdString();
    for (int plane = 1; plane <= 3; ++plane)
        EXPECT_GE(m.captured(plane).toDouble(), 40.0) << "plane "
                                                      << "yuv"[plane - 1];

    // The second clip fading in over its first half second: drawn over the black, darker
    // than the source at first and as bright at the end of the fade.
    std::vector<Annotation> faded = clips;
    faded[1].animFadeIn = 0.5;
    canvas->document().setAnnotations(faded);
    const VideoCanvasBake::Outcome f =
        bakeOf(VideoCanvasBake::Kind::movie, *track, *canvas, request);
    ASSERT_TRUE(f.url) << (f.fail ? f.fail->what() : "cancelled");
    const auto mean = [](const QImage &image) {
        double sum = 0;
        for (int y = 0; y < image.height(); y += 8)
            for (int x = 0; x < image.width(); x += 8)
                sum += qGray(image.pixel(x, y));
        return sum / ((image.height() / 8) * (image.width() / 8));
    };
    const double start = mean(frameOf(dir, *f.url, 16));
    const double end = mean(frameOf(dir, *f.url, 31));
    EXPECT_LT(start, 0.25 * end) << start << " then " << end;
}
