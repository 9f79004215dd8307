// Run: build/bench/services/services_bench (offscreen; nothing leaves the machine: the report
// endpoint points at a closed local port, so the first flush fails and the queue backs off).
#include "canvas/icons/ContactSheet.h"
#include "canvas/icons/Icons.h"
#include "foundation/ImproveReporter.h"
#include "foundation/ReportEndpoints.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>

namespace {

using namespace pictavo;

std::filesystem::path fullQueue(const QTemporaryDir &dir, int lines) {
    const std::filesystem::path file = dir.filePath("improve-queue.jsonl").toStdString();
    std::ofstream out(file);
    const double now =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    for (int i = 0; i < lines; ++i)
        out << nlohmann::json{{"t", now}, {"n", "export.result"}, {"p", {{"ok", true}}}}.dump()
            << "\n";
    return file;
}

const QVariantMap &sampleProperties() {
    static const QVariantMap p{{"format", "png"}, {"ok", true}, {"ms", 42}};
    return p;
}

void BM_RecordOnTheCaller(benchmark::State &state) {
    QTemporaryDir dir;
    ImproveReporter reporter({fullQueue(dir, 10000), 3600, 3600});
    for (auto _ : state)
        reporter.record("export.result", sampleProperties());
    reporter.drain();
}
BENCHMARK(BM_RecordOnTheCaller)->Unit(benchmark::kMicrosecond);

// Peer: the event serialised and appended to the queue file on the caller's thread.
void BM_PeerAppendOnTheCaller(benchmark::State &state) {
    QTemporaryDir dir;
    const auto file = fullQueue(dir, 10000);
    for (auto _ : state) {
        const std::string line =
            nlohmann::json{{"t", 1.0},
                           {"n", "export.result"},
                           {"p", ImproveReporter::filterProperties(sampleProperties())}}
                .dump();
        std::ofstream(file, std::ios::app) << line << "\n";
    }
}
BENCHMARK(BM_PeerAppendOnTheCaller)->Unit(benchmark::kMicrosecond);

// 1,000 events through the queue to the file, 9,000 lines already queued.
void BM_QueueDrain1000(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        ImproveReporter reporter({fullQueue(dir, 9000), 3600, 3600});
        reporter.drain();
        state.ResumeTiming();
        for (int i = 0; i < 1000; ++i)
            reporter.record("export.result", sampleProperties());
        reporter.drain();
    }
}
BENCHMARK(BM_QueueDrain1000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_WarmSheetOf60(benchmark::State &state) {
    ContactSheet::catalogPNG(ObjectSource::lucide, QString(), 60); // warms the icon cache
    for (auto _ : state)
        benchmark::DoNotOptimize(ContactSheet::catalogPNG(ObjectSource::lucide, QString(), 60));
}
BENCHMARK(BM_WarmSheetOf60)->Unit(benchmark::kMillisecond);

// Peer: the same 60 icons drawn into the same grid, each SVG document parsed and rendered afresh
// (no labels, no PNG encoding).
void BM_PeerFreshSvgOf60(benchmark::State &state) {
    IconSet *set = Icons::lucide();
    std::vector<QByteArray> docs;
    for (const QString &name : set->names().mid(0, 60))
        docs.push_back(set->document(name, QColor::fromRgbF(0.1, 0.1, 0.1), std::nullopt));
    for (auto _ : state) {
        QImage sheet(900, 1500, QImage::Format_ARGB32);
        sheet.fill(Qt::white);
        QPainter p(&sheet);
        p.setRenderHint(QPainter::Antialiasing);
        for (int j = 0; j < int(docs.size()); ++j) {
            QSvgRenderer renderer(docs[std::size_t(j)]);
            renderer.render(&p, QRectF((j % 6) * 150 + 31, (j / 6) * 150 + 14, 88, 88));
        }
        p.end();
        benchmark::DoNotOptimize(sheet.bits());
    }
}
BENCHMARK(BM_PeerFreshSvgOf60)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ReportEndpoints::overrideBase("http://127.0.0.1:1");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
