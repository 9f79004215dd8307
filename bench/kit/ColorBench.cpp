// The colour system's two hot paths.
// - The hue wheel bitmap of 416 pixels made afresh at 100 brightness steps (a brightness-bar
//   drag, every step a cache miss); budget 8 ms per wheel. Peer: the same field filled the way
//   Qt's own colour dialog fills its hue field, one QColor::fromHsvF per pixel.
// - One colour preset saved while 12 swatch grids are on screen over 40 gradient presets (the
//   framing inspector's four grids and eight object-paint grids), from the save until every
//   change it caused is painted; budget 50 ms.
#include "kit/color/picker/WheelImage.h"
#include "kit/color/stores/ColorPresetStore.h"
#include "kit/color/swatches/SwatchColorControl.h"

#include "document/paint/GradientStore.h"
#include "document/paint/LinearGradients.h"

#include "PaintProbe.h"
#include "shared/BenchMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QVBoxLayout>
#include <algorithm>

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>

using namespace pictavo;

namespace {

constexpr int kWheelPx = 416;

void BM_WheelImage416(benchmark::State &state) {
    int step = 0;
    for (auto _ : state) {
        WheelImage::clearCache();
        const QImage img = WheelImage::wheelImage(kWheelPx, (step++ % 100) / 100.0);
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(BM_WheelImage416)->Unit(benchmark::kMillisecond);

// Peer: the per-pixel QColor fill of Qt's colour dialog, over the same circle.
void BM_QColorHsvField416(benchmark::State &state) {
    int step = 0;
    for (auto _ : state) {
        const double bri = (step++ % 100) / 100.0;
        QImage img(kWheelPx, kWheelPx, QImage::Format_ARGB32);
        const double h = kWheelPx / 2.0;
        for (int i = 0; i < kWheelPx; ++i) {
            auto *row = reinterpret_cast<QRgb *>(img.scanLine(i));
            for (int j = 0; j < kWheelPx; ++j) {
                const double dx = j - h + 0.5, dy = h - 0.5 - i;
                const double l = std::sqrt(dx * dx + dy * dy);
                double hue = std::atan2(dy, dx) / (2 * M_PI);
                hue -= std::floor(hue);
                row[j] = l > h
                             ? 0
                             : QColor::fromHsvF(float(hue), float(std::min(l / h, 1.0)), float(bri))
                                   .rgba();
            }
        }
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(BM_QColorHsvField416)->Unit(benchmark::kMillisecond);

// Counts the paints of every widget in the application.
using bench::PaintProbe;

// Runs the event loop until a pass paints nothing more after the first paint (or 2 s).
void untilPainted(PaintProbe &probe, int before, const QElapsedTimer &t) {
    int last = -1;
    while (t.elapsed() < 2000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (probe.paints > before && probe.paints == last)
            return;
        last = probe.paints;
    }
}

void BM_PresetSaveRebuilds12Grids(benchmark::State &state) {
    // The 20 built-ins and 20 of the user's own (the built-ins with their first stop darkened).
    std::vector<GradientSpec> gradients = LinearGradients::builtins();
    for (std::size_t i = 0; gradients.size() < 40; ++i) {
        GradientSpec own = gradients[i % 20];
        for (double &c : own.stops.front().rgba)
            c *= 0.8;
        gradients.push_back(own);
    }
    GradientStore::save(gradients);

    QWidget window;
    auto *column = new QVBoxLayout(&window);
    std::vector<SwatchColorControl *> grids;
    PaintProbe probe;
    for (int i = 0; i < 12; ++i) {
        SwatchColorControl::Options o;
        o.width = 244;
        o.onPick = [](const QColor &) {};
        if (i < 4) { // the framing inspector: two solid grids, two large gradient grids
            o.transparentFirst = i == 0;
            o.autoTitle = i == 1 ? std::optional<QString>(QStringLiteral("A")) : std::nullopt;
            o.solidsHidden = i >= 2;
            o.largeGradients = i >= 2;
            if (i >= 2) {
                o.onPickGradient = [](long long) {};
                o.onPickCustomGradient = [] {};
            }
        } else { // object paint: solids and small gradients
            o.transparentFirst = true;
            o.onPickGradient = [](long long) {};
            o.onPickCustomGradient = [] {};
        }
        auto *g = new SwatchColorControl(o);
        column->addWidget(g);
        grids.push_back(g);
    }
    qApp->installEventFilter(&probe);
    window.show();
    ColorPresetStore::add(Rgb{0, 0.3, 0.6}); // the preset each iteration saves again
    QCoreApplication::processEvents();
    int k = 0;
    std::vector<double> samples, rebuildMs;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const int before = probe.paints;
        ColorPresetStore::update(24, Rgb{(k++ % 200) / 255.0, 0.3, 0.6});
        rebuildMs.push_back(double(t.nsecsElapsed()) / 1e6);
        untilPainted(probe, before, t);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000);
        samples.push_back(ms);
    }
    std::sort(samples.begin(), samples.end());
    state.counters["p95_ms"] = samples[std::size_t(double(samples.size() - 1) * 0.95)];
    state.counters["gradients"] = double(GradientStore::all().size());
    // The part before painting: the store's write and every grid's rebuild.
    std::sort(rebuildMs.begin(), rebuildMs.end());
    state.counters["rebuild_ms"] = rebuildMs[rebuildMs.size() / 2];
}
BENCHMARK(BM_PresetSaveRebuilds12Grids)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50);

} // namespace

const pictavo::bench::BenchMain::Install benchMain({
    .beforeApplication =
        [] {
            // Presets and gradients go to a throw-away defaults file, never the user's.
            const auto home = std::filesystem::temp_directory_path() / "pictavo-kit-color-bench";
            std::filesystem::remove_all(home);
            std::filesystem::create_directories(home / "config");
            setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        },
});
