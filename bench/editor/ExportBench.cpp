// The editor's exports of a 3840 x 2160 document (PNG, JPEG q90, WebP q90, PDF) beside the
// command-line encoders on the same pixels (ImageMagick convert, cjpeg -quality 90, cwebp -q 90,
// img2pdf), and the control server's annotation import of a 10,000-item file beside
// `jq length` on the same file. Milliseconds and bytes for each.
//   QT_QPA_PLATFORM=offscreen ./bench_editor_export --benchmark_min_time=2

#include "ScreenshotPicture.h"
#include "canvas/CanvasView.h"
#include "editor/document/DocumentExport.h"
#include "editor/window/AnnotationImport.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace pictavo;

// Two fixtures feed the timings here, and each is built on first use and then shared by the
// benchmarks that need it. One canvas supplies both the in-process exports and, flattened once to
// files in a temporary directory, the inputs of the external encoders, so both sides start from
// the same render. The other fixture is a generated JSON file, read by the importer and by jq.
// Benchmarks fetch their fixture before the timed loop, which keeps its construction out of the
// figures. The external programs are started anew in each iteration, so their times include
// process start.
constexpr int kExportW = 3840, kExportH = 2160;

CanvasView &exportCanvas() {
    // Allocated once and never deleted, so no destructor of the canvas runs during static
    // teardown, after the application object may be gone.
    static CanvasView *canvas = [] {
        auto *c = new CanvasView(CapturedImage(bench::screenshotPicture(kExportW, kExportH),
                                               QSizeF(kExportW, kExportH)));
        std::vector<Annotation> list;
        const Tool tools[] = {Tool::arrow, Tool::rect, Tool::ellipse, Tool::counter};
        for (int i = 0; i < 60; ++i) {
            // The moduli keep each shape inside the capture: x reaches at most 100 + 3499 + 160 =
            // 3759 of 3840, and y at most 100 + 1899 + 80 = 2079 of 2160. For i = 37, 3589 % 3500
            // = 89 gives x = 189.
            const QPointF at(100 + (i * 97) % 3500, 100 + (i * 53) % 1900);
            list.emplace_back(tools[i % 4], at, at + QPointF(160, 80), Color::rgba(1, 0.23, 0.19));
        }
        c->document().setAnnotations(std::move(list));
        return c;
    }();
    return *canvas;
}

// The flattened pixels the peers encode, written once as raw RGBA, PPM and PNG.
struct PeerInputs {
    QTemporaryDir dir;
    QString raw, ppm, png;
    QSize size; // the flattened document's pixels (the framing may add to the capture's)
    PeerInputs() {
        const QImage pixels =
            exportCanvas().exportRep().value_or(QImage()).convertToFormat(QImage::Format_RGBA8888);
        size = pixels.size();
        raw = dir.filePath("in.rgba");
        ppm = dir.filePath("in.ppm");
        png = dir.filePath("in.png");
        // Rows go out one at a time at width × 4 bytes, so no scan-line padding enters the
        // headerless file. A row 3840 pixels wide is 15,360 bytes. The file is flushed and closed
        // when the constructor ends, before a peer can open it.
        QFile f(raw);
        if (f.open(QIODevice::WriteOnly))
            for (int y = 0; y < pixels.height(); ++y)
                f.write(reinterpret_cast<const char *>(pixels.constScanLine(y)),
                        qint64(pixels.width()) * 4);
        // PPM carries no alpha, so the pixels are reduced to three bytes each first.
        pixels.convertToFormat(QImage::Format_RGB888).save(ppm, "PPM");
        pixels.save(png, "PNG");
    }
};

PeerInputs &peerInputs() {
    static PeerInputs inputs;
    return inputs;
}

// Only `format` reaches the exporter. The q90 in the registered names is a label, so it has to
// agree with the quality the exporter itself applies.
void BM_Export(benchmark::State &state, const char *format) {
    CanvasView &canvas = exportCanvas();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto data = DocumentExport::exportData(canvas, QString::fromLatin1(format), false);
        if (!data) {
            // SkipWithError does not leave the loop by itself, hence the return.
            state.SkipWithError("the export failed");
            return;
        }
        bytes = std::size_t(data->size());
    }
    state.counters["bytes"] = double(bytes);
}
// The flattened render alone, the part every format shares.
void BM_ExportRender(benchmark::State &state) {
    CanvasView &canvas = exportCanvas();
    for (auto _ : state)
        benchmark::DoNotOptimize(canvas.exportRep());
}
BENCHMARK(BM_ExportRender)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, png, "png")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, jpeg_q90, "jpg")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, webp_q90, "webp")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, pdf, "pdf")->Unit(benchmark::kMillisecond)->UseRealTime();

enum class Peer { convertPNG, cjpeg, cwebp, img2pdf };

void BM_Peer(benchmark::State &state, Peer peer) {
    PeerInputs &in = peerInputs();
    QString program;
    QStringList args;
    QString out;
    switch (peer) {
    case Peer::convertPNG:
        out = in.dir.filePath("out.png");
        program = "convert";
        // The raw file has no header, so convert must be told the dimensions and depth. They come
        // from the flattened image, not from the capture constants.
        args = {
            "-size",          QStringLiteral("%1x%2").arg(in.size.width()).arg(in.size.height()),
            "-depth",         "8",
            "rgba:" + in.raw, out};
        break;
    case Peer::cjpeg:
        out = in.dir.filePath("out.jpg");
        program = "cjpeg";
        args = {"-quality", "90", "-outfile", out, in.ppm};
        break;
    case Peer::cwebp:
        out = in.dir.filePath("out.webp");
        program = "cwebp";
        args = {"-quiet", "-q", "90", in.png, "-o", out};
        break;
    case Peer::img2pdf:
        out = in.dir.filePath("out.pdf");
        program = "img2pdf";
        args = {in.png, "-o", out};
        break;
    }
    for (auto _ : state) {
        QProcess p;
        p.start(program, args);
        // A program that cannot be started also ends up here, as waitForFinished then returns
        // false. The exit status is tested before the exit code because the code means nothing
        // after a crash.
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit ||
            p.exitCode() != 0) {
            const QString why = program + " failed or is not installed: " +
                                QString::fromLocal8Bit(p.readAllStandardError()).left(200);
            state.SkipWithError(why.toStdString().c_str());
            return;
        }
    }
    // Each run overwrites the same output file, so this is the size left by the last one.
    state.counters["bytes"] = double(QFile(out).size());
}
// Wall-clock time is needed for the peers: the encoding happens in a child process, which this
// process's CPU time would not show.
BENCHMARK_CAPTURE(BM_Peer, convert_png, Peer::convertPNG)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Peer, cjpeg_q90, Peer::cjpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Peer, cwebp_q90, Peer::cwebp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Peer, img2pdf, Peer::img2pdf)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 10,000-item import file: shapes by x/y/w/h and named colours, texts, counters.
const QString &importFile() {
    static QTemporaryDir dir;
    // `dir` is declared first because this initialiser writes into it; the directory is removed at
    // exit. A file that cannot be opened gives an empty path.
    static const QString path = [] {
        const QString p = dir.filePath("import.json");
        QFile f(p);
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        f.write("[");
        const char *tools[] = {"rect", "ellipse", "text", "counter", "arrow"};
        for (int i = 0; i < 10000; ++i) {
            // The text field is added where i % 5 == 2, which must stay the index of "text" in
            // `tools`. Item 7 becomes a text at x 7, y 7 labelled "Label 7"; item 3000 wraps to x
            // 0, y 1000. The comma precedes each item but the first, keeping the array valid.
            f.write(
                QStringLiteral("%1{\"tool\": \"%2\", \"x\": %3, \"y\": %4, \"w\": 120, \"h\": "
                               "60, \"color\": \"#ff3b30\"%5}")
                    .arg(i ? "," : "")
                    .arg(QString::fromLatin1(tools[i % 5]))
                    .arg(i % 3000)
                    .arg(i % 2000)
                    .arg(i % 5 == 2 ? QStringLiteral(", \"text\": \"Label %1\"").arg(i) : QString())
                    .toUtf8());
        }
        f.write("]");
        return p;
    }();
    return path;
}

void BM_Import10k(benchmark::State &state) {
    const std::string path = importFile().toStdString();
    for (auto _ : state) {
        // The outcome lives inside the loop, so freeing the decoded annotations is timed along
        // with decoding them.
        auto outcome = AnnotationImport::decodeFile(path);
        if (!std::holds_alternative<std::vector<Annotation>>(outcome)) {
            state.SkipWithError("the import failed");
            return;
        }
        benchmark::DoNotOptimize(outcome);
    }
    state.counters["bytes"] = double(QFile(importFile()).size());
}
BENCHMARK(BM_Import10k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_JqLength10k(benchmark::State &state) {
    const QString path = importFile();
    for (auto _ : state) {
        QProcess jq;
        // jq parses the whole array to count it, but builds no annotations. Its output is not
        // compared with 10,000; only the exit code is checked.
        jq.start("jq", {"length", path});
        if (!jq.waitForFinished(60000) || jq.exitCode() != 0) {
            state.SkipWithError("jq failed or is not installed");
            return;
        }
    }
}
BENCHMARK(BM_JqLength10k)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
