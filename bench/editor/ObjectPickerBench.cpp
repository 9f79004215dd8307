// One keystroke in the object picker's search to its laid-out grid, with the full outline icon
// set and the full emoji set (goal: 16 ms at p95), beside a plain Qt peer: a QListView in icon
// mode over a QSortFilterProxyModel of the same names, filtered by the same text and laid out.
// The keystrokes walk a word letter by letter and back, so the lists shrink and grow. Emoji
// pictures are drawn in the background: p95_pictures_ms is the time until all of them arrived.
// Run:
//   QT_QPA_PLATFORM=offscreen ./bench_object_picker
// Each prints the keystrokes' 95th percentile as p95_ms.

#include "canvas/CanvasView.h"
#include "editor/inspector/ObjectPicker.h"
#include "editor/inspector/ObjectPickerSource.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QScrollArea>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <QVBoxLayout>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>

namespace {

using namespace pictavo;

const QStringList pickerBenchKeystrokes{"h", "he", "hea", "hear", "heart", "hear", "hea", "he",
                                        "h", "",   "c",   "ca",   "cat",   "ca",   "c",   "",
                                        "s", "st", "sta", "st",   "s",     ""};

struct PickerBenchInspector {
    CapturedImage capture{[] {
                              QImage image(800, 600, QImage::Format_RGBA8888);
                              image.fill(Qt::white);
                              return image;
                          }(),
                          QSizeF(800, 600), false};
    CanvasView canvas{capture};
    ObjectPicker *picker = new ObjectPicker([this] { return &canvas; }); // its section's child
    QScrollArea scroll;
    QWidget *doc = new QWidget;

    PickerBenchInspector() {
        auto *stack = new QVBoxLayout(doc);
        stack->setContentsMargins(14, 14, 14, 14);
        stack->addWidget(picker->makeObjectPickerSection(), 0, Qt::AlignLeft);
        stack->addStretch(1);
        scroll.setWidget(doc);
        scroll.setWidgetResizable(true);
        scroll.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll.resize(296, 800);
        picker->attachInspector({&scroll, doc, stack, nullptr, nullptr, nullptr});
        scroll.show();
    }
};

// The 95th percentile of the keystrokes' times, in milliseconds.
double pickerBenchP95(std::vector<double> ms) {
    if (ms.empty())
        return 0;
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, std::size_t(std::ceil(0.95 * double(ms.size()))) - 1)];
}

void pickerBenchWaitLoaded(ObjectPicker &picker) {
    for (int i = 0; i < 3000 && picker.loading(); ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

void BM_ObjectPickerKeystroke(benchmark::State &state) {
    PickerBenchInspector inspector;
    ObjectPicker &picker = *inspector.picker;
    picker.debugSetObjectPicker(state.range(0), QString());
    pickerBenchWaitLoaded(picker);
    QApplication::processEvents();
    const qsizetype total = picker.filtered().size();
    std::size_t k = 0;
    std::vector<double> times, pictures;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        picker.searchField()->setText(
            pickerBenchKeystrokes[qsizetype(k % std::size_t(pickerBenchKeystrokes.size()))]);
        QApplication::processEvents(); // the queued second layout pass
        benchmark::DoNotOptimize(picker.filtered().size());
        times.push_back(double(t.nsecsElapsed()) / 1e6);
        // Pictures drawn in the background (emoji) arrive after the grid is laid out: the time
        // until the last of them is in its swatch is reported apart.
        while (picker.pendingImageCount() > 0)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        pictures.push_back(double(t.nsecsElapsed()) / 1e6);
        ++k;
    }
    state.counters["names"] = double(total);
    state.counters["p95_ms"] = pickerBenchP95(times);
    state.counters["p95_pictures_ms"] = pickerBenchP95(pictures);
}
BENCHMARK(BM_ObjectPickerKeystroke)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("category")
    ->Unit(benchmark::kMillisecond);

void BM_PlainQtFilteredIconListPeer(benchmark::State &state) {
    QStringList names;
    if (state.range(0) == 1) {
        names = ObjectPickerSource::standard().lucideNames();
    } else {
        ObjectPickerSource s = ObjectPickerSource::standard();
        names = s.emojiNames().value_or(QStringList());
    }
    QStringListModel model(names);
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    QListView view;
    view.setViewMode(QListView::IconMode);
    view.setUniformItemSizes(true);
    view.setGridSize(QSize(68, 50));
    view.setModel(&proxy);
    view.resize(296, 800);
    view.show();
    QApplication::processEvents();
    std::size_t k = 0;
    std::vector<double> times;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        proxy.setFilterFixedString(
            pickerBenchKeystrokes[qsizetype(k % std::size_t(pickerBenchKeystrokes.size()))]);
        view.doItemsLayout();
        QApplication::processEvents();
        benchmark::DoNotOptimize(proxy.rowCount());
        times.push_back(double(t.nsecsElapsed()) / 1e6);
        ++k;
    }
    state.counters["names"] = double(names.size());
    state.counters["p95_ms"] = pickerBenchP95(times);
}
BENCHMARK(BM_PlainQtFilteredIconListPeer)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("category")
    ->Unit(benchmark::kMillisecond);

} // namespace
