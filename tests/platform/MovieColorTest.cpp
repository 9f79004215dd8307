// The colours and the files of written and read movies, checked with outside readers (ffprobe,
// ffmpeg decoding by the stream's tags) and our own reader: the colour tags each size is
// written with, the brand and the index's place of each container, colour patches that come
// back as they went in, and untagged or full-range movies made by ffmpeg read with the right
// matrix and range.
#include "platform/MovieColor.h"
#include "platform/MovieContainer.h"
#include "platform/MovieReader.h"
#include "platform/MovieRewrap.h"
#include "platform/MovieWriter.h"

#include "MoviePatches.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <array>
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
}

using namespace pictavo;
using namespace pictavo::test;

// Named rather than anonymous: the unity build puts other tests' helpers beside these.
namespace moviecolortest {

// Waits up to a minute and returns what the program printed. The exit code is not looked at, so
// callers must judge by the output or by the file produced. A program that cannot be started also
// ends in "<timeout>", which matches no expected value.
QByteArray movieColorRun(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return "<timeout>";
    return p.readAllStandardOutput();
}

// Gives "key=value" lines without section headings, since nw=1 drops the wrappers and the keys are
// kept. The lines follow ffprobe's own field order, whatever the order of entries asked for, and
// expected strings must be written in that order.
std::string movieColorProbe(const QString &file, const QString &entries) {
    return QString::fromUtf8(
               movieColorRun("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                         entries, "-of", "default=nw=1", file}))
        .trimmed()
        .toStdString();
}

// Writes ten equal frames and returns the path. Failures are recorded with EXPECT because ASSERT
// needs a function returning void. The path is returned even when writing failed, and the caller's
// own checks then fail on the file.
std::string writePatchMovie(const QTemporaryDir &dir, QSize size, MovieContainer container) {
    const std::string path =
        dir.filePath(QString("patches.") + movieExtension(container)).toStdString();
    MovieWriter::Options o;
    o.width = size.width();
    o.height = size.height();
    o.container = container;
    std::string error;
    auto writer = MovieWriter::open(path, o, &error);
    EXPECT_TRUE(writer) << error;
    if (!writer)
        return path;
    const QImage frame = moviePatchFrame(size);
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(writer->writeFrame(frame, i, &error)) << error;
    EXPECT_TRUE(writer->finish(&error)) << error;
    return path;
}

// The first frame as ffmpeg decodes it by the stream's own tags, packed RGB.
QImage ffmpegFirstFrame(const QString &file, QSize size) {
    const QByteArray rgb = movieColorRun("ffmpeg", {"-v", "error", "-i", file, "-frames:v", "1",
                                                    "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    // Packed RGB has 3 bytes a pixel and no padding, so 1280 × 720 must give 2764800 bytes.
    // Anything else, including the timeout text or nothing at all, becomes a null image and is not
    // read as pixels.
    if (rgb.size() != size.width() * size.height() * 3)
        return {};
    // The line length is given because QImage otherwise expects lines padded to 4 bytes, and 854 *
    // 3 = 2562 is not a multiple of 4. The image merely borrows the buffer, so copy() must take
    // the pixels before rgb is destroyed.
    return QImage(reinterpret_cast<const uchar *>(rgb.constData()), size.width(), size.height(),
                  size.width() * 3, QImage::Format_RGB888)
        .copy();
}

} // namespace moviecolortest

using namespace moviecolortest;

// The colour tags follow the height and not the container: the 480-line rows expect smpte170m, the
// rows of 720 and 1080 lines bt709. Brand and index place follow the container. Brands are four
// characters long, so the spaces in "qt  " and "M4V " count.
TEST(MovieColor, WrittenMoviesCarryTheTagsAndContainerTheyWereAskedFor) {
    const struct Case {
        QSize size;
        MovieContainer container;
        std::string tags;  // ffprobe's color_range, color_space, color_transfer, color_primaries
        std::string brand; // ftyp's major brand
        // Whether the moov box, which holds the index, comes before the mdat box with the coded
        // pictures; expected for mpeg4 and m4v, not for quickTime.
        bool indexFirst;
    } cases[] = {
        {{1280, 720},
         MovieContainer::mpeg4,
         "color_range=tv\ncolor_space=bt709\ncolor_transfer=bt709\ncolor_primaries=bt709",
         "isom",
         true},
        {{1280, 720},
         MovieContainer::quickTime,
         "color_range=tv\ncolor_space=bt709\ncolor_transfer=bt709\ncolor_primaries=bt709",
         "qt  ",
         false},
        {{854, 480},
         MovieContainer::mpeg4,
         "color_range=tv\ncolor_space=smpte170m\ncolor_transfer=smpte170m\n"
         "color_primaries=smpte170m",
         "isom",
         true},
        {{640, 480},
         MovieContainer::m4v,
         "color_range=tv\ncolor_space=smpte170m\ncolor_transfer=smpte170m\n"
         "color_primaries=smpte170m",
         "M4V ",
         true},
        {{1920, 1080},
         MovieContainer::quickTime,
         "color_range=tv\ncolor_space=bt709\ncolor_transfer=bt709\ncolor_primaries=bt709",
         "qt  ",
         false},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString file = QString::fromStdString(writePatchMovie(dir, c.size, c.container));
        // Names the file and height in each failure below, including those raised inside the
        // shared patch helper, which does not know the case.
        SCOPED_TRACE(file.toStdString() + " " + std::to_string(c.size.height()));
        EXPECT_EQ(movieColorProbe(file, "stream=color_range,color_space,color_transfer,"
                                        "color_primaries"),
                  c.tags);
        const MovieBoxes boxes = movieBoxes(file);
        EXPECT_EQ(boxes.brand, c.brand);
        // With either box absent, asking which comes first would have no meaning, so the test
        // stops here and prints the boxes it found.
        ASSERT_TRUE(boxes.order.contains("moov") && boxes.order.contains("mdat"))
            << boxes.order.join(' ').toStdString();
        EXPECT_EQ(boxes.indexFirst(), c.indexFirst) << boxes.order.join(' ').toStdString();
        // Patches come back as they were drawn, read by ffmpeg by the tags and by our reader.
        expectMoviePatches(ffmpegFirstFrame(file, c.size), 6, "ffmpeg");
        std::string error;
        auto reader = MovieReader::open(file.toStdString(), &error);
        ASSERT_TRUE(reader) << error;
        // Time 0 with a size limit of 0, which leaves the picture at full size, so the patches sit
        // where they were drawn.
        const auto ours = reader->frameAt(0, 0, &error);
        ASSERT_TRUE(ours) << error;
        expectMoviePatches(*ours, 6, "MovieReader");
    }
}

TEST(MovieColor, ReadersTakeUntaggedAndFullRangeMoviesByTheConvention) {
    // Movies made by ffmpeg from the same patches, coded with the matrix and range named and then
    // tagged, or stripped of every tag: an untagged one must be read by the height's guess.
    const struct Case {
        const char *name;
        QSize size;
        const char *coding; // scale's out_color_matrix:out_range
        const char *pixelFormat;
        bool untag;
    } cases[] = {
        {"HD coded BT.709, untagged", {1280, 720}, "bt709:tv", "yuv420p", true},
        {"SD coded BT.601, untagged", {640, 360}, "bt601:tv", "yuv420p", true},
        {"SD coded BT.709, tagged", {640, 360}, "bt709:tv", "yuv420p", false},
        {"HD coded BT.601, tagged", {1280, 720}, "bt601:tv", "yuv420p", false},
        {"HD full range (yuvj)", {1280, 720}, "bt709:pc", "yuvj420p", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString png = dir.filePath("patches.png"), movie = dir.filePath("in.mp4");
        ASSERT_TRUE(moviePatchFrame(c.size).save(png));
        // "bt709:tv" splits into the matrix "bt709" and the range "tv".
        const QString matrix = QString::fromLatin1(c.coding).section(':', 0, 0);
        const QString range = QString::fromLatin1(c.coding).section(':', 1, 1);
        QString filter = QString("scale=out_color_matrix=%1:out_range=%2,format=%3")
                             .arg(matrix, range, c.pixelFormat);
        // setparams relabels the frames and leaves the pixels alone, so it has to come after scale
        // has converted them. That is how a movie can be coded in one matrix and carry no tag
        // saying so. The two filters name the same matrix differently, hence bt601 for scale and
        // smpte170m here.
        filter += c.untag ? QString(",setparams=colorspace=unknown:range=unknown:"
                                    "color_primaries=unknown:color_trc=unknown")
                          : QString(",setparams=colorspace=%1:range=%2")
                                .arg(matrix == "bt601" ? "smpte170m" : "bt709",
                                     range == "pc" ? "pc" : "tv");
        // "-loop 1" repeats the still picture without end, and "-frames:v 3" is what stops it.
        // "-qp 0" makes x264 code without loss, so a wrong patch points to the colour conversion
        // and not to compression.
        movieColorRun("ffmpeg", {"-v", "error", "-y", "-loop", "1", "-i", png, "-frames:v", "3",
                                 "-vf", filter, "-c:v", "libx264", "-qp", "0", movie});
        // The run helper ignores exit codes, so the presence of the file is the first sign that
        // ffmpeg did its work.
        ASSERT_TRUE(QFile::exists(movie));
        if (c.untag) {
            // Confirms that the tag is really gone. If one had survived, the reader could pass by
            // obeying it, and the guess from the height would go untested.
            ASSERT_EQ(movieColorProbe(movie, "stream=color_space"), "color_space=unknown");
        }
        std::string error;
        auto reader = MovieReader::open(movie.toStdString(), &error);
        ASSERT_TRUE(reader) << error;
        const auto frame = reader->frameAt(0, 0, &error);
        ASSERT_TRUE(frame) << error;
        expectMoviePatches(*frame, 6, "MovieReader");
        // Written again, the patches survive a second reading by ffmpeg.
        const std::string again = dir.filePath("again.mp4").toStdString();
        MovieWriter::Options o;
        o.width = c.size.width();
        o.height = c.size.height();
        o.container = MovieContainer::mpeg4;
        auto writer = MovieWriter::open(again, o, &error);
        ASSERT_TRUE(writer) << error;
        ASSERT_TRUE(writer->writeFrame(*frame, 0, &error)) << error;
        ASSERT_TRUE(writer->finish(&error)) << error;
        expectMoviePatches(ffmpegFirstFrame(QString::fromStdString(again), c.size), 8, "rewritten");
    }
}

// An unspecified or reserved matrix is guessed from the height, with the border between 719 and
// 720. A matrix that is named wins over the height, as BT.470BG does at 1080 and BT.709 at 480.
// Full range can come from the yuvj pixel format or from the JPEG range tag, and one of the two is
// enough.
TEST(MovieColor, TheConventionOfEachTagAndSize) {
    const struct Case {
        AVColorSpace tagged;
        AVPixelFormat format;
        AVColorRange range;
        int height;
        AVColorSpace matrix;
        bool full;
    } cases[] = {
        {AVCOL_SPC_UNSPECIFIED, AV_PIX_FMT_YUV420P, AVCOL_RANGE_UNSPECIFIED, 719,
         AVCOL_SPC_SMPTE170M, false},
        {AVCOL_SPC_UNSPECIFIED, AV_PIX_FMT_YUV420P, AVCOL_RANGE_UNSPECIFIED, 720, AVCOL_SPC_BT709,
         false},
        {AVCOL_SPC_RESERVED, AV_PIX_FMT_YUV420P, AVCOL_RANGE_MPEG, 1080, AVCOL_SPC_BT709, false},
        {AVCOL_SPC_BT470BG, AV_PIX_FMT_YUV420P, AVCOL_RANGE_MPEG, 1080, AVCOL_SPC_BT470BG, false},
        {AVCOL_SPC_BT709, AV_PIX_FMT_YUV420P, AVCOL_RANGE_MPEG, 480, AVCOL_SPC_BT709, false},
        {AVCOL_SPC_BT2020_NCL, AV_PIX_FMT_YUV420P10LE, AVCOL_RANGE_MPEG, 2160, AVCOL_SPC_BT2020_NCL,
         false},
        {AVCOL_SPC_UNSPECIFIED, AV_PIX_FMT_YUVJ420P, AVCOL_RANGE_UNSPECIFIED, 480,
         AVCOL_SPC_SMPTE170M, true},
        {AVCOL_SPC_BT709, AV_PIX_FMT_YUV420P, AVCOL_RANGE_JPEG, 1080, AVCOL_SPC_BT709, true},
    };
    for (const Case &c : cases) {
        // A bare frame is enough, as the rows set just four header fields and no picture buffer is
        // allocated.
        AVFrame *f = av_frame_alloc();
        ASSERT_TRUE(f);
        f->colorspace = c.tagged;
        f->format = c.format;
        f->color_range = c.range;
        f->height = c.height;
        const MovieColor colour = MovieColor::of(f);
        // The colour is held by value, so the frame can go before the checks. Freeing it here also
        // means that no check can leave the loop with the frame still allocated.
        av_frame_free(&f);
        EXPECT_EQ(colour.matrix, c.matrix) << c.tagged << " at " << c.height;
        EXPECT_EQ(colour.isFullRange(), c.full) << c.tagged << " at " << c.height;
    }
    EXPECT_EQ(MovieColor::forOutput(719).matrix, AVCOL_SPC_SMPTE170M);
    EXPECT_EQ(MovieColor::forOutput(720).primaries, AVCOL_PRI_BT709);
    EXPECT_FALSE(MovieColor::forOutput(1080).isFullRange());
}

// The leading dot is optional and case does not matter, but nothing is trimmed: "mp4 " with its
// trailing space names no container, just like an empty extension.
TEST(MovieContainer, ExtensionsNameTheirContainer) {
    const struct {
        const char *ext;
        std::optional<MovieContainer> container;
    } cases[] = {{"mov", MovieContainer::quickTime},
                 {".MP4", MovieContainer::mpeg4},
                 {"m4v", MovieContainer::m4v},
                 {".avi", std::nullopt},
                 {"", std::nullopt},
                 {"mp4 ", std::nullopt}};
    for (const auto &c : cases)
        EXPECT_EQ(movieContainerOfExtension(c.ext), c.container) << c.ext;
}

TEST(MovieRewrap, AQuickTimeMovieBecomesATrueMpeg4FileWithItsColourTags) {
    QTemporaryDir dir;
    // 720 lines makes the source bt709, so the tags expected below are those it was written with,
    // carried over to the new file.
    const std::string mov = writePatchMovie(dir, {1280, 720}, MovieContainer::quickTime);
    const std::string mp4 = dir.filePath("rewrapped.mp4").toStdString();
    std::string error;
    ASSERT_TRUE(MovieRewrap::rewrap(mov, mp4, false, &error)) << error;
    const QString file = QString::fromStdString(mp4);
    const MovieBoxes boxes = movieBoxes(file);
    EXPECT_EQ(boxes.brand, "isom");
    EXPECT_TRUE(boxes.indexFirst()) << boxes.order.join(' ').toStdString();
    // The range is expected first although the space is asked for first, because ffprobe prints
    // fields in its own order.
    EXPECT_EQ(movieColorProbe(file, "stream=color_space,color_range"),
              "color_range=tv\ncolor_space=bt709");
    expectMoviePatches(ffmpegFirstFrame(file, {1280, 720}), 6, "ffmpeg");
}
