// Run: build/bench/media/media_bench, then bench/media/peers.sh for the peers on the same inputs
// (the bench writes them to /tmp/pictavo-media-bench first). Offscreen; the download runs from a
// server on 127.0.0.1 only.
#include "media/ImageUpscaler.h"
#include "media/MattingStore.h"
#include "platform/ModelRunner.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>

namespace {

using namespace pictavo;
namespace fs = std::filesystem;

const fs::path kBenchFolder = "/tmp/pictavo-media-bench";

QImage benchPicture(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    QRandomGenerator noise(5);
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] =
                qRgb(60 + 120 * x / w + int(noise.bounded(10)), 90 + 100 * y / h, 180 - 80 * x / w);
    }
    QPainter p(&image);
    p.setBrush(QColor(210, 40, 40));
    p.drawEllipse(QPointF(w * 0.6, h * 0.5), h * 0.3, h * 0.3);
    return image;
}

const QImage &benchInput() {
    static const QImage image = [] {
        QImage i = benchPicture(1920, 1080);
        fs::create_directories(kBenchFolder);
        i.save(QString::fromStdString((kBenchFolder / "input.png").string()));
        return i;
    }();
    return image;
}

void BM_Inference(benchmark::State &state) {
    const int side = int(state.range(0));
    const fs::path model =
        fs::path(PICTAVO_MEDIA_FIXTURES) / ("tiny_matting_" + std::to_string(side) + ".onnx");
    std::string error;
    const auto runner = ModelRunner::load(model, ModelRunner::Target::cpu, side, &error);
    if (!runner) {
        state.SkipWithError(error.c_str());
        return;
    }
    const QImage &image = benchInput();
    for (auto _ : state)
        benchmark::DoNotOptimize(runner->run(image, "activation_out", &error));
}
BENCHMARK(BM_Inference)->Arg(320)->Arg(1024)->Unit(benchmark::kMillisecond);

// The model alone: a picture already at the input side, so no resize or conversion.
void BM_InferenceAtInputSide(benchmark::State &state) {
    std::string error;
    const auto runner =
        ModelRunner::load(fs::path(PICTAVO_MEDIA_FIXTURES) / "tiny_matting_320.onnx",
                          ModelRunner::Target::cpu, 320, &error);
    const QImage image = benchInput().scaled(320, 320).convertToFormat(QImage::Format_RGB888);
    for (auto _ : state)
        benchmark::DoNotOptimize(runner->run(image, "activation_out", &error));
}
BENCHMARK(BM_InferenceAtInputSide)->Unit(benchmark::kMillisecond);

void BM_Upscale1080To4K(benchmark::State &state) {
    const QImage &image = benchInput();
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageUpscaler::upscale(image, 2.0, 0.45));
}
BENCHMARK(BM_Upscale1080To4K)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Download200MB(benchmark::State &state) {
    const fs::path root = kBenchFolder / "server";
    fs::create_directories(root / "models");
    const fs::path blob = root / "models" / "blob.bin";
    if (!fs::exists(blob) || fs::file_size(blob) != 200u << 20) {
        std::ofstream out(blob, std::ios::binary);
        const std::string chunk(1 << 20, 'm');
        for (int i = 0; i < 200; ++i)
            out << chunk;
    }
    QProcess server;
    server.start(
        "/usr/bin/python3",
        {QString::fromStdString((fs::path(PICTAVO_MEDIA_FIXTURES) / "model_server.py").string()),
         "--root", QString::fromStdString(root.string()), "--log", "/dev/null", "--rules",
         QString::fromStdString((kBenchFolder / "no-rules.json").string())});
    server.waitForStarted(5000);
    server.waitForReadyRead(10000);
    const std::string base = "http://127.0.0.1:" + server.readLine().trimmed().toStdString();
    std::ofstream(kBenchFolder / "server-base.txt") << base;
    for (auto _ : state) {
        const MattingStore::FetchResult r = MattingStore::httpFetch(
            {base + "/models/blob.bin", kBenchFolder / "blob.download", {}, 600, 900, 1u << 30});
        if (r.status != 200)
            state.SkipWithError(("status " + std::to_string(r.status) + " " + r.error).c_str());
    }
    server.kill();
    server.waitForFinished();
}
BENCHMARK(BM_Download200MB)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
