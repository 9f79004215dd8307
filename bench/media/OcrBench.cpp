// Text recognition of a captured page of text (1600 × 1000, 36 lines of 16 px DejaVu Sans) through
// the program's Tesseract pass beside the `tesseract` command on the same pixels, in interleaved
// rounds: medians, the median of the per-round ratios with its quartiles (goal at most 1.2×).
// Both start the recogniser afresh each time (language data loaded, page layout analysis), the
// peer's process start included. `busy:1` runs four spinning threads beside both contenders for
// the whole round, the machine a recognition meets while other work holds the cores: there the
// recogniser's own OpenMP workers (the peer keeps them) fight for the cores, where ours
// recognises on its caller's thread alone. Counter `lines`: the lines ours read back.
// Run: build/bench/media/ocr_bench (offscreen; needs tesseract-ocr and tesseract-ocr-eng).
#include "media/OCRService.h"
#include "shared/InterleavedRounds.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace pictavo;
using bench::InterleavedRounds;

constexpr int kRounds = 5;
const char *const kPagePath = "/tmp/pictavo-ocr-bench-page.png";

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

// Four threads spinning until the object is gone: the other processes of a busy machine.
class BusyCores {
public:
    explicit BusyCores(bool on) {
        for (int i = 0; on && i < 4; ++i)
            threads_.emplace_back([this] {
                volatile unsigned sink = 0;
                while (!stop_.load(std::memory_order_relaxed))
                    sink = sink * 33u + 1u;
            });
    }
    ~BusyCores() {
        stop_ = true;
        for (std::thread &t : threads_)
            t.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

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
        try {
            read = OCRService::tesseractPass(page, {"en-US"}, OCRService::Level::accurate);
            return true;
        } catch (const OCRError &e) {
            error = e.what();
            return false;
        }
    });
    rounds.add("tesseract", [](std::string &error) {
        return InterleavedRounds::runProgram(
            {"tesseract", kPagePath, "/tmp/pictavo-ocr-bench-out", "-l", "eng", "--psm", "3"},
            error);
    });
    rounds.run(state);
    state.counters["lines"] = double(read.split(u'\n', Qt::SkipEmptyParts).size());
}
BENCHMARK(BM_OcrBesideTesseract)
    ->ArgName("busy")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(kRounds)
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
