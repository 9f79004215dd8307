// The timeline view at 1920 × 900 with 200 rows (a third of them sounds, some joined to their
// video objects), a one-hour base waveform and 240 thumbnails: its visible area repainted whole,
// and a playhead tick (the three playhead layers moved and the strips they uncover repainted).
// Beside, as a floor, the same rectangles filled plainly with QPainter.
// And a bar dragged on a timeline of 200 rows with 10 keys each and 50 audio rows: one step (the
// mouse event, snapping, the move callback, a fake editor pushing the moved rows back, the
// repaint) and snapTime alone.
//   QT_QPA_PLATFORM=offscreen ./bench_timeline_view
// Budget: whole repaint p95 ≤ 8 ms, a tick ≤ 1 ms; a drag step p95 ≤ 8 ms, snapTime ≤ 0.2 ms.
// The rows are copied from the view's cache of the visible rows where they did not change; the
// "RowsRedrawn" repaint draws every row each time.
#include "shared/Percentile.h"
#include "video/playback/TrackTimeline.h"
#include "video/timeline/VideoTimelineView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

namespace pictavo {
namespace {

double p95(std::vector<double> v) {
    return bench::percentile(std::move(v), 0.95);
}

constexpr double hour = 3600;

std::vector<float> peaks(double seconds, double seed) {
    std::vector<float> out(std::size_t(seconds * 60));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = float(0.05 + 0.5 * std::abs(std::sin(double(i) * 0.013 * seed)));
    return out;
}

// A one-hour track's view at 1920 × 900 in its scroll area, under a one-hour base waveform.
struct TimelineShell {
    TrackTimeline track;
    QScrollArea area;
    VideoTimelineView *view = new VideoTimelineView;

    TimelineShell() {
        track.duration = hour;
        track.trimOut = hour;
        area.setFrameShape(QFrame::NoFrame);
        area.resize(1920, 900);
        view->setTrack(&track);
    }
    void show(std::vector<TimelineRow> rows, std::vector<TimelineAudioRow> audio) {
        view->setRows(std::move(rows));
        view->setAudioRows(std::move(audio));
        view->basePeaks = peaks(hour, 1);
        view->basePeaksMax = 0.55f;
        view->resize(1920, view->sizeHint().height());
        area.setWidget(view);
        area.show();
        QApplication::processEvents();
    }
};

struct Timeline : TimelineShell {
    Timeline() {
        track.removeRange(600, 620);
        track.removeRange(1800, 1830);
        std::vector<TimelineRow> rows;
        std::vector<TimelineAudioRow> audio;
        TimelineRow base;
        base.annIndex = -1;
        base.tOut = -1;
        base.rowH = 44;
        rows.push_back(base);
        for (int i = 0; rows.size() + audio.size() < 200; ++i) {
            TimelineRow r;
            r.annIndex = i;
            r.tIn = std::fmod(i * 97.0, hour - 300);
            r.tOut = r.tIn + 120 + (i % 7) * 60;
            r.label = QStringLiteral("Annotation number %1").arg(i);
            r.keys = {r.tIn + 5, r.tIn + 30, r.tIn + 60};
            r.loopPeriod = i % 4 == 0 ? 20 : 0;
            r.fadeIn = 3;
            r.selected = i == 3;
            r.locked = i % 9 == 0;
            rows.push_back(r);
            if (i % 3 == 0) { // a video object with its own sound
                TimelineAudioRow a;
                a.index = -1000 - i;
                a.annIndex = i;
                a.start = r.tIn;
                a.duration = r.tOut - r.tIn;
                a.peaks = peaks(a.duration, 1 + i * 0.1);
                a.rowH = 24;
                audio.push_back(a);
            }
        }
        std::vector<QImage> thumbs;
        for (int i = 0; i < 240; ++i) {
            QImage img(160, 90, QImage::Format_RGB32);
            img.fill(QColor::fromHsv(i % 360, 120, 200));
            thumbs.push_back(img);
        }
        view->thumbnails = thumbs;
        show(std::move(rows), std::move(audio));
    }
};

void BM_TimelineWholeRepaint(benchmark::State &state) {
    Timeline t;
    std::vector<double> times;
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        t.view->repaint(t.view->visibleRect().toAlignedRect());
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    state.counters["p95_ms"] = p95(times);
}
BENCHMARK(BM_TimelineWholeRepaint)->Unit(benchmark::kMillisecond);

// The same with every row drawn again each time (the waveform's scale changes between two
// repaints, so nothing drawn before can be copied): what the first repaint after a zoom, a
// scroll by a whole page or a change of every row costs.
void BM_TimelineWholeRepaintRowsRedrawn(benchmark::State &state) {
    Timeline t;
    std::vector<double> times;
    QElapsedTimer clock;
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        t.view->basePeaksMax = flip ? 0.56f : 0.55f;
        clock.start();
        t.view->repaint(t.view->visibleRect().toAlignedRect());
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    state.counters["p95_ms"] = p95(times);
}
BENCHMARK(BM_TimelineWholeRepaintRowsRedrawn)->Unit(benchmark::kMillisecond);

void BM_TimelinePlayheadTick(benchmark::State &state) {
    Timeline t;
    std::vector<double> times;
    QElapsedTimer clock;
    double playhead = 100;
    for (auto _ : state) {
        playhead += 1.0 / 30;
        clock.start();
        t.view->playhead = playhead;
        t.view->positionPlayheadLayers();
        QApplication::processEvents(); // the repaint of the uncovered strips
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    state.counters["p95_ms"] = p95(times);
}
BENCHMARK(BM_TimelinePlayheadTick)->Unit(benchmark::kMillisecond);

// The floor: every visible row's rectangle filled plainly in a widget of the same size.
class PlainRows : public QWidget {
public:
    std::vector<QRectF> rects;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(29, 29, 31));
        for (const QRectF &r : rects)
            p.fillRect(r, QColor(120, 100, 200));
    }
};

void BM_PlainQtRectanglesPeer(benchmark::State &state) {
    Timeline t;
    PlainRows plain;
    const auto &l = t.view->layout();
    for (const auto &[i, e] : l.annRect)
        plain.rects.emplace_back(i * 7.0, e.y, 400, e.h);
    for (const auto &[i, e] : l.audioRect)
        plain.rects.emplace_back(std::abs(i) % 1500, e.y, 400, e.h);
    plain.resize(1920, 900);
    plain.show();
    QApplication::processEvents();
    std::vector<double> times;
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        plain.repaint();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    state.counters["p95_ms"] = p95(times);
}
BENCHMARK(BM_PlainQtRectanglesPeer)->Unit(benchmark::kMillisecond);

// 200 rows of 10 keys each and 50 audio rows, as the drag budget names them.
struct DragTimeline : TimelineShell {
    DragTimeline() {
        std::vector<TimelineRow> rows;
        TimelineRow base;
        base.annIndex = -1;
        base.rowH = 44;
        rows.push_back(base);
        for (int i = 0; i < 200; ++i) {
            TimelineRow r;
            r.annIndex = i;
            r.tIn = 10 + std::fmod(i * 97.0, hour - 400);
            r.tOut = r.tIn + 120 + (i % 7) * 60;
            r.label = QStringLiteral("Annotation number %1").arg(i);
            for (int k = 0; k < 10; ++k)
                r.keys.push_back(r.tIn + 7.3 * k);
            rows.push_back(r);
        }
        std::vector<TimelineAudioRow> audio;
        for (int i = 0; i < 50; ++i) {
            TimelineAudioRow a;
            a.index = i;
            a.annIndex = -1;
            a.start = std::fmod(i * 131.0, hour - 200);
            a.duration = 90;
            a.peaks = peaks(a.duration, 1 + i * 0.1);
            a.rowH = 24;
            audio.push_back(a);
        }
        show(std::move(rows), std::move(audio));
    }
};

void BM_TimelineDragStep(benchmark::State &state) {
    DragTimeline t;
    VideoTimelineView &view = *t.view;
    // The fake editor: every move is written back into the rows it pushes.
    int moves = 0;
    view.onMoveInterval = [&](int ann, double tIn, double tOut) {
        ++moves;
        std::vector<TimelineRow> rows = view.rows();
        for (TimelineRow &r : rows)
            if (r.annIndex == ann) {
                r.tIn = tIn;
                r.tOut = tOut;
            }
        view.setRows(std::move(rows));
    };
    const TimelineRow &bar = view.rows()[1];
    // On the bar's body past its keys (they cover its first 66 s, half a point a second), so
    // the press moves the bar rather than a key.
    const QPointF start(view.xOf(bar.tIn + 100), view.rowRect(1).y + 10);
    const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, view.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&view, &e);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    QApplication::processEvents();
    std::vector<double> times;
    QElapsedTimer clock;
    double dx = 0;
    for (auto _ : state) {
        dx = dx >= 300 ? 0 : dx + 3;
        clock.start();
        send(QEvent::MouseMove, start + QPointF(dx, 0), Qt::LeftButton);
        QApplication::processEvents(); // the repaint
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    send(QEvent::MouseButtonRelease, start + QPointF(dx, 0), Qt::NoButton);
    state.counters["p95_ms"] = p95(times);
    state.counters["moves"] = moves; // every step moved the bar
}
BENCHMARK(BM_TimelineDragStep)->Unit(benchmark::kMillisecond);

void BM_TimelineSnapTime(benchmark::State &state) {
    DragTimeline t;
    const TimelineHitTest hit = t.view->hitTest();
    TimelineHitTest::SnapInput in;
    in.playhead = 1234.5;
    in.excludeAnn = 7;
    std::vector<double> times;
    QElapsedTimer clock;
    for (auto _ : state) {
        in.t = std::fmod(in.t + 13.7, hour);
        clock.start();
        benchmark::DoNotOptimize(hit.snapTime(in));
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    state.counters["p95_ms"] = p95(times);
}
BENCHMARK(BM_TimelineSnapTime)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace pictavo
