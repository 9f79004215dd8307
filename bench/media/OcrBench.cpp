// Text recognition of a captured page of text (1600 × 1000, 36 lines of 16 px DejaVu Sans) through
// the program's Tesseract pass beside the `tesseract` command on the same pixels, in interleaved
// rounds: medians, the median of the per-round ratios with its quartiles (goal at most 1.2×).
// Both start the recogniser afresh each time (language data loaded, page layout analysis), the
// peer's process start included. Ours runs on a thread of its own each round, as the program
// runs a recognition on a pool thread (never the thread that first recognised). `busy:1` runs
// four spinning processes beside both contenders for the whole round, the machine a recognition
// meets while other work holds the cores: there the recogniser's own OpenMP workers (the peer
// keeps them) fight for the cores, where ours recognises on its caller's thread alone. There
// the peer can crawl for tens of minutes, so each of its turns is stopped at a limit: a minute,
// or ten times our slowest turn when that is longer. A stopped turn gives no peer figure, only
// the bound (counters `tesseract_unfinished`, `tesseract_ms_at_least`, `tesseract_ratio_at_most`
// and the label: "ratio < ours/limit"). Counter `lines`: the lines ours read back.
// PICTAVO_BENCH_ROUNDS sets the rounds (default 5).
// Run: build/bench/media/ocr_bench (offscreen; needs tesseract-ocr and tesseract-ocr-eng).
#include "media/OCRService.h"
#include "shared/BusyCores.h"
#include "shared/InterleavedRounds.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <thread>

namespace {

using namespace pictavo;
using bench::BusyCores;
using bench::InterleavedRounds;

int roundCount() {
    const int n = qEnvironmentVariableIntValue("PICTAVO_BENCH_ROUNDS");
    return n > 0 ? n : 5;
}
const char *const kPagePath = "/tmp/pictavo-ocr-bench-page.png";
// The peer's limit: at least a minute, and ten times our slowest turn.
constexpr double kPeerLimitFloorSeconds = 60;
constexpr double kPeerLimitTimesOurs = 10;

QImage textPage() {
    QImage page(1600, 1000, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    QFont font("DejaVu Sans");
    font.setPixelSize(16);
    p.setFont(font);
    p.setPen(QColor(30, 30, 30));
    static const char *const words[] = {
        "capture", "window", "the",     "annotation", "export", "settings", "of",    "and",
        "shadow",  "frame",  "preview", "library",    "text",   "arrow",    "moves", "saved"};
    unsigned state = 7;
    for (int line = 0; line < 36; ++line) {
        QString text;
        for (int w = 0; w < 14; ++w) {
            state = state * 1664525u + 1013904223u;
            text += QString::fromLatin1(words[(state >> 16) % 16]) + u' ';
        }
        p.drawText(40, 40 + line * 26, text.trimmed());
    }
    return page;
}

void BM_OcrBesideTesseract(benchmark::State &state) {
    static const QImage page = textPage();
    if (!page.save(kPagePath)) {
        state.SkipWithError("the page could not be written to /tmp");
        return;
    }
    const BusyCores busy(state.range(0) == 1);
    QString read;
    InterleavedRounds rounds;
    rounds.add("ours", [&](std::string &error) {
        bool ok = false;
        std::thread([&] {
            try {
                read = OCRService::tesseractPass(page, {"en-US"}, OCRService::Level::accurate);
                ok = true;
            } catch (const OCRError &e) {
                error = e.what();
            }
        }).join();
        return ok;
    });
    rounds.addBounded(
        "tesseract",
        [](std::string &error, double limit, bool &finished) {
            return InterleavedRounds::runProgramWithin(
                {"tesseract", kPagePath, "/tmp/pictavo-ocr-bench-out", "-l", "eng", "--psm", "3"},
                limit, finished, error);
        },
        kPeerLimitFloorSeconds, kPeerLimitTimesOurs);
    rounds.run(state);
    state.counters["lines"] = double(read.split(u'\n', Qt::SkipEmptyParts).size());
}
BENCHMARK(BM_OcrBesideTesseract)
    ->ArgName("busy")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(roundCount())
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
