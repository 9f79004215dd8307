// The track header column repainted whole with 200 rows (a third of them an annotation's own
// sound), beside a QListWidget of 200 iconed rows repainted whole; and a mixer of 16 strips
// whose 32 meters are set as at 30 Hz, each round's GUI-thread time including the paint.
//   QT_QPA_PLATFORM=offscreen ./bench_timeline_chrome
#include "video/timeline/MixerChannelView.h"
#include "video/timeline/TrackHeaderColumn.h"
#include "video/timeline/VUMeterView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QListWidget>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>

namespace pictavo {
namespace {

// Nearest-rank percentile of the samples, or 0 for none. The vector comes in by value, so sorting
// leaves the caller's own order alone.
double p95(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    // Ten samples give ceil(9.5) - 1 = index 9, the largest; a single sample gives ceil(0.95) - 1
    // = index 0. The min keeps the rank inside the vector.
    return v[std::min(v.size() - 1, std::size_t(std::ceil(0.95 * double(v.size()))) - 1)];
}

// The rows depend on i alone, so the benchmarks that call this with the same count work on
// identical rows.
std::vector<TrackHeaderRow> headerRows(int count) {
    std::vector<TrackHeaderRow> rows;
    for (int i = 0; i < count; ++i) {
        TrackHeaderRow r;
        r.isAudio = i % 3 == 2;
        r.inSet = r.isAudio;
        // Sounds take indices far below zero (row 2 gets -1002) and the other rows i - 1 (row 0
        // gets -1, row 4 gets 3), so no two rows share an index while count stays below 1000.
        r.index = r.isAudio ? -1000 - i : i - 1;
        r.kind = r.isAudio ? 4 : i % 4;
        r.label = QStringLiteral("Track number %1 with a longer name").arg(i);
        r.detail =
            i % 2 ? QStringLiteral("0:%1.00").arg(i % 60, 2, 10, QLatin1Char('0')) : QString();
        r.rowH = r.isAudio ? 24 : 40;
        r.selected = i == 4;
        r.locked = i % 5 == 0;
        r.hidden = i % 7 == 0;
        r.muted = i % 4 == 0;
        r.renamable = true;
        r.reorderable = !r.isAudio;
        rows.push_back(r);
    }
    return rows;
}

void BM_HeaderColumnRepaint(benchmark::State &state) {
    TrackHeaderColumn column;
    column.setRows(headerRows(200));
    // The column gets its full hinted height, so a repaint covers the rows instead of a scrolled
    // part of them.
    column.resize(220, column.sizeHint().height());
    column.show();
    // Showing the widget queues its first layout and paint; handling them here keeps them out of
    // the first sample.
    QApplication::processEvents();
    std::vector<double> times;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        // repaint() paints before it returns, where update() would only queue a paint that the
        // timer misses.
        column.repaint();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    state.counters["p95_ms"] = p95(times);
}
BENCHMARK(BM_HeaderColumnRepaint)->Unit(benchmark::kMillisecond);

// The column's own painting of all 200 rows into an image, without the window's backing store.
void BM_HeaderColumnPaint(benchmark::State &state) {
    TrackHeaderColumn column;
    column.setRows(headerRows(200));
    column.resize(220, column.sizeHint().height());
    QImage img(column.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        // DrawChildren without DrawWindowBackground leaves out the widget's background fill. The
        // image is not cleared between rounds, so each one paints over the last.
        column.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    state.counters["p95_ms"] = p95(times);
}
BENCHMARK(BM_HeaderColumnPaint)->Unit(benchmark::kMillisecond);

void BM_PlainQtListRepaintPeer(benchmark::State &state) {
    QListWidget list;
    const QIcon icon(QPixmap(13, 13));
    // Only the labels are taken from the shared rows, and the list owns the items added to it.
    for (const TrackHeaderRow &r : headerRows(200))
        list.addItem(new QListWidgetItem(icon, r.label));
    // Tall enough for 200 rows of the first row's height, so the list cannot save work by skipping
    // rows outside its viewport.
    const int h = list.sizeHintForRow(0) * 200 + 8;
    list.resize(220, h);
    list.show();
    QApplication::processEvents();
    std::vector<double> times;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        // An item view draws its items in the viewport's paint event, so the viewport is what gets
        // repainted.
        list.viewport()->repaint();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    state.counters["p95_ms"] = p95(times);
}
BENCHMARK(BM_PlainQtListRepaintPeer)->Unit(benchmark::kMillisecond);

void BM_MixerMetersRound(benchmark::State &state) {
    QWidget mixer;
    auto *row = new QHBoxLayout(&mixer);
    // Borrowed pointers: addWidget makes each strip a child of the mixer, which deletes it.
    std::vector<MixerChannelView *> strips;
    for (int i = 0; i < 16; ++i) {
        strips.push_back(new MixerChannelView(i - 1, QStringLiteral("Channel %1").arg(i), 1.0,
                                              false, false, i == 0, i == 0));
        row->addWidget(strips.back());
    }
    mixer.resize(16 * 60, 220);
    mixer.show();
    QApplication::processEvents();
    std::vector<double> times;
    QElapsedTimer t;
    int round = 0;
    for (auto _ : state) {
        t.start();
        for (int i = 0; i < 16; ++i) {
            // Levels swing between 0.05 and 0.95, and adding i shifts the phase so that the strips
            // differ. At round 0 strip 0 has l = 0.5: left 0.5 with its hold at 0.6, right 0.45
            // with its hold at 0.55. The left hold could reach 1.05, hence the clamp to 1.
            const double l = 0.5 + 0.45 * std::sin(round * 0.3 + i);
            strips[i]->meterL()->setLevel(l);
            strips[i]->meterL()->setPeakHold(std::min(1.0, l + 0.1));
            strips[i]->meterR()->setLevel(l * 0.9);
            strips[i]->meterR()->setPeakHold(std::min(1.0, l * 0.9 + 0.1));
        }
        QApplication::processEvents(); // the paint of this round
        times.push_back(double(t.nsecsElapsed()) / 1e6);
        ++round;
    }
    state.counters["p95_ms"] = p95(times);
}
BENCHMARK(BM_MixerMetersRound)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace pictavo
