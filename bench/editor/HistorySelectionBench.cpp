// The history sidebar of an editor listing 2,000 captures, every row drawn: Ctrl+A over the list
// (all 2,000 rows multi-selected and the list repainted), then the selected list scrolled a step
// per frame, each frame painted at once. Reports the 95th percentile per frame (goal: at most
// 16 ms). The peer is a QListWidget of 2,000 items with icons, all selected and scrolled the same
// way. Run under Xvfb:
//   xvfb-run -a ./bench_history_selection
// PICTAVO_BENCH_SELECTION_FILES sets the library size.

#include "document/payload/CapturedImage.h"
#include "editor/sidebars/HistorySidebar.h"
#include "editor/state/EditorState.h"
#include "editor/window/AnnotationEditor.h"
#include "foundation/SettingsKeys.h"
#include "kit/shell/EditorPanel.h"
#include "platform/Defaults.h"
#include "shared/BenchMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

namespace {

using namespace pictavo;

// Read from the environment at each call, and the library, the display limit and the checks below
// all rely on getting the same number. A value that is not an integer gives 0.
int fileCount() {
    return qEnvironmentVariableIsSet("PICTAVO_BENCH_SELECTION_FILES")
               ? qEnvironmentVariableIntValue("PICTAVO_BENCH_SELECTION_FILES")
               : 2000;
}

// The pictures are written on the first call and shared by both benchmarks. The directory is
// static, so the files stay on disk until the process ends.
QTemporaryDir &library() {
    static QTemporaryDir dir = [] {
        QTemporaryDir d;
        for (int i = 0; i < fileCount(); ++i) {
            QImage image(160, 100, QImage::Format_RGB32);
            // Hues step by 7 degrees and wrap: file 51 gets 357, file 52 gets 364 % 360 = 4. As 7
            // and 360 share no factor, a colour returns only after 360 files.
            image.fill(QColor::fromHsv(i * 7 % 360, 120, 220));
            image.save(d.filePath(QStringLiteral("capture-%1.png").arg(i)));
        }
        return d;
    }();
    return dir;
}

// An editor whose sidebar lists every file of the library.
AnnotationEditor &editor() {
    static AnnotationEditor *e = [] {
        // The first library() call happens here, so the files exist and the setting names their
        // folder before the editor is made.
        Defaults::standard().setString(SettingsKeys::exportDirectory,
                                       library().path().toStdString());
        // Answers yes for any sidebar, so the run does not depend on where the display's pointer
        // is.
        HistorySidebar::hooks().pointerOver = [](const HistorySidebar &) { return true; };
        QImage image(800, 500, QImage::Format_RGBA8888);
        image.fill(QColor(240, 240, 244));
        AnnotationEditor::present(CapturedImage(image, QSizeF(800, 500), false));
        AnnotationEditor *ed = AnnotationEditor::debugCurrent();
        ed->choosePanel(EditorPanel::history);
        HistorySidebar &sidebar = ed->historySidebar();
        // The first listing has to finish before the limit is raised. One still under way could
        // otherwise raise the counter and end the second wait with too few rows.
        while (sidebar.loading() || sidebar.listingsDrawn() == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ed->state().history.historyDisplayLimit = fileCount();
        // Taken before reload(), so a listing drawn during the call itself also ends the wait.
        const int before = sidebar.listingsDrawn();
        sidebar.reload();
        while (sidebar.listingsDrawn() == before)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Each round returns once nothing is pending, so this drains follow-up events rather than
        // waiting a fixed time.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return ed;
    }();
    return *e;
}

// Takes a copy, so sorting leaves the caller's samples in frame order. For 241 samples the index
// is 228 (228.95 cut down), which leaves 12 slower frames above it.
double percentile95(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(double(v.size()) * 0.95))];
}

// Filled by the two benchmarks and printed after the run; a figure stays 0 if its benchmark was
// not run.
double ourP95 = 0, peerP95 = 0;

// Frames over a scroll area: the first selects everything, the rest scroll a step each.
template <class SelectAll, class Clear>
std::vector<double> frames(QAbstractScrollArea &area, SelectAll selectAll, Clear clear) {
    std::vector<double> out;
    QScrollBar *bar = area.verticalScrollBar();
    // Scrolling to the top, clearing and painting that state happen before the clock starts, so
    // the first sample holds only the selection and its repaint.
    bar->setValue(0);
    clear();
    area.viewport()->repaint();
    QElapsedTimer t;
    t.start();
    selectAll();
    // repaint() paints before it returns, whereas update() would only queue the work and leave it
    // out of the sample.
    area.viewport()->repaint();
    out.push_back(t.nsecsElapsed() / 1e6);
    // A 600-pixel viewport gives a step of 50. The loop ends at the bottom or after 240 steps, so
    // a pass yields at most 241 samples.
    const int step = std::max(1, area.viewport()->height() / 12);
    for (int i = 0; i < 240 && bar->value() < bar->maximum(); ++i) {
        t.restart();
        bar->setValue(bar->value() + step);
        // Delivers the layout requests posted by the scroll now, so their cost counts in this
        // frame. Other posted events stay queued.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        area.viewport()->repaint();
        out.push_back(t.nsecsElapsed() / 1e6);
    }
    return out;
}

void BM_HistorySelectAllAndScroll(benchmark::State &state) {
    HistorySidebar &sidebar = editor().historySidebar();
    if (sidebar.urls().size() < std::size_t(fileCount())) {
        state.SkipWithError("the sidebar did not list every file");
        return;
    }
    std::vector<double> all;
    for (auto _ : state) {
        auto f = frames(
            *sidebar.scroll(), [&] { benchmark::DoNotOptimize(sidebar.selectAllOverride()); },
            [&] {
                // Without this, every pass after the first would select rows that are already
                // selected.
                sidebar.multiSelection.clear();
                sidebar.refreshMultiSelection();
            });
        all.insert(all.end(), f.begin(), f.end());
    }
    // Qt ignores repaint() on a hidden widget, so frames timed then would contain no painting.
    if (!sidebar.scroll()->isVisible())
        state.SkipWithError("the sidebar is not shown");
    // The selection of the last pass is still there, because clearing happens at the start of a
    // pass and not at its end.
    if (sidebar.multiSelection.size() != sidebar.urls().size())
        state.SkipWithError("select all did not select every row");
    ourP95 = percentile95(all);
    state.counters["rows"] = double(sidebar.urls().size());
    state.counters["p95FrameMs"] = ourP95;
    state.counters["frames"] = double(all.size());
}
// The time reported for the row covers whole passes, clearing included; the per-frame figure is
// the p95FrameMs counter.
BENCHMARK(BM_HistorySelectAllAndScroll)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

void BM_QListWidgetSelectAllAndScroll(benchmark::State &state) {
    QListWidget list;
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    list.setIconSize(QSize(96, 60));
    QPixmap icon(96, 60);
    icon.fill(QColor(120, 160, 220));
    // The list owns its items and deletes them with itself; the items share the one pixmap's data.
    for (int i = 0; i < fileCount(); ++i)
        list.addItem(new QListWidgetItem(QIcon(icon), QStringLiteral("capture-%1").arg(i)));
    // Sized after the sidebar's viewport so that both paint a similar area, but at least 300 by
    // 600: a viewport of 280 by 900 gives 300 by 900. This also builds the editor when the peer
    // runs alone.
    QScrollArea *ours = editor().historySidebar().scroll();
    list.resize(ours->viewport()->size().expandedTo(QSize(300, 600)));
    list.show();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::vector<double> all;
    for (auto _ : state) {
        auto f = frames(
            list, [&] { list.selectAll(); }, [&] { list.clearSelection(); });
        all.insert(all.end(), f.begin(), f.end());
    }
    peerP95 = percentile95(all);
    state.counters["p95FrameMs"] = peerP95;
    state.counters["frames"] = double(all.size());
}
BENCHMARK(BM_QListWidgetSelectAllAndScroll)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

} // namespace

const pictavo::bench::BenchMain::Install benchMain({
    .beforeApplication =
        [] {
            // The run's own settings and library, never the user's.
            static QTemporaryDir config;
            // Set before the application exists, so settings read later already resolve to this
            // folder. A non-static directory would be deleted when the lambda returns.
            qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        },
    .afterRun =
        [] {
            std::printf("select all of %d rows and scroll: p95 %.2f ms per frame (goal <= 16); "
                        "QListWidget p95 %.2f ms\n",
                        fileCount(), ourP95, peerP95);
        },
});
