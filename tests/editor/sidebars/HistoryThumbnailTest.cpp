/*
 * Tests how pictures, GIFs and movies become small history thumbnails, and how those are then
 * cached, loaded in the background and served by the menu's path copying. The decode tests put
 * files into a temporary folder, made by Qt, by ffmpeg and gifsicle or byte by byte, and check the
 * image and pixelSize that decodeHistoryThumbnail returns for them. Files that claim a huge canvas
 * or really have one are decoded inside costOf, which watches the process's resident memory so
 * that a full-size decode shows up. Tests that need the external tools are skipped when the first
 * runs of them fail. The loader test also looks into the shared thumbnail cache, whose contents
 * outlive the loader.
 */
#include "editor/sidebars/HistoryThumbnail.h"
#include "../../support/EventuallyTrue.h"
#include "editor/sidebars/HistoryMenuCommands.h"
#include "editor/sidebars/HistoryThumbCache.h"
#include "editor/sidebars/HistoryThumbLoader.h"
#include "platform/ThumbnailRead.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <thread>
#include <zlib.h>

namespace pictavo {
namespace {

namespace fs = std::filesystem;
using HistoryThumbnails::decodeHistoryThumbnail;

// Runs a tool of the field; false when it is missing or fails.
bool runTool(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    // A tool still running after 60 seconds counts as failed too, and so does one that crashed,
    // whatever its exit code.
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

fs::path pathIn(const QTemporaryDir &dir, const char *name) {
    return fs::path(dir.filePath(QString::fromUtf8(name)).toStdString());
}

QImage solid(int w, int h, QColor c) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(c);
    return image;
}

// A pixel of the badge's dark disc next to the triangle: darker than the picture there.
bool hasPlayBadge(const QImage &thumb, const QImage &plain) {
    // The probe lies left of the centre by 13% of the shorter side: in a 320 x 240 thumbnail
    // int(31.2) = 31, so the point is (129, 120). Both images must have the same size, because the
    // same point is read from each.
    const QPoint p(thumb.width() / 2 - int(0.13 * std::min(thumb.width(), thumb.height())),
                   thumb.height() / 2);
    // The margin of 40 grey levels keeps scaling and compression noise from passing as a badge. It
    // also means the plain picture must be brighter than 40 at that point for a badge to be found
    // at all.
    return qGray(thumb.pixel(p)) + 40 < qGray(plain.pixel(p));
}

TEST(HistoryThumbnail, PicturesDecodeSmallWithTheFileSizeAndGifsWithMoreFramesGetABadge) {
    QTemporaryDir dir;
    const fs::path png = pathIn(dir, "shot.png");
    ASSERT_TRUE(solid(1200, 600, QColor(200, 200, 200)).save(QString::fromStdString(png.string())));
    const auto t = decodeHistoryThumbnail(png, 240);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->image.size(), QSize(240, 120));
    EXPECT_EQ(t->pixelSize, QSize(1200, 600));
    // A small picture is not enlarged.
    const fs::path small = pathIn(dir, "small.png");
    ASSERT_TRUE(solid(50, 30, Qt::red).save(QString::fromStdString(small.string())));
    EXPECT_EQ(decodeHistoryThumbnail(small, 240)->image.size(), QSize(50, 30));

    const fs::path one = pathIn(dir, "one.gif");
    const fs::path two = pathIn(dir, "two.gif");
    const QString frameA = dir.filePath("a.gif"), frameB = dir.filePath("b.gif");
    ASSERT_TRUE(solid(100, 100, QColor(220, 220, 220)).save(dir.filePath("a.png")));
    ASSERT_TRUE(solid(100, 100, QColor(230, 230, 230)).save(dir.filePath("b.png")));
    // ffmpeg turns each PNG into a GIF of one frame, and gifsicle then joins them, so one.gif
    // holds frame a and two.gif holds a followed by b.
    if (!runTool("ffmpeg", {"-loglevel", "error", "-y", "-i", dir.filePath("a.png"), frameA}) ||
        !runTool("ffmpeg", {"-loglevel", "error", "-y", "-i", dir.filePath("b.png"), frameB}) ||
        !runTool("gifsicle", {"-o", QString::fromStdString(one.string()), frameA}) ||
        !runTool("gifsicle", {"-o", QString::fromStdString(two.string()), frameA, frameB}))
        GTEST_SKIP() << "ffmpeg or gifsicle is missing";
    const auto still = decodeHistoryThumbnail(one, 240);
    const auto moving = decodeHistoryThumbnail(two, 240);
    ASSERT_TRUE(still && moving);
    EXPECT_FALSE(hasPlayBadge(still->image, still->image.convertToFormat(QImage::Format_RGB32)));
    // Both GIFs start with the same frame, so the still one serves as the picture without a badge.
    // At a grey of 220 the badge must bring the probed pixel below 180.
    EXPECT_TRUE(hasPlayBadge(moving->image, still->image));
    EXPECT_EQ(moving->pixelSize, QSize(100, 100));
}

TEST(HistoryThumbnail, BrokenEmptyAndOversizedFilesGiveNone) {
    QTemporaryDir dir;
    const fs::path good = pathIn(dir, "good.png");
    ASSERT_TRUE(solid(300, 300, Qt::blue).save(QString::fromStdString(good.string())));
    QFile in(QString::fromStdString(good.string()));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    // The file closes when the lambda returns, so the bytes are written out before the path
    // reaches the decoder.
    auto write = [&](const char *name, const QByteArray &data) {
        const fs::path p = pathIn(dir, name);
        QFile f(QString::fromStdString(p.string()));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return p;
    };
    // A PNG header that claims 100000 × 100000, followed by nothing sensible.
    QByteArray huge = bytes.left(33);
    // PNG stores its numbers with the highest byte first, hence the shift from 24 down to 0.
    auto put32 = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            huge[at + i] = char((v >> (24 - 8 * i)) & 0xff);
    };
    // In a PNG the width starts at byte 16 and the height at byte 20, right after the signature
    // and the length and type of IHDR.
    put32(16, 100000);
    put32(20, 100000);
    huge.append(bytes.mid(33));
    HistoryThumbCache cache;
    for (const fs::path &p :
         {write("truncated.png", bytes.left(bytes.size() / 2)), write("empty.png", {}),
          write("huge.png", huge), pathIn(dir, "missing.png")}) {
        SCOPED_TRACE(p.string());
        EXPECT_FALSE(decodeHistoryThumbnail(p, 240));
    }
    EXPECT_FALSE(decodeHistoryThumbnail(write("text.mp4", "not a movie"), 240));
}

// The resident memory of this process in MB, from /proc.
double residentMB() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    // The second field counts resident pages, taken here as 4096 bytes each: 25600 pages give 100
    // MB. The result is 0 when that field is missing.
    return fields.size() > 1 ? fields[1].toDouble() * 4096 / (1024.0 * 1024.0) : 0;
}

// What a call costs: the most resident memory it added while it ran (sampled every
// millisecond on another thread).
struct Cost {
    double peakMB = 0;
};
// The work runs on the calling thread and only the sampling on another, so counters kept per
// thread can still be read around this call.
template <class Work> Cost costOf(Work &&work) {
    const double base = residentMB();
    std::atomic<bool> done{false};
    std::atomic<double> peak{0};
    std::thread sampler([&] {
        while (!done) {
            // Loading and then storing the peak is not one atomic step, but the sampler is its
            // only writer, so no value is lost.
            peak = std::max(peak.load(), residentMB() - base);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    work();
    done = true;
    sampler.join();
    // One more sample after the join covers work that ended before the sampler got a turn. It sees
    // only memory still held by then.
    return {std::max(peak.load(), residentMB() - base)};
}

// Lowest byte first, as GIF and BMP store numbers: 11000 is 0x2AF8 and becomes F8 2A. Bits above
// the lower 16 are dropped.
QByteArray le16(int v) {
    return QByteArray(1, char(v & 0xff)) + QByteArray(1, char((v >> 8) & 0xff));
}

// Highest byte first, as PNG stores numbers: 19000 becomes 00 00 4A 38.
QByteArray be32(quint32 v) {
    QByteArray out;
    for (int i = 0; i < 4; ++i)
        out += char((v >> (24 - 8 * i)) & 0xff);
    return out;
}

// A few bytes whose header claims a canvas within the capture limit yet far too large to decode
// for a thumbnail: each is refused or read small, at once, without allocating the canvas.
TEST(HistoryThumbnail, TinyFilesClaimingHugeCanvasesCostNeitherMemoryNorTime) {
    QTemporaryDir dir;
    // 23 bytes: a GIF screen and frame of 11000 x 11000 with no picture data.
    const QByteArray gif = "GIF89a" + le16(11000) + le16(11000) + QByteArray(3, '\0') + "," +
                           le16(0) + le16(0) + le16(11000) + le16(11000) + QByteArray(1, '\0');
    // A 1 x 1 screen whose frame claims 11000 x 11000.
    const QByteArray gifFrame = "GIF89a" + le16(1) + le16(1) + QByteArray(3, '\0') + "," + le16(0) +
                                le16(0) + le16(11000) + le16(11000) + QByteArray(1, '\0');
    // A PNG signature and header of 19000 x 19000 RGBA, then an empty IDAT.
    QByteArray ihdr = be32(19000) + be32(19000) + QByteArray("\x08\x06\0\0\0", 5);
    // The length counts the data alone, while the checksum covers the type and the data. Both must
    // be right for a reader to accept the chunk and get as far as the claimed size.
    const auto chunk = [](const char *type, const QByteArray &data) {
        QByteArray body = QByteArray(type) + data;
        return be32(quint32(data.size())) + body +
               be32(quint32(
                   crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))));
    };
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) +
                           chunk("IDAT", QByteArray()) + chunk("IEND", QByteArray());
    // A BMP of 15000 x 15000 at 32 bits with no pixels.
    QByteArray bmp = "BM" + QByteArray(12, '\0');
    QByteArray info(40, '\0');
    info[0] = 40;
    // Width and height are 32-bit fields at offsets 4 and 8, so the second le16 supplies their
    // upper half.
    info.replace(4, 4, le16(15000) + le16(0));
    info.replace(8, 4, le16(15000) + le16(0));
    info[12] = 1;
    info[14] = 32;
    bmp += info;
    // Byte 10 tells where the pixels start: 14 + 40 = 54, which is exactly the end of this file.
    bmp[10] = char(bmp.size());
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"screen.gif", gif}, {"frame.gif", gifFrame}, {"claim.png", png}, {"claim.bmp", bmp}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path p = pathIn(dir, c.name);
        QFile f(QString::fromStdString(p.string()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        // The file object lives on through the decode below, so it must be closed here for its
        // buffered bytes to reach the disk.
        f.close();
        std::optional<HistoryThumbnail> t;
        // No row is read where the file holds none: a reader that went on through the 19,000
        // rows the PNG claims would sum them in one row's memory, for seconds.
        const std::uint64_t rowsBefore = ThumbnailRead::pngRowsReadOnThisThread();
        const Cost cost = costOf([&] { t = decodeHistoryThumbnail(p, 240); });
        EXPECT_EQ(ThumbnailRead::pngRowsReadOnThisThread() - rowsBefore, 0u);
        // At 4 bytes a pixel the smallest claimed canvas, 11000 x 11000, would take about 484 MB
        // and the PNG's about 1444 MB, so 100 MB tells them clearly from a small read.
        EXPECT_LT(cost.peakMB, 100);
        if (t) {
            EXPECT_LE(std::max(t->image.width(), t->image.height()), 240);
        }
    }
}

// Large real pictures still get thumbnails, decoded scaled (PNG a row at a time, JPEG by its
// decoder), never at their full size.
TEST(HistoryThumbnail, LargePicturesAreDecodedScaledNotWhole) {
    QTemporaryDir dir;
    // 12000 x 2000 (96 MB at full size): red on the left half, blue on the right.
    QImage halves(12000, 2000, QImage::Format_Indexed8);
    // Entry 0 is red and entry 1 blue. With one byte a pixel the source takes 24 MB here, and each
    // row can be filled as plain bytes.
    halves.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    for (int y = 0; y < halves.height(); ++y) {
        uchar *line = halves.scanLine(y);
        std::fill(line, line + 6000, 0);
        std::fill(line + 6000, line + 12000, 1);
    }
    const fs::path png = pathIn(dir, "wide.png");
    ASSERT_TRUE(halves.save(QString::fromStdString(png.string())));
    const fs::path jpg = pathIn(dir, "wide.jpg");
    ASSERT_TRUE(halves.convertToFormat(QImage::Format_RGB32)
                    .save(QString::fromStdString(jpg.string()), "JPEG", 90));
    halves = QImage();
    for (const fs::path &p : {png, jpg}) {
        SCOPED_TRACE(p.filename().string());
        std::optional<HistoryThumbnail> t;
        const Cost cost = costOf([&] { t = decodeHistoryThumbnail(p, 240); });
        ASSERT_TRUE(t);
        // A full decode to 32 bits would need the whole 96 MB and break this limit.
        EXPECT_LT(cost.peakMB, 60);
        EXPECT_EQ(t->image.size(), QSize(240, 40));
        EXPECT_EQ(t->pixelSize, QSize(12000, 2000));
        // One thumbnail pixel stands for 50 source pixels, so these points lie near x = 1500 and
        // 10500, far from the seam at 6000. The wide colour limits leave room for JPEG loss.
        const QRgb left = t->image.pixel(30, 20), right = t->image.pixel(210, 20);
        EXPECT_GT(qRed(left), 200);
        EXPECT_LT(qBlue(left), 60);
        EXPECT_GT(qBlue(right), 200);
        EXPECT_LT(qRed(right), 60);
    }
}

TEST(HistoryThumbnail, PostersComeFirstAndNeverGetNarrowerThanAOneInTwentyAspect) {
    QTemporaryDir dir;
    const fs::path movie = pathIn(dir, "clip.mp4");
    // The movie is an empty file, so a thumbnail can come only from the poster, a hidden file
    // beside it named after the movie.
    QFile(QString::fromStdString(movie.string())).open(QIODevice::WriteOnly);
    ASSERT_TRUE(solid(10, 4000, Qt::darkGreen).save(dir.filePath(".clip.mp4.pvposter.png")));
    const auto t = decodeHistoryThumbnail(movie, 240);
    ASSERT_TRUE(t);
    // The poster's aspect of 10 / 4000 = 0.0025 is raised to 0.05, and 240 x 0.05 = 12.
    EXPECT_EQ(t->image.size(), QSize(12, 240));
    // The row tells the picture's own size, not the thumbnail's.
    EXPECT_EQ(t->pixelSize, QSize(10, 4000));
    EXPECT_EQ(HistoryThumbnails::downscaleSize(240, 0.001), QSize(12, 240));
    // 10 x 0.05 would be half a pixel; the expected width of 2 shows that the result has a lower
    // bound.
    EXPECT_EQ(HistoryThumbnails::downscaleSize(10, 0.05), QSize(2, 10));
    // A poster within the size is used as it is.
    ASSERT_TRUE(solid(200, 100, Qt::darkGreen).save(dir.filePath(".clip.mp4.pvposter.png")));
    // The poster was replaced under the same path, so this also fails if decoding kept the earlier
    // result.
    EXPECT_EQ(decodeHistoryThumbnail(movie, 240)->image.size(), QSize(200, 100));
}

// Peak signal-to-noise ratio in decibels over the three colour channels; higher means more alike.
// A difference of 1 in every channel gives about 48. Identical images give 99, which avoids
// dividing by zero.
double psnr(const QImage &a, const QImage &b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32).scaled(x.size());
    double sum = 0;
    for (int j = 0; j < x.height(); ++j)
        for (int i = 0; i < x.width(); ++i) {
            const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
            for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)})
                sum += double(d) * d;
        }
    const double mse = sum / (3.0 * x.width() * x.height());
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

TEST(HistoryThumbnail, AMovieShowsItsFrameAtPointTwoSecondsWithABadge) {
    QTemporaryDir dir;
    const QString movie = dir.filePath("clip.mp4");
    if (!runTool("ffmpeg",
                 {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                  "testsrc2=size=320x240:rate=25:duration=1", "-pix_fmt", "yuv420p", movie}))
        GTEST_SKIP() << "ffmpeg is missing";
    // At 25 frames a second, 0.2 seconds is frame 5 counted from 0. The tool has just worked, so a
    // failure here is an error and no reason to skip.
    ASSERT_TRUE(runTool("ffmpeg", {"-loglevel", "error", "-y", "-ss", "0.2", "-i", movie,
                                   "-frames:v", "1", dir.filePath("ref.png")}));
    // At the movie's own size the frame is compared pixel for pixel, not two scalers.
    const auto t = decodeHistoryThumbnail(movie.toStdString(), 320);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->image.size(), QSize(320, 240));
    EXPECT_EQ(t->pixelSize, QSize(320, 240));
    // Smaller than the movie, the thumbnail still tells the movie's size, as a picture's does.
    const auto small = decodeHistoryThumbnail(movie.toStdString(), 240);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->image.size(), QSize(240, 180));
    EXPECT_EQ(small->pixelSize, QSize(320, 240));
    const QImage ref(dir.filePath("ref.png"));
    // Outside the badge the frame matches ffmpeg's own; the badge darkens the centre.
    QImage masked = t->image.convertToFormat(QImage::Format_RGB32);
    QImage refMasked = ref.convertToFormat(QImage::Format_RGB32);
    // The square covers x 120 to 199 and y 80 to 159. Blacked out in both images it adds no error
    // but still counts in the mean; being a twelfth of the picture, it lifts the result by only
    // about 0.4 dB.
    const QRect badge(160 - 40, 120 - 40, 80, 80);
    for (int y = badge.top(); y <= badge.bottom(); ++y)
        for (int x = badge.left(); x <= badge.right(); ++x)
            masked.setPixel(x, y, 0), refMasked.setPixel(x, y, 0);
    EXPECT_GT(psnr(masked, refMasked), 35);
    // Painting the mask detached the copies, so the thumbnail itself still has its badge here.
    EXPECT_TRUE(hasPlayBadge(t->image, ref));
}

TEST(HistoryThumbCache, FirstInFirstOutPastTheCap) {
    HistoryThumbCache cache;
    for (int i = 0; i < 200; ++i)
        cache.insert(QString::number(i), {QImage(2, 2, QImage::Format_RGB32), {2, 2}});
    // Reading and replacing keep the order.
    EXPECT_TRUE(cache.find("0"));
    cache.insert("0", {QImage(4, 4, QImage::Format_RGB32), {4, 4}});
    EXPECT_EQ(cache.order().front(), "0");
    EXPECT_EQ(cache.find("0")->pixelSize, QSize(4, 4));
    // This is entry 201 and pushes out the oldest. Had the find or the replacement above moved "0"
    // to the back, "1" would be gone instead.
    cache.insert("200", {});
    EXPECT_EQ(cache.size(), 200u);
    EXPECT_FALSE(cache.contains("0"));
    EXPECT_TRUE(cache.contains("1"));
    EXPECT_TRUE(cache.contains("200"));

    cache.raiseCapFor(400);
    EXPECT_EQ(cache.cap(), 450u);
    // The cap stops at largestCap, and the smaller request after it does not lower it again.
    cache.raiseCapFor(5000);
    EXPECT_EQ(cache.cap(), HistoryThumbCache::largestCap);
    cache.raiseCapFor(10);
    EXPECT_EQ(cache.cap(), HistoryThumbCache::largestCap);
    EXPECT_EQ(HistoryThumbCache::key("/a/b.png", 12.5), "/a/b.png@12.5");
}

TEST(HistoryThumbLoader, DecodesOffTheMainThreadAndCachesOnlyWhatDecoded) {
    QTemporaryDir dir;
    const fs::path png = pathIn(dir, "a.png");
    const fs::path bad = pathIn(dir, "b.png");
    ASSERT_TRUE(solid(480, 240, Qt::gray).save(QString::fromStdString(png.string())));
    QFile(QString::fromStdString(bad.string())).open(QIODevice::WriteOnly);
    HistoryThumbLoader loader;
    std::vector<HistoryThumbLoader::Result> got;
    bool stale = false;
    // The second load follows at once and replaces this one, whose callback must then never run.
    loader.load({png}, 240, [&](const auto &) { stale = true; });
    loader.load({png, bad}, 240, [&](const auto &r) { got = r; });
    ASSERT_EVENTUALLY_EQ(got.size(), std::size_t(2), 10000);
    // Keeps handling events a little longer, so that a late callback of the first load would still
    // be caught.
    QTest::qWait(50);
    EXPECT_FALSE(stale);
    // Results come in the order of the request, and a file that failed keeps its place and key
    // without a thumbnail.
    ASSERT_TRUE(got[0].thumbnail);
    EXPECT_FALSE(got[1].thumbnail);
    EXPECT_TRUE(HistoryThumbCache::shared().contains(got[0].key));
    EXPECT_FALSE(HistoryThumbCache::shared().contains(got[1].key));
}

TEST(HistoryMenuCommands, CopyPathPutsOneLinePerFileAndOtherDataDoesNothing) {
    // The space and the umlaut show that paths are copied as plain text, not percent-encoded as in
    // a URL.
    const QList<QUrl> urls = {QUrl::fromLocalFile("/tmp/a.png"),
                              QUrl::fromLocalFile("/tmp/b c.png"),
                              QUrl::fromLocalFile("/tmp/ü.png")};
    std::vector<QString> toasts;
    auto toast = [&](const QString &t, double) { toasts.push_back(t); };
    // Data that is not a list of URLs is refused with false before any toast is shown.
    EXPECT_FALSE(HistoryMenuCommands::historyMenuCopyPath(QVariant(QStringLiteral("x")), toast));
    EXPECT_TRUE(toasts.empty());
    ASSERT_TRUE(HistoryMenuCommands::historyMenuCopyPath(QVariant::fromValue(urls), toast));
    EXPECT_EQ(QApplication::clipboard()->text(), "/tmp/a.png\n/tmp/b c.png\n/tmp/ü.png");
    EXPECT_EQ(toasts.size(), 1u);
    EXPECT_FALSE(HistoryMenuCommands::historyMenuRevealInFinder(QVariant(42)));
}

} // namespace
} // namespace pictavo
