// Reloading the history sidebar of an editor over a library of 1,200 captures: from reload()
// to the listing drawn (the newest 50 rows with their 240-pixel thumbnails), with the thumbnail
// cache emptied first (cold) and kept (warm). While a reload runs, a 1 ms timer on the main
// thread records the longest time the event loop did not turn (goal: at most 16 ms). The peer
// is vipsthumbnail -s 240 on the 50 files the sidebar shows (one process, one worker thread);
// the goal for the cold reload is at most 1.5 times its time. Run under Xvfb:
//   xvfb-run -a ./bench_history_reload
// PICTAVO_BENCH_RELOAD_FILES sets the library size.

#include "ScreenshotPicture.h"
#include "VipsThumbnailPeer.h"
#include "document/library/HistoryStore.h"
#include "document/payload/CapturedImage.h"
#include "editor/sidebars/HistorySidebar.h"
#include "editor/sidebars/HistoryThumbCache.h"
#include "editor/window/AnnotationEditor.h"
#include "foundation/SettingsKeys.h"
#include "platform/Defaults.h"
#include "shared/BenchMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

namespace {

using namespace pictavo;

struct Library {
    QTemporaryDir dir;
    std::vector<QString> files; // oldest first
};

Library &library() {
    static Library lib = [] {
        Library l;
        const int count = qEnvironmentVariableIsSet("PICTAVO_BENCH_RELOAD_FILES")
                              ? qEnvironmentVariableIntValue("PICTAVO_BENCH_RELOAD_FILES")
                              : 1200;
        for (int i = 0; i < count; ++i) {
            const QImage image = bench::screenshotPicture(1440, 900, std::uint32_t(i + 1));
            const char *ext = i % 10 == 9 ? "jpg" : "png";
            const QString path = l.dir.filePath(QStringLiteral("capture-%1.%2").arg(i).arg(ext));
            image.save(path);
            l.files.push_back(path);
        }
        return l;
    }();
    return lib;
}

AnnotationEditor &editor() {
    static AnnotationEditor *e = [] {
        Defaults::standard().setString(SettingsKeys::exportDirectory,
                                       library().dir.path().toStdString());
        QImage image(800, 500, QImage::Format_RGBA8888);
        image.fill(QColor(240, 240, 244));
        AnnotationEditor::present(CapturedImage(image, QSizeF(800, 500), false));
        return AnnotationEditor::debugCurrent();
    }();
    return *e;
}

double longestStallMs = 0, coldSeconds = 0, vipsSeconds = 0;

// One reload, waited for; gives the longest stall of the main thread meanwhile, in ms.
double reloadAndWait(HistorySidebar &sidebar) {
    QElapsedTimer sinceTick;
    double longest = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
    });
    const int before = sidebar.listingsDrawn();
    sinceTick.start();
    ticker.start();
    sidebar.reload();
    while (sidebar.listingsDrawn() == before)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    longest = std::max(longest, sinceTick.nsecsElapsed() / 1e6);
    return longest;
}

void reloadBench(benchmark::State &state, bool cold) {
    HistorySidebar &sidebar = editor().historySidebar();
    reloadAndWait(sidebar);
    double longest = 0;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            HistoryThumbCache::shared() = HistoryThumbCache(HistoryThumbCache::initialCap);
            state.ResumeTiming();
        }
        longest = std::max(longest, reloadAndWait(sidebar));
    }
    if (sidebar.urls().empty())
        state.SkipWithError("the sidebar listed nothing");
    state.counters["rows"] = double(sidebar.urls().size());
    state.counters["longestStallMs"] = longest;
    longestStallMs = std::max(longestStallMs, longest);
}

void BM_HistoryReloadCold(benchmark::State &state) { reloadBench(state, true); }
BENCHMARK(BM_HistoryReloadCold)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HistoryReloadWarm(benchmark::State &state) { reloadBench(state, false); }
BENCHMARK(BM_HistoryReloadWarm)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VipsThumbnailShownRows(benchmark::State &state) {
    const Library &lib = library();
    // The newest files, as many as the sidebar shows at first.
    const std::size_t shown = std::min<std::size_t>(HistorySidebar::firstLimit, lib.files.size());
    const std::vector<QString> files(lib.files.end() - std::ptrdiff_t(shown), lib.files.end());
    for (auto _ : state) {
        if (!bench::runVipsThumbnail(files)) {
            state.SkipWithError("vipsthumbnail is missing or failed");
            break;
        }
    }
    state.counters["files"] = double(shown);
}
BENCHMARK(BM_VipsThumbnailShownRows)->Unit(benchmark::kMillisecond)->UseRealTime();

class ReloadReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            if (r.error_occurred || r.run_type != Run::RT_Iteration)
                continue;
            const double s = r.GetAdjustedRealTime() / 1000.0; // ms to s
            if (r.benchmark_name().find("BM_HistoryReloadCold") == 0)
                coldSeconds = s;
            if (r.benchmark_name().find("BM_VipsThumbnailShownRows") == 0)
                vipsSeconds = s;
        }
    }
};

} // namespace

const pictavo::bench::BenchMain::Install benchMain({
    .beforeApplication =
        [] {
            // The run's own settings and library, never the user's.
            static QTemporaryDir config;
            qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        },
    .reporter = []() -> benchmark::BenchmarkReporter * {
        static ReloadReporter reporter;
        return &reporter;
    },
    .afterRun =
        [] {
            if (coldSeconds > 0 && vipsSeconds > 0)
                std::printf(
                    "cold reload %.1f ms, vipsthumbnail %.1f ms: %.2f x (goal <= 1.5); longest "
                    "main-thread stall %.1f ms (goal <= 16)\n",
                    coldSeconds * 1000, vipsSeconds * 1000, coldSeconds / vipsSeconds,
                    longestStallMs);
        },
});
