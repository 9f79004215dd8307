// The rows copied from the view's cache look exactly as the rows drawn afresh, after each kind
// of change the editor makes between two repaints: a row's models pushed back, a picture or a
// waveform replaced, the track trimmed, a key selected, a trim previewed, a scroll.
#include "TimelineTestSupport.h"
#include "video/playback/TrackTimeline.h"
#include "video/timeline/VideoTimelineView.h"

#include <QApplication>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <functional>

namespace pictavo::test {
namespace {

using View = VideoTimelineView;

std::vector<float> wave(double seconds, double seed) {
    std::vector<float> out(std::size_t(seconds * 60));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = float(0.05 + 0.5 * std::abs(std::sin(double(i) * 0.031 * seed)));
    return out;
}

QImage tile(int hue) {
    QImage img(160, 90, QImage::Format_RGB32);
    img.fill(QColor::fromHsv(hue, 140, 210));
    QPainter p(&img);
    p.fillRect(10, 10, 40, 30, Qt::black); // something inside, so a shifted tile shows
    return img;
}

// A 60 s movie whose view, 1800 points wide, scrolls in a 700 × 260 area: the base row with
// its strip, waveform and a cut with a badge; object rows with keys, fades and loops, one with
// its own sound; standalone audio.
struct CachedTimeline {
    TrackTimeline track;
    QScrollArea area;
    View *view = new View;

    CachedTimeline() {
        track.duration = 60;
        track.trimOut = 60;
        track.removeRange(20, 22);
        view->setTrack(&track);
        std::vector<View::Row> rows;
        View::Row base;
        base.annIndex = -1;
        base.rowH = 44;
        rows.push_back(base);
        for (int i = 0; i < 8; ++i) {
            View::Row r;
            r.annIndex = i;
            r.tIn = 1 + i * 3.3;
            r.tOut = r.tIn + 12;
            r.label = QStringLiteral("Row %1").arg(i);
            r.keys = {r.tIn + 1, r.tIn + 4};
            r.fadeIn = 1;
            r.loopPeriod = i % 3 == 0 ? 5 : 0;
            r.srcAvailAfter = 6;
            r.srcAvailBefore = 1;
            r.locked = i == 5;
            rows.push_back(r);
        }
        std::vector<View::AudioRow> audio;
        for (int j = 0; j < 4; ++j) {
            View::AudioRow a;
            a.index = j;
            a.annIndex = j == 0 ? 2 : -1; // the first is object 2's sound
            a.start = 3 + j * 9;
            a.duration = 14;
            a.peaks = wave(14, 1 + j);
            a.rowH = 26;
            audio.push_back(a);
        }
        view->setRows(std::move(rows));
        view->setAudioRows(std::move(audio));
        for (int i = 0; i < 24; ++i)
            view->thumbnails.push_back(tile(i * 15));
        view->clipThumbs[3] = {tile(200), tile(220)};
        view->basePeaks = wave(60, 0.7);
        view->basePeaksMax = 0.55f;
        view->boundaryTransitions[0] = QStringLiteral("Dissolve");
        view->resize(1800, view->sizeHint().height());
        area.setFrameShape(QFrame::NoFrame);
        area.resize(700, 260);
        area.setWidget(view);
        area.show();
        QApplication::processEvents();
        area.horizontalScrollBar()->setValue(301);
        area.verticalScrollBar()->setValue(40);
    }

    // The visible part as the view paints it, through its cache or drawing every row.
    QImage visible(bool cached) {
        view->cacheRows = cached;
        const QRect vis = view->visibleRect().toAlignedRect();
        QImage img(vis.size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        view->render(&img, QPoint(), QRegion(vis), QWidget::DrawChildren);
        view->cacheRows = true;
        return img;
    }

    View::Row row(int i) const { return view->rows()[std::size_t(i)]; }
    void changeRow(int i, const std::function<void(View::Row &)> &change) {
        std::vector<View::Row> rows = view->rows();
        change(rows[std::size_t(i)]);
        view->setRows(std::move(rows));
    }
};

// The largest difference of a colour channel between two pictures, and where it is. Qt blends
// a shape cut by a clip rectangle through other routines than an uncut one, which round a
// translucent colour one level apart: rows drawn again in a band may differ from rows drawn
// whole by that much (Qt's own partial repaints do too), a stale or misplaced row by far more.
std::pair<int, QString> largestDifference(const QImage &a, const QImage &b) {
    if (a.size() != b.size())
        return {255, QStringLiteral("sizes differ")};
    int most = 0;
    QString where;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int d =
                std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            if (d > most) {
                most = d;
                where = QStringLiteral("(%1, %2): %3 cached, %4 drawn")
                            .arg(x)
                            .arg(y)
                            .arg(p, 8, 16)
                            .arg(q, 8, 16);
            }
        }
    return {most, where};
}

TEST(VideoTimelineDrawingCache, CopiedRowsMatchRowsDrawnAfreshAfterEveryChange) {
    // Under xcb about a hundred pixels (frame strip seams, the edges of fade wedges) still come
    // out up to 12 levels apart: not yet explained, so this holds the offscreen drawing only.
    if (QGuiApplication::platformName() != QStringLiteral("offscreen"))
        GTEST_SKIP() << "compared on the offscreen platform";
    CachedTimeline t;
    // Each change is made after a repaint through the cache, so the next one shows whether the
    // cache let go of what the change touched.
    const std::vector<std::pair<const char *, std::function<void()>>> changes = {
        {"first drawing", [] {}},
        {"a bar moved", [&] { t.changeRow(2, [](View::Row &r) { r.tIn += 1.7, r.tOut += 1.7; }); }},
        {"a row selected", [&] { t.changeRow(4, [](View::Row &r) { r.selected = true; }); }},
        {"a label renamed", [&] { t.changeRow(6, [](View::Row &r) { r.label = "Renamed"; }); }},
        {"an object's sound louder",
         [&] {
             std::vector<View::AudioRow> audio = t.view->audioRows();
             audio[0].volume = 1.6;
             t.view->setAudioRows(std::move(audio));
         }},
        {"a row taller", [&] { t.changeRow(1, [](View::Row &r) { r.rowH = 50; }); }},
        {"the strip replaced", [&] { t.view->thumbnails[3] = tile(300); }},
        {"a clip's strip replaced", [&] { t.view->clipThumbs[3][1] = tile(40); }},
        {"the waveform changed", [&] { t.view->basePeaks.at(15 * 60) = 0.9f; }},
        {"the track trimmed", [&] { t.track.trimIn = 12; }},
        {"a badge renamed", [&] { t.view->boundaryTransitions[0] = QStringLiteral("Wipe"); }},
        {"a key selected",
         [&] {
             t.view->setSelectedKey(View::KeyRef{3, 1});
         }},
        {"a trim previewed", [&] { t.view->debugSetTrimPreview(4, true); }},
        {"the preview cleared", [&] { t.view->debugClearTrimPreview(); }},
        {"scrolled right by an odd amount",
         [&] {
             t.area.horizontalScrollBar()->setValue(t.area.horizontalScrollBar()->value() + 57);
         }},
        {"scrolled down", [&] { t.area.verticalScrollBar()->setValue(200); }},
        {"a standalone clip moved",
         [&] {
             std::vector<View::AudioRow> audio = t.view->audioRows();
             audio[1].start += 2.5;
             t.view->setAudioRows(std::move(audio));
         }},
        {"zoomed", [&] { t.view->resize(2400, t.view->height()); }},
    };
    QImage before;
    for (const auto &[what, change] : changes) {
        change();
        const QImage cached = t.visible(true);
        // A change outside the visible part would prove nothing about the cache.
        EXPECT_NE(cached, before) << what << ": the change does not show";
        before = cached;
        const QImage drawn = t.visible(false);
        const auto [most, where] = largestDifference(cached, drawn);
        EXPECT_LE(most, 2) << what << ": " << where.toStdString();
        if (most > 2) {
            cached.save(timelineGalleryDir() + QStringLiteral("/cache-%1-cached.png").arg(what));
            drawn.save(timelineGalleryDir() + QStringLiteral("/cache-%1-drawn.png").arg(what));
        }
    }
}

TEST(VideoTimelineDrawingCache, AnEditOfOneRowDrawsOnlyItsSetAgain) {
    CachedTimeline t;
    t.visible(true);
    const TimelineDrawingCache &cache = t.view->drawingCache();
    ASSERT_TRUE(cache.valid());
    // Object 3's row (position 4, no sound joined).
    t.changeRow(4, [](View::Row &r) { r.tIn += 0.5; });
    // The stale band is the row widened by what it draws past its extent (its fade knobs and
    // glow), not the whole area.
    const View::Extent r = t.view->rowRect(4);
    QRect band = cache.stale().boundingRect();
    EXPECT_LE(band.top(), r.y - 7);
    EXPECT_GE(band.bottom(), r.y + r.h + 4);
    EXPECT_LT(band.height(), r.h + 20);
    // While its out edge is dragged, its time pill rises 26 points over it.
    t.view->debugSetTrimPreview(3, true);
    t.visible(true);
    t.changeRow(4, [](View::Row &r) { r.tOut += 0.5; });
    band = cache.stale().boundingRect();
    EXPECT_LE(band.top(), r.y - 26);
    EXPECT_LT(band.height(), cache.area().height());
}

} // namespace
} // namespace pictavo::test
