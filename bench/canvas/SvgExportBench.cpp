// The vector export against a vector rasteriser, in one run, over the mixed 200-annotation
// document at 2 pixels per point (2880 x 1800):
//   BM_CanvasRenderToPNG  our canvas renders the document and encodes the PNG;
//   BM_CanvasRender       the render alone, so the encoder's share shows;
//   BM_RsvgConvertOurSVG  rsvg-convert (a separate process) renders our SVG of it to a PNG;
//   BM_ExportSVG          the export itself: vectors, patches and backdrop into the file.
// rsvg-convert's figure includes its process start and PNG encoding, as ours includes ours.
#include "MixedDocument.h"
#include "canvas/painters/PainterSet.h"
#include "canvas/render/FlattenedRender.h"
#include "canvas/state/CanvasViewState.h"
#include "canvas/svg/SvgExport.h"
#include "document/payload/PngEncode.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace pictavo;

namespace {

void BM_CanvasRenderToPNG(benchmark::State &state) {
    const CanvasDocument doc = bench::mixedDocument();
    const CanvasViewState view;
    const PainterSet painters = PainterSet::builtIn();
    for (auto _ : state) {
        auto image = FlattenedRender::renderFlattenedImage(doc, view, painters, 2);
        benchmark::DoNotOptimize(PngEncode::encode(*image));
    }
    state.SetLabel("ms per frame, 2880x1800");
}
BENCHMARK(BM_CanvasRenderToPNG)->Unit(benchmark::kMillisecond);

void BM_CanvasRender(benchmark::State &state) {
    const CanvasDocument doc = bench::mixedDocument();
    const CanvasViewState view;
    const PainterSet painters = PainterSet::builtIn();
    for (auto _ : state)
        benchmark::DoNotOptimize(FlattenedRender::renderFlattenedImage(doc, view, painters, 2));
    state.SetLabel("ms per frame, 2880x1800");
}
BENCHMARK(BM_CanvasRender)->Unit(benchmark::kMillisecond);

void BM_RsvgConvertOurSVG(benchmark::State &state) {
    CanvasDocument doc = bench::mixedDocument();
    const CanvasViewState view;
    const PainterSet painters = PainterSet::builtIn();
    const auto svg = SvgExport::exportSVG(doc, view, painters, false);
    QTemporaryDir dir;
    const QString in = dir.filePath("mixed.svg"), out = dir.filePath("mixed.png");
    QFile f(in);
    if (!svg || !f.open(QIODevice::WriteOnly) || f.write(*svg) != svg->size()) {
        state.SkipWithError("no SVG");
        return;
    }
    f.close();
    for (auto _ : state) {
        QProcess rsvg;
        rsvg.start("rsvg-convert", {in, "-o", out});
        if (!rsvg.waitForFinished(60000) || rsvg.exitCode() != 0) {
            state.SkipWithError("rsvg-convert failed");
            return;
        }
    }
    state.SetLabel("ms per frame, 2880x1800, " + std::to_string(svg->size() / 1024) + " KiB SVG");
}
BENCHMARK(BM_RsvgConvertOurSVG)->Unit(benchmark::kMillisecond);

void BM_ExportSVG(benchmark::State &state) {
    CanvasDocument doc = bench::mixedDocument();
    const CanvasViewState view;
    const PainterSet painters = PainterSet::builtIn();
    for (auto _ : state) {
        auto svg = SvgExport::exportSVG(doc, view, painters, false);
        benchmark::DoNotOptimize(svg);
    }
    state.SetLabel("ms per export");
}
BENCHMARK(BM_ExportSVG)->Unit(benchmark::kMillisecond);

} // namespace
