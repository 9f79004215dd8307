// The tone curve's tables and 64³ cube (checked against ffmpeg's lut3d filter), and the plain
// frame images of a hidden or blank base.
#include "video/playback/VideoTrack.h"

#include "../sources/MediaFixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstring>

using namespace pictavo;
using pictavo::test::runTool;
using Points = std::vector<std::vector<double>>;

namespace {

// Checks the tone curve stage by stage, then the plain frames VideoTrack makes without a movie.
// The curve's points become a table in curveLUT, and the cube holds entries of the 256-step table
// on a 64³ grid of floats. The tests compare the cube with that table, and then a ramp graded by
// ffmpeg through the cube with the same table. clearFrame and solidFrame are checked by size and
// pixel, including sizes for which no image comes back.
void expectTable(const std::vector<double> &got, const std::vector<double> &want,
                 const char *what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-12) << what << " entry " << i;
}

} // namespace

TEST(VideoTrackCurves, LookupTables) {
    // Entry i is the curve at i ÷ (size − 1). With fewer than two usable points the table is the
    // identity. In the flat peak case the curve leaves 0 with slope 2 and reaches the peak with
    // slope 0, so halfway up it stands at 0.5 + 0.5 × 2 ÷ 8 = 0.625 and does not overshoot 1.
    const struct {
        Points points;
        int size;
        std::vector<double> want;
        const char *what;
    } cases[] = {
        {{{0, 0}, {1, 1}}, 5, {0, 0.25, 0.5, 0.75, 1}, "identity"},
        {{{1, 1}, {0, 0}, {0.5, 0.8}}, 3, {0, 0.8, 1}, "sorted first"},
        {{{0.5}}, 3, {0, 0.5, 1}, "short entry"},
        {{{0.3, 0.9}}, 3, {0, 0.5, 1}, "one point"},
        {{}, 3, {0, 0.5, 1}, "no points"},
        {{{0, -0.2}, {1, 1.2}}, 3, {-0.2, 0.5, 1.2}, "ends unclamped"},
        {{{0, 0}, {0.5, 1}, {1, 0}}, 5, {0, 0.625, 1, 0.625, 0}, "flat peak"},
        {{}, 0, {}, "size 0"},
    };
    for (const auto &c : cases)
        expectTable(VideoTrack::curveLUT(c.points, c.size), c.want, c.what);
    // A curve that starts above 0 and ends below 1 keeps its own end values.
    const auto lifted = VideoTrack::curveLUT({{0, 0.1}, {1, 0.9}}, 256);
    EXPECT_DOUBLE_EQ(lifted.front(), 0.1);
    EXPECT_DOUBLE_EQ(lifted.back(), 0.9);
    // Two points with the same x do not divide by zero.
    for (const double v : VideoTrack::curveLUT({{0, 0}, {0.5, 0.2}, {0.5, 0.8}, {1, 1}}, 64))
        EXPECT_TRUE(std::isfinite(v) && v >= 0 && v <= 1);
}

TEST(VideoTrackCurves, CubeLayoutAndLookup) {
    const Points curve{{0, 0.1}, {0.4, 0.7}, {1, 0.95}};
    const auto lut = VideoTrack::curveLUT(curve, 256);
    const QByteArray data = VideoTrack::curveCubeData(curve);
    // 64³ entries of four 4-byte floats: 262144 × 16 bytes. Stopping here on a wrong size also
    // protects the copy below.
    ASSERT_EQ(data.size(), 4194304);
    float first[4];
    // Copied rather than read through a cast pointer, as a byte array need not be aligned for
    // floats.
    std::memcpy(first, data.constData(), sizeof first);
    EXPECT_EQ(first[0], float(lut[0]));
    EXPECT_EQ(first[1], float(lut[0]));
    EXPECT_EQ(first[2], float(lut[0]));
    EXPECT_EQ(first[3], 1.f);
    const auto cube = VideoTrack::makeCurveCube(curve);
    ASSERT_TRUE(cube);
    EXPECT_EQ(cube->data(), data);
    // Red fastest, then green, then blue; index i reads entry i × 255 ÷ 63.
    const struct { int r, g, b; } probes[] = {{1, 0, 0}, {0, 32, 0}, {0, 0, 63}, {17, 40, 5}};
    for (const auto &p : probes) {
        const auto e = cube->entry(p.r, p.g, p.b);
        // The integer division cuts down: red 17 gives 68.8 and reads entry 68. The table value is
        // narrowed to float as in the cube, so the two can be compared exactly.
        EXPECT_EQ(e[0], float(lut[p.r * 255 / 63]));
        EXPECT_EQ(e[1], float(lut[p.g * 255 / 63]));
        EXPECT_EQ(e[2], float(lut[p.b * 255 / 63]));
        EXPECT_EQ(e[3], 1.f);
        // At a grid point the filter gives the entry itself.
        const auto m = cube->map(p.r / 63.f, p.g / 63.f, p.b / 63.f);
        EXPECT_NEAR(m[0], e[0], 1e-6);
        EXPECT_NEAR(m[2], e[2], 1e-6);
    }
    // Indices written out, to pin the rounding apart from the formula above: 255 ÷ 63 is 4.05 and
    // 32 × 255 ÷ 63 is 129.5, both cut down.
    EXPECT_EQ(cube->entry(1, 0, 0)[0], float(lut[4]));
    EXPECT_EQ(cube->entry(32, 0, 0)[0], float(lut[129]));
}

TEST(VideoTrackCurves, FfmpegsLut3dThroughTheCubeFollowsTheCurve) {
    const Points curve{{0, 0}, {0.25, 0.6}, {0.7, 0.75}, {1, 1}};
    const auto lut = VideoTrack::curveLUT(curve, 256);
    const auto cube = VideoTrack::makeCurveCube(curve);
    QTemporaryDir dir;
    // The cube as a .cube file: red fastest, one entry a line.
    QFile file(dir.filePath("curve.cube"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("LUT_3D_SIZE 64\n");
    for (int b = 0; b < 64; ++b)
        for (int g = 0; g < 64; ++g)
            for (int r = 0; r < 64; ++r) {
                // The fourth value is left out, since a line of a .cube file holds red, green and
                // blue.
                const auto e = cube->entry(r, g, b);
                file.write(QString("%1 %2 %3\n")
                               .arg(e[0], 0, 'f', 6)
                               .arg(e[1], 0, 'f', 6)
                               .arg(e[2], 0, 'f', 6)
                               .toUtf8());
            }
    // Closing flushes the buffered lines; ffmpeg could otherwise read a cut-off cube.
    file.close();
    // A grey ramp 0 … 255 through ffmpeg's lut3d filter.
    QImage ramp(256, 1, QImage::Format_RGB888);
    // Column x has level x, so a column number is also the index into the 256-entry table.
    for (int x = 0; x < 256; ++x)
        ramp.setPixel(x, 0, qRgb(x, x, x));
    ASSERT_TRUE(ramp.save(dir.filePath("ramp.png")));
    const QString out =
        runTool("ffmpeg", {"-hide_banner", "-loglevel", "error", "-i", dir.filePath("ramp.png"),
                           "-vf", "lut3d=file=" + dir.filePath("curve.cube") + ":interp=trilinear",
                           "-pix_fmt", "rgb24", dir.filePath("graded.png")});
    ASSERT_FALSE(out.startsWith("FAILED")) << out.toStdString();
    const QImage graded(dir.filePath("graded.png"));
    // An image that failed to load has size 0 × 0 and stops the test here, before its pixels are
    // read.
    ASSERT_EQ(graded.size(), QSize(256, 1));
    int worst = 0;
    for (int x = 0; x < 256; ++x) {
        const QRgb p = graded.pixel(x, 0);
        const int want = int(std::lround(lut[x] * 255));
        for (const int c : {qRed(p), qGreen(p), qBlue(p)})
            worst = std::max(worst, std::abs(c - want));
    }
    // Two levels of slack, as the filter draws straight lines between 64 grid points, the grid's
    // indices are cut down, and the output is rounded to 8 bits.
    EXPECT_LE(worst, 2);
}

TEST(VideoTrackFrames, ClearAndSolidFrames) {
    // Sides are cut down to whole pixels and held to at least 2: 100.7 becomes 100, while 0 and −5
    // become 2.
    const struct {
        QSizeF size;
        QSize pixels;
    } sizes[] = {{{0, 0}, {2, 2}},
                 {{2.9, 100.7}, {2, 100}},
                 {{-5, 3}, {2, 3}},
                 {{640, 360}, {640, 360}},
                 {{3, 2.99}, {3, 2}}};
    for (const auto &s : sizes) {
        const auto clear = VideoTrack::clearFrame(s.size);
        ASSERT_TRUE(clear.has_value());
        EXPECT_EQ(clear->size(), s.pixels);
        EXPECT_EQ(clear->pixel(clear->width() - 1, clear->height() - 1), qRgba(0, 0, 0, 0));
    }
    const auto red = VideoTrack::solidFrame({640, 360}, Color::rgba(1, 0, 0, 1));
    ASSERT_TRUE(red.has_value());
    EXPECT_EQ(red->size(), QSize(640, 360));
    // Gathered in one flag, so a wrong fill reports one failure rather than up to 230400.
    bool allRed = true;
    for (int y = 0; y < red->height(); ++y)
        for (int x = 0; x < red->width(); ++x)
            allRed &= red->pixel(x, y) == qRgba(255, 0, 0, 255);
    EXPECT_TRUE(allRed);
    // Channels are scaled by 255 and rounded: 0.5 gives 128 and 0.2 gives 51.
    const struct {
        Color color;
        QRgb pixel;
    } colors[] = {
        {Color::rgba(0, 0.5, 1, 0.5), qRgba(0, 128, 255, 128)},
        {Color::rgba(2, -1, 0.2, 1), qRgba(255, 0, 51, 255)}, // clamped
        {Color::rgba(NAN, 0, 0, 1), qRgba(0, 0, 0, 0)},       // no sRGB form: clear
    };
    for (const auto &c : colors) {
        const auto f = VideoTrack::solidFrame({4, 4}, c.color);
        ASSERT_TRUE(f.has_value());
        // ARGB32 holds colours not multiplied by alpha. Getting back to them from a
        // half-transparent premultiplied pixel can shift a channel by a level, so the colours have
        // a tolerance of 1 while alpha must match exactly.
        const QRgb p = f->convertToFormat(QImage::Format_ARGB32).pixel(1, 1);
        EXPECT_LE(std::abs(qRed(p) - qRed(c.pixel)), 1);
        EXPECT_LE(std::abs(qGreen(p) - qGreen(c.pixel)), 1);
        EXPECT_LE(std::abs(qBlue(p) - qBlue(c.pixel)), 1);
        EXPECT_EQ(qAlpha(p), qAlpha(c.pixel));
    }
    // Sizes no frame can have.
    for (const QSizeF bad : {QSizeF(NAN, 10), QSizeF(10, INFINITY), QSizeF(1e9, 10)})
        EXPECT_FALSE(VideoTrack::clearFrame(bad).has_value());
}
