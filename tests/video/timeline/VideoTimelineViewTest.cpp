#include "video/timeline/VideoTimelineView.h"
#include "TimelineTestSupport.h"
#include "foundation/Localization.h"
#include "kit/color/stores/ColorPalettes.h"
#include "video/playback/TrackTimeline.h"
#include "video/timeline/TLTheme.h"
#include "video/timeline/TimelineDrawingHelpers.h"
#include "video/timeline/TimelineRowPieces.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <cmath>

namespace pictavo::test {
namespace {

using View = VideoTimelineView;

TrackTimeline viewMovie(double seconds) {
    TrackTimeline t;
    t.duration = seconds;
    t.trimOut = seconds;
    return t;
}

View::Row baseRow(double rowH = 40) {
    View::Row r;
    r.annIndex = -1;
    r.rowH = rowH;
    r.label = QStringLiteral("Movie");
    return r;
}

View::Row annRow(int annIndex, double tIn, double tOut, double rowH = 30) {
    View::Row r;
    r.annIndex = annIndex;
    r.tIn = tIn;
    r.tOut = tOut;
    r.rowH = rowH;
    r.label = QStringLiteral("Arrow");
    return r;
}

QColor pixel(const QImage &img, double x, double y) {
    const double s = img.devicePixelRatio();
    return img.pixelColor(int(x * s), int(y * s));
}

// `fg` composed over the opaque `bg`.
QColor over(const QColor &fg, const QColor &bg) {
    const double a = fg.alphaF();
    return QColor::fromRgbF(fg.redF() * a + bg.redF() * (1 - a),
                            fg.greenF() * a + bg.greenF() * (1 - a),
                            fg.blueF() * a + bg.blueF() * (1 - a));
}

QColor grey(double w) {
    return QColor::fromRgbF(w, w, w);
}

// Text read back from part of a render by tesseract, white space squeezed; empty when tesseract
// is not installed.
QString ocr(const QImage &img, const QRect &pixels) {
    QTemporaryDir dir;
    QImage crop = img.copy(pixels).convertToFormat(QImage::Format_RGB32);
    crop.invertPixels();
    const QString png = dir.filePath(QStringLiteral("crop.png"));
    crop.save(png);
    QProcess p;
    p.start(QStringLiteral("tesseract"),
            {png, QStringLiteral("stdout"), QStringLiteral("--psm"), QStringLiteral("7")});
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

// A view `width` wide over `track`, laid out but not shown.
struct Fixture {
    TrackTimeline track;
    View view;
    Fixture(TrackTimeline t, double width, std::vector<View::Row> rows = {baseRow()},
            std::vector<View::AudioRow> audio = {})
        : track(std::move(t)) {
        view.setTrack(&track);
        view.setRows(std::move(rows));
        view.setAudioRows(std::move(audio));
        view.resize(int(width), 260);
        view.playhead = -100; // keeps the playhead layers out of the probes at x = 0
    }
    QImage render(double scale = 1) { return renderWidget(&view, scale); }
};

TEST(VideoTimelineRuler, StepsTicksAndLabels) {
    const struct {
        double pps, step;
    } steps[] = {{20, 5}, {200, 0.5}, {140, 0.5}, {139, 1}, {1, 120}, {0.03, 3600}};
    for (const auto &c : steps)
        EXPECT_DOUBLE_EQ(TimelineGeometry::rulerStep(c.pps), c.step) << c.pps;
    const struct {
        double t, step;
        const char *text;
    } labels[] = {{0, 0.5, "0.0s"},
                  {1.5, 0.5, "1.5s"},
                  {75.5, 5, "01:16"},
                  {65, 5, "01:05"},
                  {6000, 3600, "100:00"}};
    for (const auto &c : labels)
        EXPECT_EQ(TimelineGeometry::rulerLabel(c.t, c.step), c.text) << c.t;

    // 60 s of movie (axis 64.8 s) over 1296 points: 20 points a second, major every 5 s (8 tall),
    // minor every 2.5 s (4 tall), rising from the hairline at y 32.
    Fixture f(viewMovie(60), 1296);
    const QImage img = f.render();
    const QColor tick = over(TLTheme::tickColor(), TLTheme::panelBg());
    EXPECT_TRUE(sameRgb(pixel(img, 100, 25), tick, 8)) << "major tick at 5 s";
    EXPECT_TRUE(sameRgb(pixel(img, 50, 29), tick, 8)) << "minor tick at 2.5 s";
    EXPECT_FALSE(sameRgb(pixel(img, 50, 25), tick, 8)) << "a minor tick is 4 tall";
    EXPECT_FALSE(sameRgb(pixel(img, 75, 29), tick, 8)) << "no tick at 3.75 s";
}

TEST(VideoTimelineRuler, HalfSecondLabelsReadBack) {
    if (QStandardPaths::findExecutable(QStringLiteral("tesseract")).isEmpty())
        GTEST_SKIP() << "tesseract is not installed";
    // 2 s of movie, axis 3.5 s over 700 points: 200 points a second.
    Fixture f(viewMovie(2), 700);
    const QImage img = f.render(4);
    EXPECT_EQ(ocr(img, QRect(0, 0, 4 * 150, 4 * 24)), QStringLiteral("0.0s 0.5s"));
}

TEST(VideoTimelineBaseRow, TailExtensionEndsTheBandAtTheOutPointUnlessTrimming) {
    TrackTimeline t = viewMovie(10);
    t.trimOut = 8;
    t.tailExtension = 2; // axis 11.5 s over 1150 points: 100 points a second
    Fixture f(t, 1150);
    const QColor band = grey(0.27);
    EXPECT_TRUE(sameRgb(pixel(f.render(), 700, 50), band));
    EXPECT_TRUE(sameRgb(pixel(f.render(), 900, 50), TLTheme::panelBg()));
    // While the out handle is dragged the whole source shows, shaded past the out point.
    f.view.setDrag(View::Drag{View::Drag::Kind::trimOut});
    const QColor shaded = pixel(f.render(), 900, 50);
    EXPECT_TRUE(sameRgb(shaded, grey(0.27 * 0.5), 3)) << shaded.name().toStdString();
}

TEST(VideoTimelineBaseRow, RemovedRangeBadgeDrawsTheDiamondAndTheNameUnderTheRow) {
    TrackTimeline t = viewMovie(10);
    t.removeRange(4, 6);
    t.removeRange(8, 9);
    Fixture f(t, 1150);
    f.view.boundaryTransitions[0] = QStringLiteral("Dissolve");
    const QImage img = f.render();
    // The diamond sits at the range's centre (5 s), the row's middle (55).
    EXPECT_TRUE(sameRgb(pixel(img, 500, 55), QColor(255, 214, 10)));
    // The cut without a badge is only the dark block.
    EXPECT_FALSE(sameRgb(pixel(img, 850, 55), QColor(255, 214, 10), 60));
    const auto brightUnder = [&](double xc) {
        int n = 0;
        for (int x = int(xc) - 25; x <= int(xc) + 25; ++x)
            for (int y = 76; y < 90; ++y)
                n += pixel(img, x, y).lightness() > 160;
        return n;
    };
    EXPECT_GT(brightUnder(500), 10);
    EXPECT_EQ(brightUnder(850), 0);
}

TEST(VideoTimelineBaseRow, ClipBandsFollowFreezeAndSpeed) {
    VideoClip still;
    still.freeze = 1.0;
    still.freezeDuration = 0;
    VideoClip fast;
    fast.trimOut = 4;
    fast.speed = 2;
    VideoClip cut;
    cut.trimOut = 4;
    cut.removedRanges = {{1, 2}, {3}};
    const struct {
        VideoClip clip;
        double length;
    } table[] = {{still, 0.01}, {fast, 2}, {cut, 3}};
    for (const auto &c : table)
        EXPECT_NEAR(TimelineGeometry::clipTimelineLength(c.clip), c.length, 1e-9);

    TrackTimeline t = viewMovie(10);
    VideoClip plain;
    plain.trimOut = 2;
    t.clips = {still, fast, plain};
    t.rebuildClipTimeline();
    Fixture f(t, 1000);
    const QImage img = f.render();
    const QColor yellow = ColorPalettes::systemYellow();
    // Cut markers where the still (0.01 s) and the double-speed clip (2 s) end.
    EXPECT_TRUE(sameRgb(pixel(img, f.view.xOf(2.01), 50), yellow, 10));
    EXPECT_FALSE(sameRgb(pixel(img, f.view.xOf(4.01), 50), yellow, 60));
}

TEST(VideoTimelineBaseRow, EnvelopePointsSitByVolume) {
    EXPECT_DOUBLE_EQ(TimelineGeometry::envelopeY(1.5, 35, 40), 35 + 4 + 32 * 0.25);
    EXPECT_DOUBLE_EQ(TimelineGeometry::envelopeY(1, 35, 40), 55);
    EXPECT_DOUBLE_EQ(TimelineGeometry::envelopeY(0, 35, 40), 71);
    EXPECT_DOUBLE_EQ(TimelineGeometry::envelopeY(-1, 35, 40), 71);
    EXPECT_DOUBLE_EQ(TimelineGeometry::envelopeY(3, 35, 40), 39);

    Fixture f(viewMovie(10), 1150);
    f.view.baseVolumeEnvelope = {{2, 1.5}, {6, 1}, {7}};
    const QImage img = f.render();
    const QColor green = ColorPalettes::systemGreen();
    EXPECT_TRUE(sameRgb(pixel(img, 200, 47), green, 12));
    EXPECT_TRUE(sameRgb(pixel(img, 600, 55), green, 12));
}

TEST(VideoTimelineOverlay, ReorderGhostOfTheBaseRowReadsVideo) {
    if (QStandardPaths::findExecutable(QStringLiteral("tesseract")).isEmpty())
        GTEST_SKIP() << "tesseract is not installed";
    Fixture f(viewMovie(10), 600, {baseRow(), annRow(3, 1, 4)});
    f.view.setDrag(View::Drag{View::Drag::Kind::reorder, -1});
    f.view.reorderDragY = 180;
    const QImage img = f.render(4);
    EXPECT_EQ(ocr(img, QRect(4 * 4, 4 * 170, 4 * 120, 4 * 20)), LE("動画"));
}

// The preview of an edge shows what a drag of that edge shows: the source the edge could still
// reveal beyond it and the edge's time above the bar; clearing it gives back the idle timeline.
TEST(VideoTimelineOverlay, TrimPreviewShowsTheReachableSourceUntilCleared) {
    View::Row clip = annRow(0, 2, 4);
    clip.srcAvailBefore = 1;
    clip.srcAvailAfter = 2;
    Fixture f(viewMovie(10), 1150, {baseRow(), clip});
    const QImage idle = f.render();
    const View::Extent r = f.view.rowRect(1);
    const double mid = r.y + r.h / 2;
    // Inside the ghost's span, clear of its dashed outline and of the edge handle.
    const auto ghostBefore = [&](const QImage &img) {
        return pixel(img, (f.view.xOf(1) + f.view.xOf(2)) / 2, mid);
    };
    const auto ghostAfter = [&](const QImage &img) {
        return pixel(img, (f.view.xOf(4) + f.view.xOf(6)) / 2, mid);
    };
    // The pill with the edge time, above the bar's middle.
    const auto pill = [&](const QImage &img, double t) {
        return pixel(img, f.view.xOf(t), std::max(r.y + 4 - 26, 1.0) + 9);
    };

    f.view.debugSetTrimPreview(0, true);
    EXPECT_TRUE(f.view.trimPreviewShown());
    QImage img = f.render();
    EXPECT_NE(ghostAfter(img), ghostAfter(idle));
    EXPECT_EQ(ghostBefore(img), ghostBefore(idle));
    EXPECT_NE(pill(img, 4), pill(idle, 4));

    f.view.debugSetTrimPreview(0, false);
    img = f.render();
    EXPECT_NE(ghostBefore(img), ghostBefore(idle));
    EXPECT_EQ(ghostAfter(img), ghostAfter(idle));
    EXPECT_NE(pill(img, 2), pill(idle, 2));

    // An annotation without a row has nothing to preview.
    f.view.debugSetTrimPreview(7, true);
    EXPECT_EQ(f.render(), idle);

    f.view.debugSetTrimPreview(0, true);
    f.view.debugClearTrimPreview();
    EXPECT_FALSE(f.view.trimPreviewShown());
    EXPECT_FALSE(f.view.drag());
    EXPECT_EQ(f.render(), idle);
}

} // namespace
} // namespace pictavo::test
