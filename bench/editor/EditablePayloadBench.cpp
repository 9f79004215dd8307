// editablePayload() of a 5120 x 2880 capture with 200 annotations, beside ImageMagick's
// `convert` writing the same pixels to PNG from raw RGBA (its process start included), in
// interleaved rounds. Both byte counts are reported.

#include "ScreenshotPicture.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/EditablePayloadBuilder.h"
#include "shared/InterleavedRounds.h"

#include <QFile>
#include <QGuiApplication>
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

// Interleaved rounds (bench/shared/InterleavedRounds.h): our payload and convert's PNG turn about,
// the median of the per-round ratios with its quartiles is the figure (goal at most 1.0x).
void BM_EditablePayloadBesideConvert(benchmark::State &state) {
    const CanvasDocument &doc = document();
    QTemporaryDir dir;
    const std::string raw = dir.filePath("in.rgba").toStdString();
    const std::string out = dir.filePath("out.png").toStdString();
    {
        const QImage &pixels = doc.image().cgImage;
        QFile f(QString::fromStdString(raw));
        if (!f.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the raw pixels");
            return;
        }
        for (int y = 0; y < pixels.height(); ++y)
            f.write(reinterpret_cast<const char *>(pixels.constScanLine(y)),
                    qint64(pixels.width()) * 4);
    }
    const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
    std::size_t bytes = 0;
    bench::InterleavedRounds rounds;
    rounds.add("ours", [&](std::string &error) {
        const EditablePayload p = EditablePayloadBuilder::build(doc);
        bytes = std::size_t(p.baseImagePNG.size());
        error = "the payload has no picture";
        return bytes > 0;
    });
    rounds.add("convert", [&](std::string &error) {
        return bench::InterleavedRounds::runProgram(
            {"convert", "-size", size, "-depth", "8", "rgba:" + raw, out}, error);
    });
    rounds.run(state);
    state.counters["png_bytes"] = double(bytes);
    state.counters["convert_png_bytes"] = double(QFile(QString::fromStdString(out)).size());
}
BENCHMARK(BM_EditablePayloadBesideConvert)
    ->Iterations(9)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv); // text metrics and painting need the GUI side
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
