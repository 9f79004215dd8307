// Movies and GIFs written by the platform layer, read back by outside readers (ffprobe, ffmpeg,
// gifsicle) and by our own MovieReader: codec, container, pixel format, even sizes, duration,
// the picture at a time, the GIF's loop block and delays.
#include "platform/GifWriter.h"
#include "platform/MovieReader.h"
#include "platform/MovieWriter.h"

#include <QProcess>
#include <QTemporaryDir>
#include <array>
#include <fstream>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {

QString movieFilesRun(const QString &program, const QStringList &args, bool errors = false) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return "<timeout>";
    return QString::fromUtf8(errors ? p.readAllStandardError() : p.readAllStandardOutput());
}

QString ffprobeEntry(const QString &file, const QString &stream, const QString &entries) {
    return movieFilesRun("ffprobe", {"-v", "error", "-select_streams", stream, "-show_entries",
                                     entries, "-of", "default=nw=1:nk=1", file})
        .trimmed();
}

// Second s of the movie is all of colour kColours[s].
const std::array<QColor, 3> kMovieColours{QColor(220, 40, 40), QColor(40, 200, 60),
                                          QColor(30, 60, 230)};

std::filesystem::path writeColourMovie(const QDir &dir, QSize size, int fps, int frames,
                                       std::string name = "colours.mov") {
    const std::filesystem::path path = dir.filePath(QString::fromStdString(name)).toStdString();
    MovieWriter::Options o;
    o.width = size.width();
    o.height = size.height();
    o.fps = fps;
    std::string error;
    auto writer = MovieWriter::open(path, o, &error);
    EXPECT_TRUE(writer) << error;
    if (!writer)
        return path;
    for (int i = 0; i < frames; ++i) {
        QImage frame(size, QImage::Format_RGB32);
        frame.fill(kMovieColours[std::size_t(i / fps) % kMovieColours.size()]);
        EXPECT_TRUE(writer->writeFrame(frame, i, &error)) << error;
    }
    EXPECT_TRUE(writer->finish(&error)) << error;
    return path;
}

} // namespace

TEST(MovieWriter, OddSidesAreRecordedEvenAndTheMovieIsH264InQuickTime) {
    QTemporaryDir dir;
    // 203 × 115 pixels (101.5 × 57.3 points at scale 2, rounded up by the grab) record at 202 ×
    // 114.
    const auto path = writeColourMovie(QDir(dir.path()), {203, 115}, 30, 90);
    const QString file = QString::fromStdString(path.string());
    EXPECT_EQ(ffprobeEntry(file, "v:0", "stream=codec_name,pix_fmt,width,height"),
              "h264\n202\n114\nyuv420p");
    EXPECT_TRUE(movieFilesRun("ffprobe", {"-v", "error", "-show_entries", "format=format_name",
                                          "-of", "default=nw=1:nk=1", file})
                    .contains("mov"));
    EXPECT_NEAR(ffprobeEntry(file, "v:0", "stream=duration").toDouble(), 3.0, 0.05);
    EXPECT_EQ(ffprobeEntry(file, "v:0", "stream=r_frame_rate"), "30/1");
    // A full decode reports nothing.
    EXPECT_EQ(movieFilesRun("ffmpeg", {"-v", "error", "-i", file, "-f", "null", "-"}, true), "");
}

TEST(MovieWriter, EvenSidesTable) {
    const struct {
        int in, out;
    } cases[] = {{203, 202}, {202, 202}, {1, 2}, {0, 2}, {3, 2}, {1921, 1920}};
    for (const auto &c : cases)
        EXPECT_EQ(MovieWriter::evenSide(c.in), c.out) << c.in;
}

TEST(MovieWriter, AFrameAtOrBeforeTheLastIndexIsDroppedNotWritten) {
    QTemporaryDir dir;
    MovieWriter::Options o;
    o.width = 64;
    o.height = 64;
    std::string error;
    auto writer = MovieWriter::open(dir.filePath("m.mov").toStdString(), o, &error);
    ASSERT_TRUE(writer) << error;
    QImage frame(64, 64, QImage::Format_RGB32);
    frame.fill(Qt::red);
    EXPECT_TRUE(writer->writeFrame(frame, 3, &error));
    EXPECT_FALSE(writer->writeFrame(frame, 3, &error));
    EXPECT_FALSE(writer->writeFrame(frame, 1, &error));
    EXPECT_EQ(writer->framesWritten(), 1);
    EXPECT_TRUE(writer->finish(&error)) << error;
    EXPECT_FALSE(writer->writeFrame(frame, 9, &error));
    EXPECT_FALSE(error.empty());
}

TEST(MovieWriter, AnUnwritableFolderFailsAtOpenWithAReason) {
    std::string error;
    MovieWriter::Options o;
    o.width = o.height = 16;
    EXPECT_FALSE(MovieWriter::open("/nonexistent-folder/x.mov", o, &error));
    EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
}

TEST(MovieWriter, SoundTrackIsAacAndAsLongAsThePicture) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("tone.mov").toStdString();
    MovieWriter::Options o;
    o.width = o.height = 32;
    o.fps = 10;
    o.audio = true;
    std::string error;
    auto writer = MovieWriter::open(path, o, &error);
    ASSERT_TRUE(writer) << error;
    QImage frame(32, 32, QImage::Format_RGB32);
    frame.fill(Qt::gray);
    std::vector<float> tone(std::size_t(480) * 2);
    for (int block = 0; block < 200; ++block) { // 2 s in 10 ms blocks
        for (int i = 0; i < 480; ++i)
            tone[std::size_t(i) * 2] = tone[std::size_t(i) * 2 + 1] =
                0.5f * float(std::sin(2 * M_PI * 440 * (block * 480 + i) / 48000.0));
        ASSERT_TRUE(writer->writeAudio(tone.data(), 480, &error)) << error;
        if (block % 10 == 0) {
            ASSERT_TRUE(writer->writeFrame(frame, block / 10, &error)) << error;
        }
    }
    ASSERT_TRUE(writer->finish(&error)) << error;
    const QString file = QString::fromStdString(path);
    EXPECT_EQ(ffprobeEntry(file, "a:0", "stream=codec_name,sample_rate,channels"), "aac\n48000\n2");
    EXPECT_NEAR(ffprobeEntry(file, "a:0", "stream=duration").toDouble(), 2.0, 0.05);
    const QString volume = movieFilesRun(
        "ffmpeg", {"-v", "info", "-i", file, "-af", "volumedetect", "-f", "null", "-"}, true);
    const auto at = volume.indexOf("mean_volume: ");
    ASSERT_GE(at, 0) << volume.toStdString();
    EXPECT_GT(volume.mid(at + 13).section(' ', 0, 0).toDouble(), -12.0);
}

TEST(MovieReader, ReadsDurationAndThePictureAtATimeBackAndForth) {
    QTemporaryDir dir;
    const auto path = writeColourMovie(QDir(dir.path()), {320, 180}, 30, 90);
    std::string error;
    auto movie = MovieReader::open(path, &error);
    ASSERT_TRUE(movie) << error;
    EXPECT_NEAR(movie->duration(), 3.0, 0.05);
    EXPECT_EQ(movie->size(), QSize(320, 180));
    EXPECT_FALSE(movie->hasAudio());
    // Out of order on purpose: backwards needs a seek.
    for (double t : {1.5, 0.2, 2.6, 0.0, 1.0}) {
        const auto frame = movie->frameAt(t, 0, &error);
        ASSERT_TRUE(frame) << error;
        const QColor want = kMovieColours[std::size_t(t)];
        const QColor got = frame->pixelColor(160, 90);
        EXPECT_NEAR(got.red(), want.red(), 12) << t;
        EXPECT_NEAR(got.green(), want.green(), 12) << t;
        EXPECT_NEAR(got.blue(), want.blue(), 12) << t;
    }
    // Scaled down to fit a square, never up.
    EXPECT_EQ(movie->frameAt(0.5, 100, &error)->size(), QSize(100, 56));
    EXPECT_EQ(movie->frameAt(0.6, 1000, &error)->size(), QSize(320, 180));
}

TEST(MovieReader, FittedSizesTable) {
    const struct {
        QSize in;
        int max;
        QSize out;
    } cases[] = {{{1920, 1080}, 800, {800, 450}},
                 {{1280, 720}, 600, {600, 338}},
                 {{720, 1280}, 600, {338, 600}},
                 {{400, 300}, 800, {400, 300}},
                 {{400, 300}, 0, {400, 300}}};
    for (const auto &c : cases)
        EXPECT_EQ(MovieReader::fitted(c.in, c.max), c.out) << c.in.width() << "x" << c.max;
}

TEST(MovieReader, ATruncatedMovieOrNoMovieIsRefusedWithAReason) {
    QTemporaryDir dir;
    const auto path = writeColourMovie(QDir(dir.path()), {64, 64}, 30, 30);
    // The moov index is written last: cutting the file drops it.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
    std::string error;
    auto movie = MovieReader::open(path, &error);
    if (movie) {
        EXPECT_EQ(movie->duration(), 0.0);
    } else {
        EXPECT_FALSE(error.empty());
    }
    std::ofstream(dir.filePath("text.mov").toStdString()) << "not a movie";
    EXPECT_FALSE(MovieReader::open(dir.filePath("text.mov").toStdString(), &error));
}

TEST(GifWriter, LoopsForeverWithCentisecondDelaysAndAPalettePerFrame) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("a.gif").toStdString();
    std::string error;
    auto gif = GifWriter::open(path, 60, 40, &error);
    ASSERT_TRUE(gif) << error;
    const std::array<std::pair<QColor, double>, 3> frames{
        {{QColor(255, 0, 0), 0.1}, {QColor(0, 0, 255), 1.0 / 15}, {QColor(0, 160, 0), 0.5}}};
    for (const auto &[colour, delay] : frames) {
        QImage image(60, 40, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(gif->addFrame(image, delay, &error)) << error;
    }
    ASSERT_TRUE(gif->finish(&error)) << error;
    const QString info = movieFilesRun("gifsicle", {"--info", QString::fromStdString(path)});
    EXPECT_TRUE(info.contains("loop forever")) << info.toStdString();
    EXPECT_TRUE(info.contains("3 images")) << info.toStdString();
    EXPECT_TRUE(info.contains("logical screen 60x40")) << info.toStdString();
    EXPECT_EQ(info.count("delay 0.10s"), 1) << info.toStdString();
    EXPECT_EQ(info.count("delay 0.07s"), 1) << info.toStdString();
    EXPECT_EQ(info.count("delay 0.50s"), 1) << info.toStdString();
    EXPECT_EQ(info.count("local color table"), 3) << info.toStdString();
    // A second reader agrees on the pictures.
    const QString colours = movieFilesRun(
        "/usr/bin/python3", {"-c",
                             "import sys\nfrom PIL import Image\nim=Image.open(sys.argv[1])\n"
                             "for i in range(im.n_frames):\n im.seek(i)\n"
                             " print(im.convert('RGB').getpixel((30,20)))",
                             QString::fromStdString(path)});
    const QStringList lines = colours.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 3) << colours.toStdString();
    for (int i = 0; i < 3; ++i) {
        const QStringList rgb = lines[i].mid(1, lines[i].size() - 2).split(", ");
        ASSERT_EQ(rgb.size(), 3) << lines[i].toStdString();
        const QColor want = frames[std::size_t(i)].first;
        // The palette holds the colour within a step of its quantisation.
        EXPECT_NEAR(rgb[0].toInt(), want.red(), 2) << i;
        EXPECT_NEAR(rgb[1].toInt(), want.green(), 2) << i;
        EXPECT_NEAR(rgb[2].toInt(), want.blue(), 2) << i;
    }
}

TEST(GifWriter, DelaysRoundToTheNearestCentisecond) {
    const struct {
        double seconds;
        int cs;
    } cases[] = {{0.1, 10}, {1.0 / 15, 7}, {1.0 / 30, 3}, {0.004, 1}, {0.0, 0}, {0.125, 13}};
    for (const auto &c : cases)
        EXPECT_EQ(GifWriter::centiseconds(c.seconds), c.cs) << c.seconds;
}

TEST(GifWriter, AnUnfinishedGifLeavesNoFile) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("gone.gif").toStdString();
    std::string error;
    {
        auto gif = GifWriter::open(path, 8, 8, &error);
        ASSERT_TRUE(gif) << error;
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(gif->addFrame(image, 0.1, &error));
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}
