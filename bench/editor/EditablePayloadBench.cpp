// editablePayload() of a 5120 x 2880 capture with 200 annotations, beside ImageMagick's
// `convert` writing the same pixels to PNG from raw RGBA. Both byte counts are reported.

#include "ScreenshotPicture.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/EditablePayloadBuilder.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace pictavo;

constexpr int kWidth = 5120, kHeight = 2880;

std::vector<Annotation> annotations() {
    std::vector<Annotation> list;
    const Tool tools[] = {Tool::arrow, Tool::rect, Tool::text, Tool::ellipse, Tool::counter};
    for (int i = 0; i < 200; ++i) {
        const QPointF at(100 + (i * 97) % 4800, 100 + (i * 53) % 2600);
        Annotation a(tools[i % 5], at, at + QPointF(180, 90), Color::rgba(1, 0.23, 0.19));
        if (a.tool == Tool::text)
            a.text = QStringLiteral("Label %1").arg(i);
        list.push_back(std::move(a));
    }
    return list;
}

CanvasDocument &document() {
    static CanvasDocument *doc = [] {
        auto *d = new CanvasDocument(CapturedImage(bench::screenshotPicture(kWidth, kHeight),
                                                   QSizeF(kWidth / 2, kHeight / 2)));
        d->setAnnotations(annotations());
        return d;
    }();
    return *doc;
}

void BM_EditablePayload(benchmark::State &state) {
    const CanvasDocument &doc = document();
    std::size_t bytes = 0;
    for (auto _ : state) {
        EditablePayload p = EditablePayloadBuilder::build(doc);
        bytes = std::size_t(p.baseImagePNG.size());
        benchmark::DoNotOptimize(p);
    }
    state.counters["png_bytes"] = double(bytes);
}
BENCHMARK(BM_EditablePayload)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImageMagickConvert(benchmark::State &state) {
    QTemporaryDir dir;
    const QString raw = dir.filePath("in.rgba"), out = dir.filePath("out.png");
    {
        const QImage &pixels = document().image().cgImage;
        QFile f(raw);
        if (!f.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the raw pixels");
            return;
        }
        for (int y = 0; y < pixels.height(); ++y)
            f.write(reinterpret_cast<const char *>(pixels.constScanLine(y)),
                    qint64(pixels.width()) * 4);
    }
    const QStringList args{"-size",       QStringLiteral("%1x%2").arg(kWidth).arg(kHeight),
                           "-depth",      "8",
                           "rgba:" + raw, out};
    for (auto _ : state) {
        QProcess convert;
        convert.start("convert", args);
        if (!convert.waitForFinished(120000) || convert.exitCode() != 0) {
            state.SkipWithError("convert failed");
            return;
        }
    }
    state.counters["png_bytes"] = double(QFile(out).size());
}
BENCHMARK(BM_ImageMagickConvert)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv); // text metrics and painting need the GUI side
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
