// `QuickAccessOverlay::show` of a 5120 x 2880 capture, measured from the call to the card's first
// paint (budget: 30 ms at p95), beside a plain window of the card's size as the floor, and
// `repositionStack` over six cards that all have to move (budget: 2 ms). Reports the mean
// (benchmark time) and the 95th percentile ("p95_ms").
#include "panels/HoverThumbnailView.h"
#include "panels/QuickAccessOverlay.h"

#include "PaintProbe.h"
#include "shared/BenchMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>

using namespace pictavo;

namespace {

CapturedImage qaBenchCapture() {
    QImage image(5120, 2880, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(240, 240, 244));
    QPainter p(&image);
    for (int i = 0; i < 40; ++i)
        p.fillRect(QRect(i * 120, i * 64, 900, 500), QColor::fromHsv(i * 9, 160, 220));
    p.end();
    return CapturedImage(image, QSizeF(2560, 1440));
}

void qaBenchFinish(benchmark::State &state, std::vector<double> &samples) {
    std::sort(samples.begin(), samples.end());
    state.counters["p95_ms"] = samples[std::size_t(double(samples.size() - 1) * 0.95)];
}

void qaBenchClear() {
    while (!QuickAccessOverlay::stack().empty())
        QuickAccessOverlay::stack().front()->dismiss(false, false);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_ShowA5KCaptureUntilPainted(benchmark::State &state) {
    const CapturedImage capture = qaBenchCapture();
    std::vector<double> samples;
    for (auto _ : state) {
        bench::PaintProbe probe;
        QElapsedTimer t;
        t.start();
        QuickAccessOverlay *card = QuickAccessOverlay::show(capture);
        card->view()->installEventFilter(&probe);
        while (probe.paints == 0 && t.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000);
        samples.push_back(ms);
        card->view()->removeEventFilter(&probe);
        qaBenchClear();
    }
    qaBenchFinish(state, samples);
}
BENCHMARK(BM_ShowA5KCaptureUntilPainted)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60);

// The floor under the figure above: a plain frameless window of the card's size, shown and
// painted once, with nothing to scale or lay out.
void BM_PlainWindowUntilPainted(benchmark::State &state) {
    std::vector<double> samples;
    for (auto _ : state) {
        bench::PaintProbe probe;
        QElapsedTimer t;
        t.start();
        auto *w = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        w->setAttribute(Qt::WA_ShowWithoutActivating);
        w->installEventFilter(&probe);
        w->setGeometry(20, 692, 220, 172);
        w->show();
        while (probe.paints == 0 && t.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000);
        samples.push_back(ms);
        w->removeEventFilter(&probe);
        delete w;
        QCoreApplication::processEvents();
    }
    qaBenchFinish(state, samples);
}
BENCHMARK(BM_PlainWindowUntilPainted)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60);

void BM_RestackSixCards(benchmark::State &state) {
    QImage small(640, 400, QImage::Format_ARGB32_Premultiplied);
    small.fill(Qt::darkCyan);
    for (int i = 0; i < 6; ++i)
        QuickAccessOverlay::show(CapturedImage(small, QSizeF(640, 400)));
    QCoreApplication::processEvents();
    std::vector<double> samples;
    int nudge = 0;
    for (auto _ : state) {
        // Every card out of its slot, so each one moves and starts its glide.
        nudge = nudge == 10 ? -10 : 10;
        for (QuickAccessOverlay *card : QuickAccessOverlay::stack())
            card->panel()->move(card->panel()->pos() + QPoint(0, nudge));
        QElapsedTimer t;
        t.start();
        QuickAccessOverlay::repositionStack();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000);
        samples.push_back(ms);
        QCoreApplication::processEvents();
    }
    qaBenchFinish(state, samples);
    qaBenchClear();
}
BENCHMARK(BM_RestackSixCards)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

} // namespace

const pictavo::bench::BenchMain::Install benchMain({
    .beforeApplication =
        [] {
            // Temporary files and defaults go to a throw-away folder, never the user's.
            const auto home = std::filesystem::temp_directory_path() / "pictavo-panels-bench";
            for (const char *dir : {"config", "data", "runtime"})
                std::filesystem::create_directories(home / dir);
            setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
            setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
            setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
        },
});
