// Reading a movie range frame by frame: the frame due at a time (against ffprobe's stamps and
// ffmpeg's own decode of that frame), the cached image, the range's ends, and images that
// outlive their reader.
#include "video/sources/SequentialFrameReader.h"

#include "MediaFixtures.h"
#include "platform/MovieReader.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <limits>
#include <sys/stat.h>

using namespace pictavo;
using pictavo::test::mediaFixture;
using pictavo::test::runTool;

namespace {

// ffmpeg's PSNR (dB, "inf" as 1000) of `image` against ffmpeg's own decode of the movie's
// first frame at or after `seconds` (`ffmpeg -ss … -frames:v 1`), both compared as RGB.
double psnrAgainstFfmpeg(const QImage &image, const std::filesystem::path &movie, double seconds) {
    // ffmpeg's decode of each frame is made once.
    static QTemporaryDir dir;
    const QString ours = dir.filePath("ours.png");
    const QString at = QString::number(seconds, 'f', 4);
    const QString theirs =
        dir.filePath(QString::fromStdString(movie.filename().string()) + "-" + at + ".png");
    if (!image.convertToFormat(QImage::Format_RGB888).save(ours))
        return 0;
    if (!QFile::exists(theirs)) {
        const QString decoded =
            runTool("ffmpeg", {"-hide_banner", "-loglevel", "error", "-ss", at, "-i",
                               QString::fromStdString(movie.string()), "-frames:v", "1", theirs});
        if (decoded.startsWith("FAILED")) {
            ADD_FAILURE() << decoded.toStdString();
            return 0;
        }
    }
    const QString log =
        runTool("ffmpeg",
                {"-hide_banner", "-i", ours, "-i", theirs, "-lavfi",
                 "[0:v]format=rgb24[a];[1:v]format=rgb24[b];[a][b]psnr", "-f", "null", "-"},
                true);
    const auto m = QRegularExpression("average:(inf|[0-9.]+)").match(log);
    if (!m.hasMatch()) {
        ADD_FAILURE() << log.toStdString();
        return 0;
    }
    return m.captured(1) == "inf" ? 1000 : m.captured(1).toDouble();
}

// The presentation times ffprobe reads for the movie's frames.
std::vector<double> ffprobeTimes(const std::filesystem::path &movie) {
    const QString out =
        runTool("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                            "frame=pts_time", "-of", "csv=p=0", QString::fromStdString(movie)});
    std::vector<double> times;
    for (const QString &line : out.split('\n', Qt::SkipEmptyParts))
        times.push_back(line.trimmed().toDouble());
    return times;
}

} // namespace

TEST(SequentialFrameReader, FrameDueAtATimeIsFfmpegsFrameInBothModes) {
    const auto movie = mediaFixture("bt709.mp4");
    const std::vector<double> stamps = ffprobeTimes(movie);
    ASSERT_EQ(stamps.size(), 90u);
    const struct {
        double ask, shown;
    } cases[] = {
        {0.984, stamps[30]}, // 1.0: within the 0.017 s tolerance
        {0.98, stamps[29]},  // 0.9667
    };
    EXPECT_DOUBLE_EQ(stamps[30], 1.0);
    EXPECT_NEAR(stamps[29], 0.966667, 1e-6);
    for (const bool zeroCopy : {false, true}) {
        for (const auto &c : cases) {
            auto reader = SequentialFrameReader::make(movie, 0, 2);
            ASSERT_TRUE(reader);
            reader->zeroCopy = zeroCopy;
            const auto image = reader->frame(c.ask);
            ASSERT_TRUE(image.has_value());
            EXPECT_NEAR(*reader->shownTime(), c.shown, 1e-6) << c.ask;
            EXPECT_EQ(image->size(), QSize(1280, 720));
            // Decoded with the movie's BT.709 matrix: a BT.601 decode of this picture stays
            // near 24 dB.
            EXPECT_GE(psnrAgainstFfmpeg(*image, movie, c.shown - 0.001), 45.0)
                << c.ask << (zeroCopy ? " zero copy" : " copy");
        }
    }
}

TEST(SequentialFrameReader, ReadsForwardFromAStartTimeToPastTheEndOfItsRange) {
    const auto movie = mediaFixture("bt709.mp4");
    // A start inside the movie: the reader seeks there and the first frame due is that one.
    auto later = SequentialFrameReader::make(movie, 2, 2.2);
    ASSERT_TRUE(later);
    ASSERT_TRUE(later->frame(2.0).has_value());
    EXPECT_NEAR(*later->shownTime(), 2.0, 1e-6);
    EXPECT_GE(psnrAgainstFfmpeg(*later->frame(2.0), movie, 1.999), 45.0);
    // Its range ends half a second after `to`: later times keep the range's last frame.
    ASSERT_TRUE(later->frame(10).has_value());
    EXPECT_NEAR(*later->shownTime(), 2.7, 1e-6);

    // A range of no length still reads 0.55 s: the frames up to 1.55 s.
    auto instant = SequentialFrameReader::make(movie, 1, 1);
    ASSERT_TRUE(instant);
    ASSERT_TRUE(instant->frame(10).has_value());
    EXPECT_NEAR(*instant->shownTime(), 46 / 30.0, 1e-6);

    // A negative start reads from 0.
    auto early = SequentialFrameReader::make(movie, -3, 2);
    ASSERT_TRUE(early);
    ASSERT_TRUE(early->frame(0).has_value());
    EXPECT_EQ(*early->shownTime(), 0);
    // Past the end of the movie: its last frame, for every later time.
    auto tail = SequentialFrameReader::make(movie, 2.5, 10);
    ASSERT_TRUE(tail);
    const auto last = tail->frame(50);
    ASSERT_TRUE(last.has_value());
    EXPECT_NEAR(*tail->shownTime(), 89 / 30.0, 1e-6);
    EXPECT_EQ(tail->frame(60)->cacheKey(), last->cacheKey());
}

TEST(SequentialFrameReader, TheSameFrameAskedAgainIsTheVerySameImage) {
    auto reader = SequentialFrameReader::make(mediaFixture("bt709.mp4"), 0, 2);
    ASSERT_TRUE(reader);
    const auto first = reader->frame(1.0);
    const auto again = reader->frame(1.0);
    const auto within = reader->frame(1.01); // still the frame stamped 1.0
    const auto next = reader->frame(1.04);
    ASSERT_TRUE(first && again && within && next);
    EXPECT_EQ(again->cacheKey(), first->cacheKey());
    EXPECT_EQ(within->cacheKey(), first->cacheKey());
    EXPECT_NE(next->cacheKey(), first->cacheKey());
}

TEST(SequentialFrameReader, ZeroCopyImageOutlivesItsReader) {
    const auto movie = mediaFixture("bt709.mp4");
    std::optional<QImage> shared, copied;
    {
        auto a = SequentialFrameReader::make(movie, 0, 1);
        auto b = SequentialFrameReader::make(movie, 0, 1);
        ASSERT_TRUE(a && b);
        a->zeroCopy = true;
        shared = a->frame(0.5);
        copied = b->frame(0.5);
    }
    ASSERT_TRUE(shared && copied);
    // Under AddressSanitizer a freed buffer would show here.
    EXPECT_EQ(*shared, *copied);
    EXPECT_EQ(shared->colorSpace(), copied->colorSpace());
}

TEST(SequentialFrameReader, NoReaderForWhatHoldsNoPictures) {
    EXPECT_FALSE(SequentialFrameReader::make(mediaFixture("sine.m4a"), 0, 1));
    EXPECT_FALSE(SequentialFrameReader::make(mediaFixture("missing.mp4"), 0, 1));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const auto movie = mediaFixture("untagged.mp4");
    EXPECT_FALSE(SequentialFrameReader::make(movie, nan, 1));
    EXPECT_FALSE(SequentialFrameReader::make(movie, 0, inf));
    EXPECT_FALSE(SequentialFrameReader::make(movie, -inf, 1));
    EXPECT_TRUE(SequentialFrameReader::make(movie, 0, 1));
    // A FIFO is not opened: reading it would wait for a writer.
    QTemporaryDir dir;
    const std::string fifo = dir.filePath("pipe.mp4").toStdString();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(SequentialFrameReader::make(fifo, 0, 1));
}

TEST(SequentialFrameReader, TimeThatIsNoNumberReadsNothing) {
    auto reader = SequentialFrameReader::make(mediaFixture("untagged.mp4"), 0, 1);
    ASSERT_TRUE(reader);
    EXPECT_FALSE(reader->frame(std::numeric_limits<double>::quiet_NaN()).has_value());
    ASSERT_TRUE(reader->frame(0.1).has_value());
    EXPECT_NEAR(*reader->shownTime(), 0.1, 1e-6);
}

TEST(SequentialFrameReader, TransparentMovieGivesPremultipliedPixels) {
    auto reader = SequentialFrameReader::make(mediaFixture("alpha.mov"), 0, 1);
    ASSERT_TRUE(reader);
    const auto image = reader->frame(0);
    ASSERT_TRUE(image.has_value());
    ASSERT_EQ(image->format(), QImage::Format_ARGB32_Premultiplied);
    const QRgb p = reinterpret_cast<const QRgb *>(image->constScanLine(10))[10];
    EXPECT_NEAR(qAlpha(p), 128, 1);
    EXPECT_NEAR(qRed(p), 128, 1); // straight red 255 would be no premultiplied pixel
    EXPECT_EQ(qGreen(p), 0);
}

TEST(SequentialFrameReader, ImagesCarryTheMoviesColourSpace) {
    auto tagged = SequentialFrameReader::make(mediaFixture("bt709.mp4"), 0, 1);
    auto untagged = SequentialFrameReader::make(mediaFixture("untagged.mp4"), 0, 1);
    ASSERT_TRUE(tagged && untagged);
    const auto a = tagged->frame(0);
    const auto b = untagged->frame(0);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(b->colorSpace(), QColorSpace(QColorSpace::SRgb));
    EXPECT_TRUE(a->colorSpace().isValid());
    EXPECT_EQ(a->colorSpace().primaries(), QColorSpace::Primaries::SRgb); // BT.709's
    EXPECT_NE(a->colorSpace(), QColorSpace(QColorSpace::SRgb));           // its own curve
}

TEST(MovieReaderTransform, DisplayMatrixIsThePreferredTransform) {
    std::string error;
    const auto rotated = MovieReader::open(mediaFixture("rotated.mp4"), &error);
    const auto plain = MovieReader::open(mediaFixture("bt709.mp4"), &error);
    ASSERT_TRUE(rotated && plain) << error;
    EXPECT_TRUE(plain->preferredTransform().isIdentity());
    const QTransform t = rotated->preferredTransform();
    EXPECT_FALSE(t.isIdentity());
    // A quarter turn: the unit x axis lands on the y axis.
    const QPointF x = t.map(QPointF(1, 0)) - t.map(QPointF(0, 0));
    EXPECT_NEAR(std::abs(x.y()), 1, 1e-6);
    EXPECT_NEAR(x.x(), 0, 1e-6);
}
