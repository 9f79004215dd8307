/*
 * Checks the rendered hue and saturation wheel pixel by pixel, the cache in front of it, and the
 * conversions between pointer positions, HSV and RGB. The first test takes its expected colours
 * from a Python script, so it needs python3 on the machine and passes pixel positions through a
 * temporary file. Image rows count downwards while hue turns upwards from the right, so the
 * vertical axis is flipped wherever a pixel becomes an angle.
 */
#include "kit/color/picker/WheelImage.h"
#include "kit/color/picker/Hsv.h"
#include "kit/color/picker/PickerGeometry.h"

#include "ColorTestSupport.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

using namespace pictavo;

// 1,000 pixels of a 416-pixel wheel against Python's colorsys, the pixel centre's polar
// coordinates computed independently in the script.
TEST(WheelImage, PixelsMatchPythonColorsys) {
    // The script below has the size and brightness written into its text, so these two values must
    // be changed in both places.
    const int px = 416;
    const double bri = 0.83;
    const QImage img = WheelImage::render(px, bri);
    ASSERT_EQ(img.width(), px);

    QTemporaryDir dir;
    QFile in(dir.filePath(QStringLiteral("pixels.txt")));
    ASSERT_TRUE(in.open(QIODevice::WriteOnly));
    // The fixed seed gives the same pixels on each run.
    QRandomGenerator rng(42);
    struct Sample {
        int i, j;
        QRgb got;
    };
    std::vector<Sample> samples;
    while (samples.size() < 1000) {
        const int i = rng.bounded(px), j = rng.bounded(px);
        // Measured to the pixel's centre: column 0 is at -207.5 and column 415 at 207.5, while row
        // 0 is at the top with dy 207.5.
        const double dx = j - px / 2.0 + 0.5, dy = px / 2.0 - 0.5 - i;
        if (std::hypot(dx, dy) > px / 2.0 - 1) // the fading rim is checked separately
            continue;
        // The row is i and the column j, but QImage::pixel takes x first, hence the swapped order.
        samples.push_back({i, j, img.pixel(j, i)});
        in.write(QByteArray::number(i) + ' ' + QByteArray::number(j) + '\n');
    }
    // Closing writes out what is still buffered; Python opens the file by name and would otherwise
    // miss lines.
    in.close();

    const std::string script = "import colorsys, math, sys\n"
                               "px, v = 416, 0.83\n"
                               "h = px / 2\n"
                               "for line in open(sys.argv[1]):\n"
                               "    i, j = map(int, line.split())\n"
                               "    dx, dy = j - h + 0.5, h - 0.5 - i\n"
                               "    l = math.hypot(dx, dy)\n"
                               "    hue = (math.atan2(dy, dx) / (2 * math.pi)) % 1.0\n"
                               "    r, g, b = colorsys.hsv_to_rgb(hue, min(l / h, 1), v)\n"
                               "    print(int(r * 255), int(g * 255), int(b * 255))\n";
    QFile py(dir.filePath(QStringLiteral("wheel.py")));
    ASSERT_TRUE(py.open(QIODevice::WriteOnly));
    py.write(script.c_str());
    py.close();
    const std::string out = test::commandOutput("python3 '" + py.fileName().toStdString() + "' '" +
                                                in.fileName().toStdString() + "'");
    const QStringList lines = QString::fromStdString(out).split('\n', Qt::SkipEmptyParts);
    // Stops here when there is no full output, before the lines are indexed by sample number.
    ASSERT_EQ(lines.size(), 1000) << "python3 did not run";
    for (std::size_t k = 0; k < samples.size(); ++k) {
        const QStringList v = lines[qsizetype(k)].split(' ');
        const QRgb got = samples[k].got;
        // The script cuts the channel values off to whole numbers, so a difference of 1 is
        // allowed.
        EXPECT_LE(std::abs(qRed(got) - v[0].toInt()), 1) << samples[k].i << "," << samples[k].j;
        EXPECT_LE(std::abs(qGreen(got) - v[1].toInt()), 1);
        EXPECT_LE(std::abs(qBlue(got) - v[2].toInt()), 1);
        EXPECT_EQ(qAlpha(got), 255);
    }
}

TEST(WheelImage, RimFadesOverOnePixelAndOutsideIsClear) {
    const int px = 64;
    const QImage img = WheelImage::render(px, 1.0);
    const double h = px / 2.0;
    for (int i = 0; i < px; ++i)
        for (int j = 0; j < px; ++j) {
            const double l = std::hypot(j - h + 0.5, h - 0.5 - i);
            // For a radius of 32, a pixel 31.5 from the centre gets half of 255, cut off to 127.
            // Up to 31 it is fully opaque, and beyond 32 it is clear.
            const int want = l > h ? 0 : int(std::min(std::max(h - l, 0.0), 1.0) * 255.0);
            ASSERT_EQ(qAlpha(img.pixel(j, i)), want) << i << "," << j;
        }
    // Hue 0 at the right, a quarter turn at the top (y up).
    EXPECT_NEAR(img.pixelColor(px - 3, px / 2 - 1).hueF(), 0.0, 0.01);
    EXPECT_NEAR(img.pixelColor(px / 2, 2).hueF(), 0.25, 0.02);
}

TEST(WheelImage, CacheKeysBySizeAndThousandthsAndKeepsTwelve) {
    // The cache is shared by the whole process, so entries from other tests must go before
    // counting.
    WheelImage::clearCache();
    EXPECT_EQ(WheelImage::cacheKey(416, 1.0), QStringLiteral("416@1000"));
    // 0.5004 becomes 500.4 thousandths and is kept as 500, so it shares an entry with 0.5.
    EXPECT_EQ(WheelImage::cacheKey(416, 0.5004), QStringLiteral("416@500"));
    const QImage a = WheelImage::wheelImage(40, 0.5);
    const QImage b = WheelImage::wheelImage(40, 0.5004);
    // Equal QImage cache keys mean shared pixel data, not just equal pixels.
    EXPECT_EQ(a.cacheKey(), b.cacheKey()); // the same image
    EXPECT_EQ(WheelImage::cacheCount(), 1u);
    // Eleven new brightness values join the 0.5 entry and fill the cache to twelve. The next one
    // must push an entry out, yet be kept itself.
    for (int k = 1; k < 12; ++k)
        WheelImage::wheelImage(40, k / 100.0);
    EXPECT_EQ(WheelImage::cacheCount(), 12u);
    WheelImage::wheelImage(40, 0.99);
    EXPECT_EQ(WheelImage::cacheCount(), 12u);
    EXPECT_TRUE(WheelImage::cached(WheelImage::cacheKey(40, 0.99)));
}

TEST(PickerGeometry, WheelAndBarPicks) {
    const QRectF bounds(0, 0, 208, 208);
    const auto centre = PickerGeometry::wheelPick({104, 104}, bounds);
    EXPECT_EQ(centre.sat, 0);
    // The corner is about 147 from the centre, past the radius of 104, so saturation stops at 1.
    EXPECT_EQ(PickerGeometry::wheelPick({0, 0}, bounds).sat, 1);
    // View y grows downwards: 10 is above the centre and gives a quarter turn, 200 is below it and
    // gives three quarters.
    const auto top = PickerGeometry::wheelPick({104, 10}, bounds);
    EXPECT_NEAR(top.hue, 0.25, 1e-12);
    const auto below = PickerGeometry::wheelPick({104, 200}, bounds);
    EXPECT_NEAR(below.hue, 0.75, 1e-12);
    const QPointF back = PickerGeometry::wheelPoint(0.6, 0.4, bounds);
    const auto again = PickerGeometry::wheelPick(back, bounds);
    EXPECT_NEAR(again.hue, 0.6, 1e-12);
    EXPECT_NEAR(again.sat, 0.4, 1e-12);

    struct Case {
        double x, width, bri;
    } cases[] = {{1.5, 2, 0.5}, {3, 2, 1}, {0, 2, 0}, {145, 290, 0.5}, {500, 290, 1}};
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(PickerGeometry::barPick(c.x, c.width), c.bri) << c.x << " " << c.width;
}

TEST(Hsv, RoundTripKeepsDoublePrecision) {
    // Grey is included because it has no hue of its own, and must still come back unchanged.
    for (const Rgb &c : {Rgb{0.5, 0.25, 0.75}, Rgb{1, 0, 0}, Rgb{0.2, 0.2, 0.2},
                         Rgb{12 / 255.0, 34 / 255.0, 56 / 255.0}}) {
        const Rgb back = HsvOps::toRgb(HsvOps::fromRgb(c));
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(back[i], c[i], 1e-12);
    }
}
