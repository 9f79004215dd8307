// `rebuild` of the sample inspector (presets, two main groups, six chips, two pins) with 40
// slider rows, measured from the call to the panel's next paint on screen; the peer lays the same
// rows out again in stock QGroupBox cards. Reports the mean (benchmark time) and the 95th
// percentile ("p95_ms"); the budget is 16 ms at p95.
#include "SamplePanel.h"

#include "kit/slider/LabeledSlider.h"

#include "PaintProbe.h"
#include "shared/BenchMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>

using namespace pictavo;

namespace {

using bench::PaintProbe;

// Runs `change`, then the event loop until the window painted again; returns milliseconds.
template <class F> double toNextPaint(QWidget *window, PaintProbe &probe, F &&change) {
    QElapsedTimer t;
    t.start();
    const int before = probe.paints;
    change();
    window->update();
    while (probe.paints == before && t.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return double(t.nsecsElapsed()) / 1e6;
}

void finish(benchmark::State &state, std::vector<double> &samples) {
    std::sort(samples.begin(), samples.end());
    state.counters["p95_ms"] = samples[std::size_t(double(samples.size() - 1) * 0.95)];
}

struct Shown {
    QScrollArea scroll;
    PaintProbe probe;
    explicit Shown(QWidget *content) {
        scroll.setWidget(content);
        scroll.resize(300, 900);
        scroll.show();
        content->installEventFilter(&probe);
        QCoreApplication::processEvents();
    }
    ~Shown() { scroll.takeWidget(); }
};

void BM_InspectorRebuild(benchmark::State &state) {
    test::SamplePanel panel(40 - test::SamplePanel::ownSliders);
    IV2PanelBuilder &b = panel.builder();
    b.rebuild(panel.layout(), "global");
    b.togglePin("shadow");
    b.togglePin("rotate");
    Shown shown(panel.container());
    std::vector<double> samples;
    int flip = 0;
    for (auto _ : state) {
        const double ms = toNextPaint(&shown.scroll, shown.probe, [&] {
            // Alternate the open chip so every rebuild moves rows between cards.
            b.selectChip(++flip % 2 ? "radius" : "crop");
            panel.container()->adjustSize();
        });
        state.SetIterationTime(ms / 1000);
        samples.push_back(ms);
    }
    state.counters["sliders"] = panel.sliderCount();
    finish(state, samples);
}
BENCHMARK(BM_InspectorRebuild)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

// Peer: the same 40 rows regrouped into fresh stock group boxes in a plain column.
void BM_StockGroupBoxes(benchmark::State &state) {
    test::SamplePanel source(40 - test::SamplePanel::ownSliders);
    std::vector<QWidget *> rows;
    for (const IV2Group &g : source.layout().chipGroups)
        rows.insert(rows.end(), g.rows.begin(), g.rows.end());
    for (const IV2Group &g : source.layout().mainGroups)
        rows.insert(rows.end(), g.rows.begin(), g.rows.end());
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    Shown shown(column);
    std::vector<QGroupBox *> boxes;
    std::vector<double> samples;
    for (auto _ : state) {
        const double ms = toNextPaint(&shown.scroll, shown.probe, [&] {
            for (QWidget *r : rows)
                r->setParent(nullptr);
            for (QGroupBox *box : boxes)
                box->deleteLater();
            boxes.clear();
            for (std::size_t at = 0; at < rows.size(); at += 5) {
                auto *box = new QGroupBox(QStringLiteral("Group"));
                auto *inner = new QVBoxLayout(box);
                for (std::size_t k = at; k < std::min(rows.size(), at + 5); ++k)
                    inner->addWidget(rows[k]);
                layout->addWidget(box);
                boxes.push_back(box);
            }
            column->adjustSize();
        });
        state.SetIterationTime(ms / 1000);
        samples.push_back(ms);
    }
    for (QWidget *r : rows)
        r->setParent(nullptr);
    finish(state, samples);
}
BENCHMARK(BM_StockGroupBoxes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

const pictavo::bench::BenchMain::Install benchMain({
    .beforeApplication =
        [] {
            // Pins and expansion go to a throw-away defaults file, never the user's.
            const auto home = std::filesystem::temp_directory_path() / "pictavo-kit-bench";
            std::filesystem::create_directories(home / "config");
            setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        },
});
