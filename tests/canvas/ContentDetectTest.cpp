/*
 * Checks that the content of a capture is located, balanced and cropped correctly, using drawn
 * images whose content box is known in advance. A shared helper draws a mock window at chosen
 * margins, and the result goes to the detector, to the balancing step that turns margins into a
 * new frame, or to the crop. The plane fit and the mask measurement are tested alone on generated
 * samples. Random input uses fixed seeds, so failures can be repeated. The last test compares the
 * detected box with ImageMagick's trim and is skipped where that is not installed.
 */
#include "canvas/layout/ContentDetect.h"
#include "canvas/layout/CardOutline.h"

#include <QColor>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

namespace pictavo {
namespace {

using namespace ContentDetect;

// A "window" with a title bar, text lines and a button on a plain background, at the given
// margins (left, right, top, bottom) of a W × H capture.
QImage windowOnPlain(int W, int H, int l, int r, int t, int b, QColor bg = QColor(240, 240, 240)) {
    QImage img(W, H, QImage::Format_ARGB32_Premultiplied);
    img.fill(bg);
    QPainter p(&img);
    // The margins fix the expected content box: a 400 x 300 capture with 10/30/20/20 has its
    // window at (10, 20), 360 x 260 in size.
    const QRect win(l, t, W - l - r, H - t - b);
    p.fillRect(win, QColor(30, 34, 44));
    p.fillRect(QRect(win.x(), win.y(), win.width(), 22), QColor(60, 64, 72));
    for (int i = 0; i < 6; ++i)
        p.fillRect(QRect(win.x() + 16, win.y() + 36 + i * 18, win.width() / 2 + i * 7, 8),
                   QColor(200, 210, 220));
    p.fillRect(QRect(win.right() - 70, win.bottom() - 34, 56, 22), QColor(0, 122, 255));
    return img;
}

TEST(ContentDetect, BalancedRectOnPlainBackgrounds) {
    struct Case {
        const char *name;
        int l, r, t, b;
        std::optional<QRectF> rectPx; // in pixels; points are pixels / 2 below
    };
    // For "top heavy" the average margin is (20 + 20 + 60 + 10) / 4 = 27.5. Around the 360 x 230
    // window at (20, 60) that gives the origin (-7.5, 32.5) and the size 415 x 285. A negative
    // origin means the new frame reaches beyond the capture.
    const Case cases[] = {
        // margins 10/30/20/20: average 20 on every side, 10 beyond the left edge
        {"uneven", 10, 30, 20, 20, QRectF(-10, 0, 400, 300)},
        {"even", 20, 20, 20, 20, std::nullopt},
        {"within two pixels", 20, 22, 21, 19, std::nullopt},
        {"top heavy", 20, 20, 60, 10, QRectF(-7.5, 32.5, 415, 285)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage img = windowOnPlain(400, 300, c.l, c.r, c.t, c.b);
        // The 400 x 300 pixel image is declared as 200 x 150 points, and the rectangle comes back
        // in points, hence the halving of the expected values below.
        const Balance bal = computeBalancedRect(img, QSizeF(200, 150));
        ASSERT_TRUE(bal.bg);
        ASSERT_TRUE(bal.plane) << "a plain border fits its plane";
        EXPECT_EQ((*bal.bg)[0], 240);
        EXPECT_FALSE(bal.clipped);
        // This must be an assertion that stops the test, because the checks below dereference the
        // rectangle.
        ASSERT_EQ(bal.rect.has_value(), c.rectPx.has_value());
        if (c.rectPx) {
            const QRectF want(c.rectPx->x() / 2, c.rectPx->y() / 2, c.rectPx->width() / 2,
                              c.rectPx->height() / 2);
            EXPECT_NEAR(bal.rect->x(), want.x(), 1e-9);
            EXPECT_NEAR(bal.rect->y(), want.y(), 1e-9);
            EXPECT_NEAR(bal.rect->width(), want.width(), 1e-9);
            EXPECT_NEAR(bal.rect->height(), want.height(), 1e-9);
        }
    }
}

// One image is a single flat colour, one is only 8 pixels wide although it holds a 6 x 38 window,
// and one is fully transparent. An empty result is the required answer for each, from all three
// functions.
TEST(ContentDetect, DetectorsThatFindNothing) {
    QImage plain(300, 200, QImage::Format_ARGB32_Premultiplied);
    plain.fill(QColor(12, 90, 200));
    QImage tiny = windowOnPlain(8, 40, 1, 1, 1, 1);
    QImage clear(60, 60, QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    for (const QImage *img : {&plain, &tiny, &clear}) {
        EXPECT_FALSE(detectContent(*img));
        EXPECT_FALSE(computeBalancedRect(*img, img->size()).rect);
        EXPECT_FALSE(CardOutline::imageContentCropRect(*img));
    }
}

TEST(ContentDetect, TransparentBorderGivesTheOpaqueBox) {
    QImage img(200, 160, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    // The temporary painter is destroyed at the end of this statement, so the drawing is finished
    // before detection reads the image.
    QPainter(&img).fillRect(QRect(30, 20, 100, 90), QColor(50, 60, 70));
    const auto det = detectContent(img);
    ASSERT_TRUE(det);
    EXPECT_EQ(det->bbox, (PixBBox{30, 20, 100, 90}));
    // The centroid is a mean of pixel indices: columns 30 to 129 average 79.5 and rows 20 to 109
    // average 64.5, half a pixel less than the centre of the box.
    EXPECT_NEAR(det->cx, 79.5, 1e-9);
    EXPECT_NEAR(det->cy, 64.5, 1e-9);
    EXPECT_FALSE(det->uniformBG);
    EXPECT_FALSE(det->plane);
    const Balance bal = computeBalancedRect(img, img.size());
    // With a transparent border there is no colour to sample; the background is reported as white,
    // and no plane is given.
    EXPECT_EQ(*bal.bg, (std::array<int, 3>{255, 255, 255}));
    EXPECT_FALSE(bal.plane);
    ASSERT_TRUE(bal.rect);
    // Centred on the centroid with the smallest margin (20 at the top) on every side.
    EXPECT_NEAR(bal.rect->center().x(), 79.5, 1e-9);
    EXPECT_NEAR(bal.rect->top(), 0, 1e-9);
}

TEST(ContentDetect, FitBGPlaneRecoversAPlaneWithOutliers) {
    // Three numbers belong to each channel: its constant, then its two slopes.
    const BGPlane truth{120, 40, -25, 60, -10, 30, 200, 5, -50};
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> pos(0, 1), noise(-1.5, 1.5), wild(0, 255);
    std::vector<double> u, v, r, g, b;
    for (int i = 0; i < 500; ++i) {
        u.push_back(pos(rng));
        v.push_back(pos(rng));
        const auto p = evalPlane(truth, u.back(), v.back());
        // An outlier keeps its position but gets random values in all channels. Blue averages
        // about 177 on the plane and the random values about 127, so a plain least squares fit
        // would end up some ten levels low. The tolerance of 0.5 below therefore needs a fit that
        // discounts outliers.
        const bool outlier = i % 5 == 0; // 20 %
        r.push_back(outlier ? wild(rng) : p[0] + noise(rng));
        g.push_back(outlier ? wild(rng) : p[1] + noise(rng));
        b.push_back(outlier ? wild(rng) : p[2] + noise(rng));
    }
    const BGPlane fit = fitBGPlane(u, v, r, g, b);
    for (double uu : {0.0, 0.5, 1.0})
        for (double vv : {0.0, 0.5, 1.0}) {
            const auto want = evalPlane(truth, uu, vv), got = evalPlane(fit, uu, vv);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(got[std::size_t(c)], want[std::size_t(c)], 0.5) << uu << "," << vv;
        }
    // Fewer than six samples: flat planes at the channel means.
    const BGPlane flat = fitBGPlane({0, 1}, {0, 1}, {10, 20}, {0, 0}, {255, 255});
    // Red 10 and 20 average 15, and the slopes stay zero although red rises between the two
    // samples.
    EXPECT_EQ(flat, (BGPlane{15, 0, 0, 0, 0, 0, 255, 0, 0}));
}

TEST(ContentDetect, MaskBoxScalesToTheTarget) {
    std::vector<float> mask(10 * 5, 0);
    for (int y = 1; y <= 2; ++y)
        for (int x = 2; x <= 5; ++x)
            mask[std::size_t(y * 10 + x)] = 0.8f;
    // The mask is 10 x 5 cells and the target 100 x 50, so a cell is 10 units wide and high.
    // Columns 2 to 5 and rows 1 to 2 become the box (20, 10, 40, 20). The mean indices 3.5 and 1.5
    // are scaled the same way, to 35 and 15.
    const auto bc = bboxCentroidFromMask(mask, 10, 5, 100, 50);
    ASSERT_TRUE(bc);
    EXPECT_EQ(bc->bbox, (PixBBox{20, 10, 40, 20}));
    EXPECT_NEAR(bc->cx, 35, 1e-9);
    EXPECT_NEAR(bc->cy, 15, 1e-9);
    // Cells at exactly 0.5 give no box, while those at 0.8 above do.
    EXPECT_FALSE(bboxCentroidFromMask(std::vector<float>(50, 0.5f), 10, 5, 100, 50));
}

TEST(ContentDetect, BusyBorderFindsTheSubjectAndFlagsAClippedEdge) {
    // Noisy "photograph" with a bright subject touching the left edge.
    QImage img(320, 240, QImage::Format_ARGB32_Premultiplied);
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> d(40, 140);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(d(rng), d(rng) / 2, d(rng)));
    QPainter(&img).fillRect(QRect(0, 70, 120, 100), QColor(255, 250, 120));
    const auto det = detectContent(img);
    ASSERT_TRUE(det);
    EXPECT_FALSE(det->uniformBG);
    EXPECT_FALSE(det->plane);
    // The bounds are loose because noise can shift the detected edges: the box has to start within
    // 4 pixels of the left side and the centroid has to lie in the left half.
    EXPECT_LE(det->bbox.x, 4);
    EXPECT_LT(det->cx, 160);
    const Balance bal = computeBalancedRect(img, img.size());
    EXPECT_TRUE(bal.clipped);
    EXPECT_FALSE(bal.plane);
}

TEST(ContentDetect, CropRectKeepsTheSmallestMargin) {
    const auto crop = CardOutline::imageContentCropRect(windowOnPlain(400, 300, 10, 30, 20, 20));
    ASSERT_TRUE(crop);
    // The smallest margin is 10 on the left, so 10 is kept on all sides of the 360 x 260 window:
    // 380 x 280 starting at (0, 10). Margins of 14 to 16 count as even and give no crop.
    EXPECT_EQ(*crop, QRectF(0, 10, 380, 280));
    EXPECT_FALSE(CardOutline::imageContentCropRect(windowOnPlain(400, 300, 15, 15, 16, 14)));
}

// ImageMagick's fuzzy trim finds the same box on captures of windows over gentle backgrounds.
TEST(ContentDetect, AgreesWithImageMagickTrim) {
    // The pipeline's status is that of grep, so the test is also skipped when convert exists but
    // is another program.
    if (std::system("convert -version 2>/dev/null | grep -q ImageMagick") != 0)
        GTEST_SKIP() << "ImageMagick is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        int W, H, l, r, t, b;
        QColor bg;
    };
    const Case cases[] = {
        {640, 400, 40, 90, 30, 55, QColor(255, 255, 255)},
        {1280, 800, 200, 120, 64, 150, QColor(236, 239, 244)},
        {900, 900, 12, 300, 250, 9, QColor(28, 28, 30)},
        {1440, 900, 333, 333, 100, 100, QColor(0, 99, 160)},
    };
    int i = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(i);
        const QImage img = windowOnPlain(c.W, c.H, c.l, c.r, c.t, c.b, c.bg);
        const QString path = dir.filePath(QString("shot%1.png").arg(i++));
        ASSERT_TRUE(img.save(path));
        // The %@ format prints the trim box as width x height + x + y without writing an image,
        // and the fuzz lets nearby colours count as background.
        const std::string cmd = "convert '" + path.toStdString() + "' -fuzz 8% -format '%@' info:";
        FILE *pipe = popen(cmd.c_str(), "r");
        ASSERT_TRUE(pipe);
        char buf[128] = {};
        const bool read = std::fgets(buf, sizeof buf, pipe) != nullptr;
        // The pipe is closed before the read is asserted, so a failed read does not leave it open.
        pclose(pipe);
        ASSERT_TRUE(read);
        int w = 0, h = 0, x = 0, y = 0;
        ASSERT_EQ(std::sscanf(buf, "%dx%d+%d+%d", &w, &h, &x, &y), 4) << buf;
        const auto det = detectContent(img);
        ASSERT_TRUE(det);
        EXPECT_NEAR(det->bbox.x, x, 1);
        EXPECT_NEAR(det->bbox.y, y, 1);
        // A size depends on two edges, each of which may be off by one pixel, so it is allowed
        // twice the tolerance of a position.
        EXPECT_NEAR(det->bbox.w, w, 2);
        EXPECT_NEAR(det->bbox.h, h, 2);
    }
}

} // namespace
} // namespace pictavo
