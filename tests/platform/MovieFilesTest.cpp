// Movies and GIFs written by the platform layer, read back by outside readers (ffprobe, ffmpeg,
// gifsicle) and by our own MovieReader: codec, container, pixel format, even sizes, duration,
// the picture at a time, the GIF's loop block and delays.
#include "platform/GifWriter.h"
#include "platform/MovieReader.h"
#include "platform/MovieWriter.h"

#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <array>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace pictavo;

namespace {

// Returns one of the two output streams as text. ffmpeg logs to standard error, so the checks that
// want its messages pass errors = true, and an empty string then means it had nothing to report.
// The exit code is ignored, and a program that cannot be started gives "<timeout>" too.
QString movieFilesRun(const QString &program, const QStringList &args, bool errors = false) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return "<timeout>";
    return QString::fromUtf8(errors ? p.readAllStandardError() : p.readAllStandardOutput());
}

// Returns bare values, one to a line, as nk=1 leaves out the keys. Values can therefore be told
// apart just by position, and the position is ffprobe's: width and height come before pix_fmt even
// when asked for after it.
QString ffprobeEntry(const QString &file, const QString &stream, const QString &entries) {
    return movieFilesRun("ffprobe", {"-v", "error", "-select_streams", stream, "-show_entries",
                                     entries, "-of", "default=nw=1:nk=1", file})
        .trimmed();
}

// Second s of the movie is all of colour kColours[s].
const std::array<QColor, 3> kMovieColours{QColor(220, 40, 40), QColor(40, 200, 60),
                                          QColor(30, 60, 230)};

// Returns the path even when the writer could not be opened, with the failure already recorded;
// ASSERT cannot be used in a function that returns a value. The fps must be above 0, since the
// frame number is divided by it.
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
        // Whole-number division gives the second a frame belongs to: at 30 fps, frames 0 to 29 are
        // red, 30 to 59 green and 60 to 89 blue. The remainder starts the colours again after
        // three seconds.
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
    // ffprobe names a whole family of related formats here, so the test looks for "mov" within the
    // answer and does not compare the full string.
    EXPECT_TRUE(movieFilesRun("ffprobe", {"-v", "error", "-show_entries", "format=format_name",
                                          "-of", "default=nw=1:nk=1", file})
                    .contains("mov"));
    // 90 frames at 30 a second last 3 seconds.
    EXPECT_NEAR(ffprobeEntry(file, "v:0", "stream=duration").toDouble(), 3.0, 0.05);
    EXPECT_EQ(ffprobeEntry(file, "v:0", "stream=r_frame_rate"), "30/1");
    // A full decode reports nothing.
    EXPECT_EQ(movieFilesRun("ffmpeg", {"-v", "error", "-i", file, "-f", "null", "-"}, true), "");
}

TEST(MovieWriter, ProResKeepsOddSides) {
    // 4:4:4 has no chroma pairs to fill, so a decoration movie is exactly the canvas's size.
    QTemporaryDir dir;
    const std::string path = dir.filePath("odd.mov").toStdString();
    MovieWriter::Options o;
    o.width = 203;
    o.height = 115;
    o.codec = MovieWriter::Codec::prores4444;
    std::string error;
    auto writer = MovieWriter::open(path, o, &error);
    ASSERT_TRUE(writer) << error;
    // The writer reports the size it records at, which for this codec must be the size asked for,
    // without the rounding to even sides.
    EXPECT_EQ(writer->width(), 203);
    EXPECT_EQ(writer->height(), 115);
    QImage frame(203, 115, QImage::Format_ARGB32);
    // The frame is partly transparent and in straight, not premultiplied, ARGB, a different input
    // format from the one in the alpha test further down.
    frame.fill(QColor(0, 128, 255, 200));
    ASSERT_TRUE(writer->writeFrame(frame, 0, &error)) << error;
    ASSERT_TRUE(writer->finish(&error)) << error;
    const QString file = QString::fromStdString(path);
    EXPECT_EQ(ffprobeEntry(file, "v:0", "stream=width,height"), "203\n115");
    EXPECT_EQ(movieFilesRun("ffmpeg", {"-v", "error", "-i", file, "-f", "null", "-"}, true), "");
}

// Odd sides lose a pixel, so 1921 becomes 1920, but the result does not fall below 2: both 1 and 0
// give 2.
TEST(MovieWriter, EvenSidesTable) {
    const struct {
        int in, out;
    } cases[] = {{203, 202}, {202, 202}, {1, 2}, {0, 2}, {3, 2}, {1921, 1920}};
    for (const auto &c : cases)
        EXPECT_EQ(MovieWriter::evenSide(c.in), c.out) << c.in;
}

// The first index may be above 0, but each later one must be greater than the last one written.
// After 3, both 3 and 1 are turned away, and neither adds to the count.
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
    // Index 9 comes after 3 and would be taken by an open writer, so finish must be the reason for
    // this refusal.
    EXPECT_FALSE(writer->writeFrame(frame, 9, &error));
    EXPECT_FALSE(error.empty());
}

// The folder does not exist, so the refusal has to come from open itself, as a null writer with a
// message, before any frame is offered.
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
    // Room for one block of interleaved stereo: 480 sample pairs, left and right side by side. At
    // 48000 a second that is 10 ms. writeAudio takes the number of pairs, not the number of
    // floats.
    std::vector<float> tone(std::size_t(480) * 2);
    for (int block = 0; block < 200; ++block) { // 2 s in 10 ms blocks
        // The sine's position counts from the start of the movie, block * 480 + i, so the wave
        // runs on across blocks. Starting again at 0 in each block would put a jump at the joins.
        for (int i = 0; i < 480; ++i)
            tone[std::size_t(i) * 2] = tone[std::size_t(i) * 2 + 1] =
                0.5f * float(std::sin(2 * M_PI * 440 * (block * 480 + i) / 48000.0));
        ASSERT_TRUE(writer->writeAudio(tone.data(), 480, &error)) << error;
        // One picture for every ten blocks is one each 100 ms, which matches 10 fps. The 200
        // blocks bring 20 pictures, so sound and picture both last 2 seconds.
        if (block % 10 == 0) {
            ASSERT_TRUE(writer->writeFrame(frame, block / 10, &error)) << error;
        }
    }
    ASSERT_TRUE(writer->finish(&error)) << error;
    const QString file = QString::fromStdString(path);
    EXPECT_EQ(ffprobeEntry(file, "a:0", "stream=codec_name,sample_rate,channels"), "aac\n48000\n2");
    EXPECT_NEAR(ffprobeEntry(file, "a:0", "stream=duration").toDouble(), 2.0, 0.05);
    // volumedetect reports through the log at info level, hence "-v info" here in place of
    // "error", and the text is read from standard error.
    const QString volume = movieFilesRun(
        "ffmpeg", {"-v", "info", "-i", file, "-af", "volumedetect", "-f", "null", "-"}, true);
    const auto at = volume.indexOf("mean_volume: ");
    ASSERT_GE(at, 0) << volume.toStdString();
    // The number starts 13 characters on, past "mean_volume: ". A sine of amplitude 0.5 has a mean
    // level of 0.5 / √2 ≈ 0.354, about -9 dB, so a limit of -12 leaves room for coding loss and
    // still fails on silence or on sound far too quiet.
    EXPECT_GT(volume.mid(at + 13).section(' ', 0, 0).toDouble(), -12.0);
}

// The first frame of a movie decoded by ffmpeg as raw bytes, through `filter` into `pixelFormat`.
QByteArray movieFilesFirstFrame(const QString &file, const QString &filter,
                                const QString &pixelFormat) {
    // Kept as bytes because movieFilesRun would decode the pixels as UTF-8 and alter them. A
    // timeout returns an empty array, which the callers' size checks catch.
    QProcess p;
    p.start("ffmpeg", {"-v", "error", "-i", file, "-frames:v", "1", "-vf", filter, "-f", "rawvideo",
                       "-pix_fmt", pixelFormat, "-"});
    if (!p.waitForFinished(60000))
        return {};
    return p.readAllStandardOutput();
}

TEST(MovieWriter, ProResKeepsStraightAlphaForTheDecorationMovies) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("deco.mov").toStdString();
    MovieWriter::Options o;
    o.width = 1280;
    o.height = 720;
    o.codec = MovieWriter::Codec::prores4444;
    std::string error;
    auto writer = MovieWriter::open(path, o, &error);
    ASSERT_TRUE(writer) << error;
    // A half-transparent red square on nothing, premultiplied as the canvas renders it.
    QImage frame(1280, 720, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    // The painter is a temporary and ends with this statement. The image is then free of it before
    // the writer reads the pixels.
    QPainter(&frame).fillRect(400, 200, 300, 300, QColor(255, 0, 0, 128));
    // Frame i is placed at i / 30 seconds, so the 30 frames make exactly the one second checked
    // below.
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(writer->writeFrame(frame, MovieWriter::Time{i, 30}, &error)) << error;
    ASSERT_TRUE(writer->finish(&error)) << error;
    EXPECT_EQ(writer->width(), 1280);

    const QString file = QString::fromStdString(path);
    // ProRes stores alpha in up to 16 bits; its decoder reports it as 12.
    EXPECT_EQ(ffprobeEntry(file, "v:0", "stream=codec_name,profile,width,height,pix_fmt"),
              "prores\n4444\n1280\n720\nyuva444p12le");
    // "-count_frames" makes ffprobe decode the stream and count what comes out, so a frame that is
    // listed but does not decode would be missed from the 30.
    EXPECT_EQ(movieFilesRun("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0",
                                        "-show_entries", "stream=nb_read_frames", "-of",
                                        "default=nw=1:nk=1", file})
                  .trimmed(),
              "30");
    EXPECT_NEAR(ffprobeEntry(file, "v:0", "stream=duration").toDouble(), 1.0, 1e-6);

    // alphaextract turns the alpha plane into a grey picture, so there is one byte for each pixel
    // and 1280 * 720 in total.
    const QByteArray alpha = movieFilesFirstFrame(file, "alphaextract", "gray");
    ASSERT_EQ(alpha.size(), 1280 * 720);
    // The cast to an unsigned byte matters where char is signed: an alpha of 128 would otherwise
    // read as -128.
    const auto alphaAt = [&](int x, int y) { return int(std::uint8_t(alpha[y * 1280 + x])); };
    EXPECT_NEAR(alphaAt(550, 350), 128, 2) << "inside the square";
    // The square starts at (400, 200), so this is one pixel in from its corner. A blurred or
    // shifted edge would show here and not at the middle.
    EXPECT_NEAR(alphaAt(401, 201), 128, 2) << "its corner";
    EXPECT_EQ(alphaAt(100, 100), 0) << "outside";
    EXPECT_EQ(alphaAt(1000, 600), 0);
    // Straight colour: full red under half alpha, not the premultiplied half red.
    const QByteArray rgba = movieFilesFirstFrame(file, "null", "rgba");
    ASSERT_EQ(rgba.size(), 1280 * 720 * 4);
    // The same point as the first alpha check, x = 550 and y = 350, now with 4 bytes a pixel. Red
    // must be near 255 here; a file that kept the premultiplied values would give about 128.
    const auto *inside =
        reinterpret_cast<const std::uint8_t *>(rgba.constData()) + (350 * 1280 + 550) * 4;
    EXPECT_NEAR(inside[0], 255, 3);
    EXPECT_NEAR(inside[1], 0, 3);
    EXPECT_NEAR(inside[2], 0, 3);
    EXPECT_NEAR(inside[3], 128, 2);
}

// Covers whole rates and rates with a base of 1001, where a frame lasts 1001/30000 or 1001/24000
// of a second and no decimal fraction is exact. Each time is passed as a fraction and compared as
// a fraction, so no rounding can hide a drift.
TEST(MovieWriter, PresentationTimesAreExactFramesOfAnyRate) {
    struct Case {
        int fps, fpsBase, frames;
    };
    const Case cases[] = {{30, 1, 45}, {30000, 1001, 301}, {7, 1, 20}, {24000, 1001, 10}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.fps) + "/" + std::to_string(c.fpsBase));
        QTemporaryDir dir;
        const std::string path = dir.filePath("times.mov").toStdString();
        MovieWriter::Options o;
        o.width = o.height = 32;
        o.fps = c.fps;
        o.fpsBase = c.fpsBase;
        std::string error;
        auto writer = MovieWriter::open(path, o, &error);
        ASSERT_TRUE(writer) << error;
        QImage frame(32, 32, QImage::Format_RGB32);
        frame.fill(Qt::darkCyan);
        // Frame n at n / rate seconds: n × fpsBase / fps.
        for (int n = 0; n < c.frames; ++n)
            ASSERT_TRUE(writer->writeFrame(
                frame, MovieWriter::Time{std::int64_t(n) * c.fpsBase, c.fps}, &error))
                << error;
        ASSERT_TRUE(writer->finish(&error)) << error;
        const QString file = QString::fromStdString(path);
        // The time base is printed as a fraction and is split into its two numbers. The stored
        // timestamps mean nothing in seconds until multiplied by it, and the file need not use the
        // frame rate as its base.
        const QStringList base = ffprobeEntry(file, "v:0", "stream=time_base").split('/');
        ASSERT_EQ(base.size(), 2);
        const std::int64_t num = base[0].toLongLong(), den = base[1].toLongLong();
        const QStringList pts =
            ffprobeEntry(file, "v:0", "packet=pts").split('\n', Qt::SkipEmptyParts);
        // Checked before the loop, which indexes the list by frame number and would run past the
        // end if packets were absent.
        ASSERT_EQ(pts.size(), c.frames);
        for (int n = 0; n < c.frames; ++n) // pts × num / den == n × fpsBase / fps, exactly
            ASSERT_EQ(pts[n].toLongLong() * num * c.fps, std::int64_t(n) * c.fpsBase * den)
                << "frame " << n;
        // The 301 frames end with number 300, at 300 * 1001 / 30000 = 10.01 seconds. At a plain 30
        // fps it would be 10.0, so a writer that dropped the base would be caught.
        if (c.fps == 30000) {
            EXPECT_EQ(ffprobeEntry(file, "v:0", "packet=pts_time").split('\n').last(), "10.010000")
                << "frame 300 of 29.97 frames a second";
            EXPECT_EQ(ffprobeEntry(file, "v:0", "stream=r_frame_rate"), "30000/1001");
        }
    }
}

TEST(MovieWriter, TimesPutOnTheNearestFrameAndLateOnesDropped) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("m.mov").toStdString();
    MovieWriter::Options o;
    o.width = o.height = 16;
    o.fps = 10;
    std::string error;
    auto writer = MovieWriter::open(path, o, &error);
    ASSERT_TRUE(writer) << error;
    QImage frame(16, 16, QImage::Format_RGB32);
    frame.fill(Qt::red);
    EXPECT_TRUE(writer->writeFrame(frame, MovieWriter::Time{0, 600}, &error)) << error;
    // 62 / 600 of a second is 1.033 frames at 10 fps, nearest to frame 1. That slot is then taken,
    // so both 1 / 10 of a second and plain index 1 are refused after it.
    EXPECT_TRUE(writer->writeFrame(frame, MovieWriter::Time{62, 600}, &error)) << "frame 1";
    EXPECT_FALSE(writer->writeFrame(frame, MovieWriter::Time{1, 10}, &error)) << "frame 1 again";
    EXPECT_FALSE(writer->writeFrame(frame, 1, &error)) << "both ways of giving a time agree";
    EXPECT_TRUE(writer->writeFrame(frame, 2, &error)) << error;
    // Cleared so that the message tested below belongs to the next call, whose time has a
    // denominator of 0 and stands for no moment.
    error.clear();
    EXPECT_FALSE(writer->writeFrame(frame, MovieWriter::Time{5, 0}, &error));
    EXPECT_FALSE(error.empty());
    // Frames 0, 1 and 2 were accepted. The two repeats and the time without a meaning do not
    // count, and the file shows the same three times.
    EXPECT_EQ(writer->framesWritten(), 3);
    ASSERT_TRUE(writer->finish(&error)) << error;
    EXPECT_EQ(ffprobeEntry(QString::fromStdString(path), "v:0", "packet=pts_time"),
              "0.000000\n0.100000\n0.200000");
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
        // Cutting the time to whole seconds gives the colour: 1.5 is green, 2.6 blue. 1.0 falls
        // exactly on frame 30, the first green one, so a reader that is one frame early would
        // return red.
        const QColor want = kMovieColours[std::size_t(t)];
        const QColor got = frame->pixelColor(160, 90);
        // The movie is compressed with loss, so each channel may be off by 12. The three colours
        // lie much further apart than that and cannot be taken for one another.
        EXPECT_NEAR(got.red(), want.red(), 12) << t;
        EXPECT_NEAR(got.green(), want.green(), 12) << t;
        EXPECT_NEAR(got.blue(), want.blue(), 12) << t;
    }
    // Scaled down to fit a square, never up.
    EXPECT_EQ(movie->frameAt(0.5, 100, &error)->size(), QSize(100, 56));
    EXPECT_EQ(movie->frameAt(0.6, 1000, &error)->size(), QSize(320, 180));
}

// The limit applies to the longer side, whichever it is. 720 * 600 / 1280 = 337.5 rounds up to
// 338. A limit of 0 means none, and a picture already within the limit keeps its size.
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
    // Two outcomes are accepted for the cut file: it opens and reports a duration of 0, or it is
    // refused with a reason. Opening with some other length would be wrong, as the index that
    // holds the length is gone.
    if (movie) {
        EXPECT_EQ(movie->duration(), 0.0);
    } else {
        EXPECT_FALSE(error.empty());
    }
    // The stream object is a temporary, so the text is flushed and the file closed before the next
    // line opens it.
    std::ofstream(dir.filePath("text.mov").toStdString()) << "not a movie";
    EXPECT_FALSE(MovieReader::open(dir.filePath("text.mov").toStdString(), &error));
}

// Files nobody vouches for: a pipe named like a movie blocked the reading thread until some
// writer came; the picture and time bounds refuse before the decoder spends either.
TEST(MovieReader, PipesOversizedPicturesAndSpentTimeAreRefusedAtOnce) {
    QTemporaryDir dir;
    const std::string fifo = dir.filePath("pipe.mov").toStdString();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening runs on a thread of its own so that this one can give up waiting. The async policy
    // is needed: a deferred call would not start until get(), and the wait below would not measure
    // anything.
    auto opening = std::async(std::launch::async, [&] {
        std::string error;
        const bool opened = MovieReader::open(fifo, &error) != nullptr;
        return std::make_pair(opened, error);
    });
    if (opening.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        // Let the blocked open go before failing, so the test ends.
        const int w = ::open(fifo.c_str(), O_WRONLY);
        ::close(w);
        FAIL() << "opening a pipe blocked";
    }
    const auto [opened, why] = opening.get();
    EXPECT_FALSE(opened);
    EXPECT_NE(why.find("not a regular file"), std::string::npos) << why;

    const auto path = writeColourMovie(QDir(dir.path()), {64, 48}, 30, 30);
    struct Case {
        // The first number limits the time in seconds and the second the pixels in a picture; 0
        // switches a limit off, which is why {30, 0} still reads the movie. The pixel limit is
        // inclusive: 64 * 48 = 3072 passes and 3071 refuses the same file. A billionth of a second
        // is spent before opening can end.
        MovieReader::Limits limits;
        const char *refusal; // nullptr: opens and reads
    };
    const Case cases[] = {
        {{0, 64 * 48}, nullptr},
        {{0, 64 * 48 - 1}, "larger than can be read"},
        {{30, 0}, nullptr},
        {{1e-9, 0}, "took too long"},
    };
    for (const Case &c : cases) {
        std::string error;
        auto movie = MovieReader::open(path, &error, c.limits);
        if (!c.refusal) {
            ASSERT_TRUE(movie) << error;
            EXPECT_TRUE(movie->frameAt(0.5, 0, &error)) << error;
        } else {
            EXPECT_FALSE(movie);
            EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
        }
    }
}

// A movie of a few frames whose sample table was damaged (found by fuzzing the library
// thumbnails): its picture decodes with no pixel format that the scaler knows. The frame is
// refused with a reason; the scaler aborted the program on it.
const char kMovieWithAnUnknownPixelFormat[] =
    "000000206674797069736f6d0000020069736f6d69736f32617663316d7034310000000866726565000003786d646174"
    "000002ae0605ffffaadc45e9bde6d948b7962cd820d923eeef78323634202d20636f7265203136342072333039352062"
    "616565343030202d20482e3236342f4d5045472d342041564320636f646563202d20436f70796c65667420323030332d"
    "32303232202d20687474703a2f2f7777772e766964656f6c616e2e6f72672f783236342e68746d6c202d206f7074696f"
    "6e733a2063616261633d31207265663d33206465626c6f636b3d313a303a3020616e616c7973653d3078333a30783131"
    "33206d653d686578207375626d653d37207073793d31207073795f72643d312e30303a302e3030206d697865645f7265"
    "663d31206d655f72616e67653d3136206368726f6d615f6d653d31207472656c6c69733d31203878386463743d312063"
    "716d3d3020646561647a6f6e653d32312c313120666173745f70736b69703d31206368726f6d615f71705f6f66667365"
    "743d2d3220746872656164733d31206c6f6f6b61686561645f746872656164733d3120736c696365645f746872656164"
    "733d30206e723d3020646563696d6174653d3120696e7465726c616365643d3020626c757261795f636f6d7061743d30"
    "20636f6e73747261696e65645f696e7472613d3020626672616d65733d3320625f707972616d69643d3220625f616461"
    "70743d3120625f626961733d30206469726563743d3120776569676874623d31206f70656e5f676f703d302077656967"
    "6874703d32206b6579696e743d323530206b6579696e745f6d696e3d3235207363656e656375743d343020696e747261"
    "5f726566726573683d302072635f6c6f6f6b61686561643d34302072633d637266206d62747265653d31206372663d32"
    "332e302071636f6d703d302e36302071706d696e3d302071706d61783d3639207170737465703d342069705f72617469"
    "6f3d312e34302061713d313a312e303000800000001a658884003bfffee3abf814d1afa1cf77a45137aff4630aa13bf9"
    "00000008419a246c437ffeab00000008419e427885ff55c100000008019e617442bf5ac000000008019e636a42bf5ac1"
    "0000000e419a6849a84168994c0867fffea70000000a419e8645112c2fff55c100000408019ea57442bf5ac100000008"
    "019ea76a42bf5ac00000000e419aac49a8416c994c0857fffe560000000a419eca45152c2fff55c100000008019ee974"
    "42bf5ac000730008019eeb6742bf5ac0000003d66d6f6f760000006c6d766864000000000000000000000000000003e8"
    "000002080001000001000000000000000000000000010000000000000000000000000000000100000000000000000000"
    "000000004000000000000000000000000000000000000000000000000000000000000002000003007472616b0000005c"
    "746b68640000000300000000000000000000000100000000000002080000000000000000000000000000000000010000"
    "000000000000000000000000000100000000000000000000000000004000000000200000001800000000002465647473"
    "0000001c656c73740000000000000001000002080000040000010000000002786d646961000000206d64686400000000"
    "00000000000000000000320000001a0055c400000000002d68646c720000000000000000766964650000000000000000"
    "00000000566964656f48616e646c657400000002236d696e6600000014766d6864000000010000000000000000000000"
    "2464696e660000001c6472656600000000000000010000000c75726c2000000001000001e37374626c000000bf737473"
    "640000000000000001000000af6176633100000000000000010000000000000000000000000000000000200018004800"
    "0000480000000000000001154c61766335392e33372e313030206c696278323634000000000000000000000018ffff00"
    "000035617663430164000affe100186764000aacd9497e5c0440000003004000000c83c489658001000668ebe3cb22c0"
    "fdf8f80000000010706173700000000100000001000000146274727400000000000034e2000034e20000001873747473"
    "00000000000000010000000d000002000000001473747373000000000000000100000001000000786374747300000000"
    "0000000d00000001000004000000000100000a0000000001000004000000000100000000000000010000020000000001"
    "00000a000000000100000400000000010000000000000001000002000000000100000a00000000010000040000000001"
    "0000000000000001000002000000001c737473630000000000000001000000010000000d00000001000000487374737a"
    "00000000000000000000000d000002d00000000c0000000c0000000c4a00000c000000120000000e0000000c0000000c"
    "000000120000000e0000000c0000000c000000147374636f00000000000000010000003000000062756474610000005a"
    "6d657461000000000000002168646c7200000000000000006d6469726170706c0000000000000000000000002d696c73"
    "7400000025a9746f6f0000001d6461746100000001000000004c61766635392e32372e313030";

TEST(MovieReader, APictureOfAnUnknownPixelFormatIsRefusedNotScaled) {
    QTemporaryDir dir;
    const std::string hex = kMovieWithAnUnknownPixelFormat;
    std::string bytes;
    // Two digits make one byte, so "6d" becomes 109, the letter m. The bound i + 1 keeps the loop
    // from reading half a pair at the end.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    const std::string path = dir.filePath("damaged.mp4").toStdString();
    // Binary mode keeps the bytes as they are. The temporary stream closes at the end of the
    // statement, so the file is complete when the reader opens it.
    std::ofstream(path, std::ios::binary) << bytes;
    std::string error;
    auto movie = MovieReader::open(path, &error);
    // Refusing the file at open is a fair answer too, but then there is no picture to ask for, so
    // the test counts as skipped and not as passed.
    if (!movie)
        GTEST_SKIP() << "this FFmpeg refuses the file at open: " << error;
    // Both an early and a later picture are asked for. Each may be decoded or refused, but a
    // refusal needs a message and a returned frame must hold a picture. The error is cleared each
    // time so that an old message cannot stand in for a new one.
    for (const double at : {0.0, 0.2}) {
        error.clear();
        const auto frame = movie->frameAt(at, 240, &error);
        if (!frame)
            EXPECT_FALSE(error.empty()) << at;
        else
            EXPECT_FALSE(frame->isNull()) << at;
    }
}

TEST(GifWriter, LoopsForeverWithCentisecondDelaysAndAPaletteForNewColours) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("a.gif").toStdString();
    std::string error;
    auto gif = GifWriter::open(path, 60, 40, &error);
    ASSERT_TRUE(gif) << error;
    // Three plain colours with three different delays, so each delay can be found once in the
    // listing. 1 / 15 of a second is 6.67 hundredths and is stored as 7, shown as 0.07s.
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
    // The first frame's colours are the file's palette; each later frame brings a colour that
    // palette lacks, and with it a palette of its own.
    EXPECT_TRUE(info.contains("global color table")) << info.toStdString();
    EXPECT_EQ(info.count("local color table"), 2) << info.toStdString();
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
        // Drops the opening and closing brackets and splits the rest into three numbers.
        const QStringList rgb = lines[i].mid(1, lines[i].size() - 2).split(", ");
        ASSERT_EQ(rgb.size(), 3) << lines[i].toStdString();
        const QColor want = frames[std::size_t(i)].first;
        // The palette holds the colour within a step of its quantisation.
        EXPECT_NEAR(rgb[0].toInt(), want.red(), 2) << i;
        EXPECT_NEAR(rgb[1].toInt(), want.green(), 2) << i;
        EXPECT_NEAR(rgb[2].toInt(), want.blue(), 2) << i;
    }
}

// Rounds to the nearest hundredth, with halves going up: 0.125 s is 12.5 and gives 13. A delay
// above zero does not vanish: 0.004 s is 0.4 and would round to 0, yet gives 1. An exact 0 stays
// 0.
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
        // The writer lives in this inner block and is destroyed at its end without finish() having
        // been called. A frame has been accepted by then, so the check after the block covers a
        // GIF that was already under way.
        auto gif = GifWriter::open(path, 8, 8, &error);
        ASSERT_TRUE(gif) << error;
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(gif->addFrame(image, 0.1, &error));
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}
