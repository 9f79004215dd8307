// Library thumbnails: decodeHistoryThumbnail over a library of 1,200 captures (screenshots as
// PNG and JPEG, a few GIFs), one thread, beside vipsthumbnail -s 240 on the same files (one
// process for all of them, one worker thread). The goal is at most 1.5 × the peer's time.
// Also the framing presets grid rebuilt with 50 presets (goal: 150 ms), with the same presets and
// with every preset changed (every card's picture drawn anew), and the bar's refresh, which
// renders no thumbnail. Run under Xvfb:
//   xvfb-run -a ./bench_history_thumbnail --benchmark_repetitions=3
// PICTAVO_BENCH_THUMB_FILES sets the library size.

#include "VipsThumbnailPeer.h"
#include "canvas/CanvasView.h"
#include "document/presets/PresetStore.h"
#include "editor/framing/FramingInspector.h"
#include "editor/framing/FramingPresetSection.h"
#include "editor/sidebars/HistoryThumbnail.h"
#include "editor/state/EditorState.h"
#include "platform/Defaults.h"
#include "platform/GifWriter.h"
#include "shared/BenchMain.h"

#include <QApplication>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace pictavo;

struct ThumbLibrary {
    QTemporaryDir dir;
    std::vector<QString> files;
};

ThumbLibrary &thumbLibrary() {
    static ThumbLibrary lib = [] {
        ThumbLibrary l;
        const int count = qEnvironmentVariableIsSet("PICTAVO_BENCH_THUMB_FILES")
                              ? qEnvironmentVariableIntValue("PICTAVO_BENCH_THUMB_FILES")
                              : 1200;
        for (int i = 0; i < count; ++i) {
            // A screenshot-like picture: a window with a title bar and lines of text.
            QImage image(1440, 900, QImage::Format_RGB32);
            QPainter p(&image);
            QLinearGradient g(0, 0, 1440, 900);
            g.setColorAt(0, QColor::fromHsv((i * 37) % 360, 80, 230));
            g.setColorAt(1, QColor::fromHsv((i * 37 + 120) % 360, 90, 120));
            p.fillRect(image.rect(), g);
            p.fillRect(QRect(120, 90, 1200, 720), QColor(250, 250, 252));
            p.fillRect(QRect(120, 90, 1200, 36), QColor(225, 225, 230));
            for (int line = 0; line < 30; ++line)
                p.fillRect(QRect(150, 150 + 21 * line, 300 + (i * 13 + line * 71) % 900, 9),
                           QColor(60, 60, 70));
            p.end();
            const char *ext = i % 10 == 9 ? "jpg" : i % 100 == 42 ? "gif" : "png";
            const QString path = l.dir.filePath(QStringLiteral("capture-%1.%2").arg(i).arg(ext));
            // Qt reads GIFs but has no GIF writer: those are written as the recorder's GIFs are.
            std::string error;
            bool saved = false;
            if (std::strcmp(ext, "gif") == 0) {
                auto gif = GifWriter::open(path.toStdString(), image.width(), image.height(),
                                           &error);
                saved = gif && gif->addFrame(image, 0.1, &error) && gif->finish(&error);
            } else {
                saved = image.save(path);
            }
            if (!saved) {
                std::fprintf(stderr, "cannot write %s %s\n", qPrintable(path), error.c_str());
                std::exit(1);
            }
            l.files.push_back(path);
        }
        return l;
    }();
    return lib;
}

double decodeSeconds = 0, vipsSeconds = 0;

void BM_DecodeHistoryThumbnail(benchmark::State &state) {
    const ThumbLibrary &lib = thumbLibrary();
    for (auto _ : state) {
        std::size_t decoded = 0;
        QString failed;
        for (const QString &f : lib.files) {
            const bool ok = HistoryThumbnails::decodeHistoryThumbnail(f.toStdString(), 240).has_value();
            decoded += ok ? 1 : 0;
            if (!ok && failed.isEmpty())
                failed = f;
        }
        benchmark::DoNotOptimize(decoded);
        if (decoded != lib.files.size()) {
            std::fprintf(stderr, "did not decode: %s\n", qPrintable(failed));
            state.SkipWithError("a file did not decode");
        }
    }
    state.counters["files"] = double(lib.files.size());
}
BENCHMARK(BM_DecodeHistoryThumbnail)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VipsThumbnailPeer(benchmark::State &state) {
    const ThumbLibrary &lib = thumbLibrary();
    for (auto _ : state) {
        if (!bench::runVipsThumbnail(lib.files)) {
            state.SkipWithError("vipsthumbnail is missing or failed");
            break;
        }
    }
    state.counters["files"] = double(lib.files.size());
}
BENCHMARK(BM_VipsThumbnailPeer)->Unit(benchmark::kMillisecond)->UseRealTime();

// The presets grid with 50 presets, rebuilt, and the bar refreshed alone.
struct PresetBench {
    std::unique_ptr<CanvasView> canvas;
    EditorState editorState = EditorState::initial(Defaults::standard());
    std::unique_ptr<FramingInspector> inspector;
    FramingPresetSection *section = nullptr;
    PresetBench() {
        QImage image(1200, 800, QImage::Format_RGBA8888);
        image.fill(QColor(240, 240, 244));
        canvas = std::make_unique<CanvasView>(CapturedImage(image, QSizeF(1200, 800), false));
        std::vector<FramingPreset> presets;
        for (int i = 0; i < 50; ++i) {
            FramingPreset p;
            p.name = QStringLiteral("bench preset %1").arg(i);
            p.bgKind = 1 + i % 3;
            p.padding = 20 + i;
            presets.push_back(p);
        }
        PresetStore::saveCustom(presets);
        FramingInspector::Hooks hooks;
        hooks.canvas = [this] { return canvas.get(); };
        inspector =
            std::make_unique<FramingInspector>(std::move(hooks), editorState, Defaults::standard());
        inspector->build();
        section = presetSectionOf(*inspector);
    }
};

void BM_PresetGridRebuild50(benchmark::State &state) {
    PresetBench b;
    for (auto _ : state) {
        b.section->rebuildPresetGrid();
        b.section->updatePresetBar();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_PresetGridRebuild50)->Unit(benchmark::kMillisecond);

// The same rebuild when every preset's framing changed since the last one, so that every card's
// picture is drawn anew (the cost of the first grid; a rename, a reorder or a delete reuses them).
void BM_PresetGridRebuild50AllChanged(benchmark::State &state) {
    PresetBench b;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<FramingPreset> presets = PresetStore::custom();
        ++round;
        for (std::size_t i = 0; i < presets.size(); ++i)
            presets[i].padding = 20 + double(i) + (round % 2 ? 100 : 0);
        PresetStore::saveCustom(presets);
        state.ResumeTiming();
        b.section->rebuildPresetGrid();
        b.section->updatePresetBar();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_PresetGridRebuild50AllChanged)->Unit(benchmark::kMillisecond);

void BM_PresetBarRefresh50(benchmark::State &state) {
    PresetBench b;
    for (auto _ : state)
        b.section->updatePresetBar();
}
BENCHMARK(BM_PresetBarRefresh50)->Unit(benchmark::kMillisecond);

// Prints both thumbnail figures and their ratio after the runs.
class ThumbRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            if (r.error_occurred || r.run_type != Run::RT_Iteration)
                continue;
            const double s = r.GetAdjustedRealTime() / 1000.0; // ms to s
            if (r.benchmark_name().find("BM_DecodeHistoryThumbnail") == 0)
                decodeSeconds = s;
            if (r.benchmark_name().find("BM_VipsThumbnailPeer") == 0)
                vipsSeconds = s;
        }
    }
};

} // namespace

const pictavo::bench::BenchMain::Install benchMain({
    .beforeApplication =
        [] {
            // The presets are stored in a configuration folder of the run's own, never the user's.
            static QTemporaryDir config;
            qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        },
    .reporter = []() -> benchmark::BenchmarkReporter * {
        static ThumbRatioReporter reporter;
        return &reporter;
    },
    .afterRun =
        [] {
            if (decodeSeconds > 0 && vipsSeconds > 0)
                std::printf(
                    "decodeHistoryThumbnail %.2f s, vipsthumbnail %.2f s: %.2f x (goal <= 1.5)\n",
                    decodeSeconds, vipsSeconds, decodeSeconds / vipsSeconds);
        },
});
