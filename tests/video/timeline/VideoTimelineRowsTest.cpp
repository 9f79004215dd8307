#include "TimelineTestSupport.h"
#include "foundation/Localization.h"
#include "video/playback/TrackTimeline.h"
#include "video/timeline/TLTheme.h"
#include "video/timeline/TimelineDrawingHelpers.h"
#include "video/timeline/TimelineRowPieces.h"
#include "video/timeline/VideoTimelineView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace pictavo::test {
namespace {

using View = VideoTimelineView;

TrackTimeline rowsMovie(double seconds) {
    TrackTimeline t;
    t.duration = seconds;
    t.trimOut = seconds;
    return t;
}

View::Row objectRow(int annIndex, double tIn, double tOut, double rowH = 30) {
    View::Row r;
    r.annIndex = annIndex;
    r.tIn = tIn;
    r.tOut = tOut;
    r.rowH = rowH;
    r.label = QStringLiteral("Arrow");
    return r;
}

View::AudioRow clipAudio(int index, double start, double duration, int annIndex = -1) {
    View::AudioRow a;
    a.index = index;
    a.start = start;
    a.duration = duration;
    a.rowH = 30;
    a.annIndex = annIndex;
    return a;
}

QColor at(const QImage &img, double x, double y) {
    return img.pixelColor(int(x), int(y));
}

// Light in a column of pixels: how many are not the panel's background.
int marked(const QImage &img, int x, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        n += !sameRgb(img.pixelColor(x, y), TLTheme::panelBg(), 2);
    return n;
}

// A 10 s movie (axis 11.5 s) over 1150 points: 100 points a second; rows start at y 35.
struct RowsFixture {
    TrackTimeline track = rowsMovie(10);
    View view;
    explicit RowsFixture(std::vector<View::Row> rows, std::vector<View::AudioRow> audio = {}) {
        view.setTrack(&track);
        view.setRows(std::move(rows));
        view.setAudioRows(std::move(audio));
        view.resize(1150, 300);
        view.playhead = -100;
    }
    QImage render() { return renderWidget(&view); }
};

TEST(VideoTimelineRows, BarsRunToTheDurationAndAreAtLeastFivePointsWide) {
    RowsFixture f({objectRow(1, 2, -1), objectRow(2, 3, 3)}, {clipAudio(0, 4, 0)});
    const TimelineGeometry &g = f.view.geometry();
    EXPECT_EQ(g.objectBar(f.view.rows()[0], 35, 65, 10, 1150), QRectF(200, 35, 800, 30));
    EXPECT_EQ(g.objectBar(f.view.rows()[1], 71, 101, 10, 1150), QRectF(300, 71, 5, 30));
    EXPECT_EQ(g.audioBar(f.view.audioRows()[0], 107, 30, 1150), QRectF(400, 107, 5, 30));
    const QImage img = f.render();
    EXPECT_GT(marked(img, 990, 40, 60), 15) << "the bar reaches 10 s";
    EXPECT_EQ(marked(img, 1010, 40, 60), 0);
    EXPECT_GT(marked(img, 303, 76, 96), 15) << "a zero-length bar still shows";
}

TEST(VideoTimelineRows, AVideoObjectWithOnlyItsSoundIsAClipRow) {
    View::Row clip = objectRow(4, 1, 6);
    View::Row ann = objectRow(5, 1, 6);
    ann.label.clear();
    clip.label.clear();
    RowsFixture f({clip, ann}, {clipAudio(0, 1, 5, 4)});
    const QImage img = f.render();
    // Row 4 spans its set (35 … 96); its video part shows the clip background.
    EXPECT_TRUE(sameRgb(at(img, 300, 50), TLTheme::clipBg(), 4));
    const QColor lane = TLTheme::audioAreaFill();
    const double a = lane.alphaF();
    const QColor under = TLTheme::clipBg();
    const QColor expected = QColor::fromRgbF(lane.redF() * a + under.redF() * (1 - a),
                                             lane.greenF() * a + under.greenF() * (1 - a),
                                             lane.blueF() * a + under.blueF() * (1 - a));
    EXPECT_TRUE(sameRgb(at(img, 300, 70), expected, 4)) << "its sound lane";
    EXPECT_FALSE(sameRgb(at(img, 300, 120), TLTheme::clipBg(), 4)) << "an annotation is purple";
}

TEST(VideoTimelineRows, HiddenLockedAndMutedRowsAreDimmed) {
    // An annotation bar's tint over the background, visible against hidden.
    const auto tint = [](View::Row r) {
        r.label.clear();
        RowsFixture f({r});
        const QColor c = at(f.render(), 500, 50);
        return c.redF() - TLTheme::panelBg().redF() + c.blueF() - TLTheme::panelBg().blueF();
    };
    View::Row shown = objectRow(1, 1, 8);
    View::Row hidden = shown;
    hidden.hidden = true;
    View::Row locked = shown;
    locked.locked = true;
    EXPECT_NEAR(tint(hidden) / tint(shown), 0.4, 0.08);
    EXPECT_GT(tint(locked), 0);

    // The volume line of a standalone sound: 0.75 opaque, muted 45 % of that.
    const auto line = [](bool muted) {
        View::AudioRow a = clipAudio(0, 1, 4);
        a.volume = 1; // the line crosses the lane's middle (50)
        a.muted = muted;
        RowsFixture f({}, {a});
        const QColor c = at(f.render(), 300, 50);
        return c.lightnessF() - TLTheme::panelBg().lightnessF();
    };
    EXPECT_NEAR(line(true) / line(false), 0.45, 0.1);
}

TEST(VideoTimelineRows, WaveformBarsAndVolume) {
    // Silent peaks still draw bars 1.5 points high around the lane's middle; no peaks none.
    View::AudioRow silent = clipAudio(0, 1, 4);
    silent.volume = 0; // the volume line lies at the bottom, away from the bars
    silent.peaks.assign(240, 0.0f);
    View::AudioRow none = silent;
    none.peaks.clear();
    const auto render = [](const View::AudioRow &a) {
        RowsFixture f({}, {a});
        return f.render();
    };
    const QImage withBars = render(silent);
    const QImage withoutBars = render(none);
    int tallest = 0;
    for (int x = 105; x < 130; ++x) {
        int rows = 0;
        for (int y = 36; y < 63; ++y)
            rows += withBars.pixelColor(x, y) != withoutBars.pixelColor(x, y);
        tallest = std::max(tallest, rows);
    }
    EXPECT_GE(tallest, 1);
    EXPECT_LE(tallest, 3) << "silent bars are 1.5 points high";

    EXPECT_DOUBLE_EQ(TimelineRowPieces::volumeFraction(1), 0.5);
    EXPECT_DOUBLE_EQ(TimelineRowPieces::volumeFraction(0), 1);
    EXPECT_DOUBLE_EQ(TimelineRowPieces::volumeFraction(2.5), 0);
    EXPECT_EQ(View::volumeLabel(1), "100%");
    EXPECT_EQ(View::volumeLabel(1.5), "150%");
    EXPECT_EQ(View::volumeLabel(0.333), "33%");
}

TEST(VideoTimelineRows, LoopGhostsRepeatTheKeysByTheLoop) {
    RowsFixture f({});
    const TimelineGeometry &g = f.view.geometry();
    View::Row r = objectRow(1, 0, 10);
    r.keys = {0.5, 1};
    r.loopPeriod = 2;
    r.loopCount = 2;
    EXPECT_EQ(g.loopGhostTimes(r, 1000, 1150), (std::vector<double>{2.5, 3, 4.5, 5}));
    r.loopCount = 1;
    EXPECT_EQ(g.loopGhostTimes(r, 1000, 1150), (std::vector<double>{2.5, 3}));
    r.loopCount = 0; // unbounded: to the bar's end
    EXPECT_EQ(g.loopGhostTimes(r, 600, 1150), (std::vector<double>{2.5, 3, 4.5, 5}));
    r.loopPeriod = 0.01;
    EXPECT_TRUE(g.loopGhostTimes(r, 1000, 1150).empty());
    r.loopPeriod = 0.02;
    EXPECT_EQ(g.loopGhostTimes(r, 1e9, 1150).size(), 199u * 2);
}

// Pixels of `img` that differ from a clear image.
int inked(const QImage &img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixelColor(x, y).alpha() > 0;
    return n;
}

template <class Draw> int inkOf(Draw draw) {
    QImage img(300, 120, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    draw(p);
    p.end();
    return inked(img);
}

TEST(VideoTimelineRows, SmallBarsDropTheirBadgesAndLabels) {
    using namespace TimelineDrawing;
    EXPECT_EQ(inkOf([](QPainter &p) { drawLinkBadge(p, "A", QRectF(0, 0, 26, 30)); }), 0);
    EXPECT_GT(inkOf([](QPainter &p) { drawLinkBadge(p, "A", QRectF(0, 0, 27, 30)); }), 0);
    EXPECT_EQ(inkOf([](QPainter &p) { drawTrimBrackets(p, QRectF(0, 0, 18, 30), 6, false); }), 0);
    EXPECT_GT(inkOf([](QPainter &p) { drawTrimBrackets(p, QRectF(0, 0, 19, 30), 6, false); }), 0);

    // The volume percentage shows on sounds wider than 60 points (its pill at the top right).
    const auto pill = [](double seconds) {
        RowsFixture f({}, {clipAudio(0, 1, seconds)});
        const QImage img = f.render();
        int n = 0;
        for (int x = 108; x < int(100 + seconds * 100) - 8; ++x) // clear of the knobs
            n += img.pixelColor(x, 40).lightness() > 120;
        return n;
    };
    EXPECT_EQ(pill(0.55), 0);
    EXPECT_GT(pill(0.8), 0);
}

TEST(VideoTimelineRows, TrimGhostShowsTheSourceLeftBeyondTheDraggedEdge) {
    using TimelineDrawing::trimGhost;
    View::Row r = objectRow(3, 2, 6);
    r.srcAvailBefore = 0;
    r.srcAvailAfter = 20;
    const QRectF bar(200, 40, 400, 30);
    const View::Drag in{View::Drag::Kind::ivIn, 3};
    const View::Drag out{View::Drag::Kind::ivOut, 3};
    // Nothing for another row's drag.
    EXPECT_FALSE(trimGhost(r, bar, 6, View::Drag{View::Drag::Kind::ivOut, 4}, false, 11.5, 1150));
    // A clip starting at its source's start has no ghost, but its handle and pill show.
    const auto g0 = trimGhost(r, bar, 6, in, false, 11.5, 1150);
    ASSERT_TRUE(g0);
    EXPECT_FALSE(g0->ghost);
    EXPECT_DOUBLE_EQ(g0->edgeX, 200);
    EXPECT_EQ(g0->label, "2.00s");
    EXPECT_DOUBLE_EQ(g0->pill.top(), 14);
    // 20 s of source after the out point is cut at the view's right edge.
    const auto g1 = trimGhost(r, bar, 6, out, true, 11.5, 1150);
    ASSERT_TRUE(g1 && g1->ghost);
    EXPECT_EQ(*g1->ghost, QRectF(600, 40, 550, 30));
    EXPECT_EQ(g1->label, QStringLiteral("6.00s · ") + LE("吸着"));
    EXPECT_DOUBLE_EQ(g1->pill.center().x(), 600);
    // A bar at the very top: the pill stays at y 1.
    EXPECT_DOUBLE_EQ(trimGhost(r, QRectF(200, 10, 400, 30), 6, out, false, 11.5, 1150)->pill.top(),
                     1);
    r.srcAvailBefore = 1.5;
    EXPECT_EQ(*trimGhost(r, bar, 6, in, false, 11.5, 1150)->ghost, QRectF(50, 40, 150, 30));
}

// Records the area the view repaints.
struct PaintSpy : QObject {
    QRegion painted;
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(e)->region();
        return false;
    }
};

TEST(VideoTimelinePlayhead, LayersFollowThePlayheadAndATickRepaintsOnlyStrips) {
    TrackTimeline track = rowsMovie(10);
    QScrollArea area;
    area.resize(600, 200);
    auto *view = new View;
    view->setTrack(&track);
    view->setRows({objectRow(-1, 0, -1, 40)});
    view->resize(2300, 400); // 200 points a second
    area.setWidget(view);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    view->playhead = 1;
    view->positionPlayheadLayers();
    EXPECT_EQ(view->playheadLine()->geometry(), QRect(199, 27, 1, 373));
    EXPECT_EQ(view->playheadCap()->geometry(), QRect(195, 27, 10, 10));
    EXPECT_EQ(view->playheadTimeLabel()->geometry(), QRect(182, 2, 36, 14));
    QApplication::processEvents();

    PaintSpy spy;
    view->installEventFilter(&spy);
    view->playhead = 1.5;
    view->positionPlayheadLayers();
    QApplication::processEvents();
    const QRect bounds = spy.painted.boundingRect();
    EXPECT_FALSE(spy.painted.isEmpty());
    EXPECT_LE(bounds.width(), 150) << "a tick repaints only what the layers uncover";

    // Scrolled to the end the label stays inside the visible area.
    area.horizontalScrollBar()->setValue(area.horizontalScrollBar()->maximum());
    view->playhead = 11.4;
    view->positionPlayheadLayers();
    const QRectF vis = view->visibleRect();
    EXPECT_EQ(view->playheadTimeLabel()->geometry().left(), int(vis.right() - 38));
    view->removeEventFilter(&spy);
}

// Rows pushed again with only what they show changed keep the layout and repaint their own
// bands (a row with the sound joined under it); a changed height lays out and repaints all.
TEST(VideoTimelineRows, RowsChangedInPlaceRepaintOnlyTheirBands) {
    TrackTimeline track = rowsMovie(10);
    QScrollArea area;
    area.resize(600, 300);
    auto *view = new View;
    view->setTrack(&track);
    std::vector<View::Row> rows{objectRow(2, 1, 3), objectRow(1, 2, 4), objectRow(0, 3, 5)};
    std::vector<View::AudioRow> audio{clipAudio(-1001, 2, 2, 1)}; // joined under row 1
    view->setRows(rows);
    view->setAudioRows(audio);
    view->resize(1150, 400);
    area.setWidget(view);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    QApplication::processEvents();
    const TimelineRowLayout layout = view->layout();
    const auto r0 = view->rowRect(0), r1 = view->rowRect(1), a0 = view->audioRowRect(0);

    PaintSpy spy;
    view->installEventFilter(&spy);
    rows[1].tIn = 2.5;
    view->updateRows(rows);
    QApplication::processEvents();
    EXPECT_EQ(view->layout().entries, layout.entries);
    QRect band = spy.painted.boundingRect();
    EXPECT_LE(band.top(), int(r1.y));
    EXPECT_GE(band.bottom(), int(a0.y + a0.h)) << "the bar runs over its joined sound";
    EXPECT_GE(band.top(), int(r1.y) - 8) << "the row above is left alone but for the knobs' reach";
    EXPECT_GT(band.top(), int(r0.y + r0.h / 2));

    spy.painted = {};
    audio[0].volume = 0.5;
    view->updateAudioRows(audio);
    QApplication::processEvents();
    // The sound is drawn with the bar it is joined to: that set is painted again, no other.
    band = spy.painted.boundingRect();
    EXPECT_LE(band.top(), int(a0.y));
    EXPECT_GE(band.top(), int(r1.y) - 8);
    EXPECT_LE(band.bottom(), int(a0.y + a0.h) + 8);

    spy.painted = {};
    view->updateRows(rows);
    QApplication::processEvents();
    EXPECT_TRUE(spy.painted.isEmpty()) << "nothing changed";

    rows[2].rowH = 60;
    view->updateRows(rows);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(view->rowRect(2).h, 60);
    EXPECT_GE(spy.painted.boundingRect().height(), area.viewport()->height() - 1)
        << "a new height lays out and paints the whole view";
    view->removeEventFilter(&spy);
}

TEST(VideoTimelineScroll, ZoomKeepsTheLeftEdgeTimeAndUnknownRowsDoNotScroll) {
    TrackTimeline track = rowsMovie(60); // axis 64.8 s
    QScrollArea area;
    area.resize(600, 200);
    auto *view = new View;
    view->setTrack(&track);
    view->setRows({objectRow(-1, 0, -1, 40), objectRow(1, 0, 5), objectRow(2, 0, 5)});
    view->resize(1296, 600);
    view->positionPlayheadLayers(); // placed once before it sits in the scroll area
    area.setWidget(view);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    area.horizontalScrollBar()->setValue(200); // 10 s at the left edge
    const double before = view->timeAt(area.horizontalScrollBar()->value());
    view->resize(2592, 600);
    EXPECT_NEAR(view->timeAt(area.horizontalScrollBar()->value()), before, 0.05);
    EXPECT_EQ(area.horizontalScrollBar()->value(), 400);
    view->resize(2592 + 0.4, 600);
    EXPECT_EQ(area.horizontalScrollBar()->value(), 400);
    // Scrolled by the bar, then zoomed out: the new left edge comes from the scroll.
    area.horizontalScrollBar()->setValue(1000);
    view->resize(1296, 600);
    EXPECT_EQ(area.horizontalScrollBar()->value(), 500);

    area.verticalScrollBar()->setValue(50);
    view->scrollRowToCenter(99);
    QTest::qWait(250);
    EXPECT_EQ(area.verticalScrollBar()->value(), 50);
}

} // namespace
} // namespace pictavo::test
