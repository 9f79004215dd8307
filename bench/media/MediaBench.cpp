// Run: build/bench/media/media_bench. Each case runs its peer in the same run, turn about with
// ours, and reports both medians and the median of the per-round ratios with its quartiles
// (shared/InterleavedRounds.h). Offscreen; the download runs from a server on 127.0.0.1 only.
#include "media/ImageUpscaler.h"
#include "media/MattingStore.h"
#include "platform/ModelRunner.h"
#include "shared/InterleavedRounds.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <chrono>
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

// The peer's answer to one line, or empty when it did not answer.
QByteArray askPeer(QProcess &peer, const QByteArray &line) {
    peer.write(line);
    peer.waitForBytesWritten(5000);
    for (int i = 0; i < 600 && !peer.canReadLine(); ++i)
        peer.waitForReadyRead(100);
    return peer.canReadLine() ? peer.readLine().trimmed() : QByteArray();
}

// The model on the bench picture, beside python3-opencv's cv2.dnn on the same model and picture
// (CPU, OpenCV's own backend on both sides). The peer stays running between rounds, so each side
// times only its calls: the stretch to the input side, the conversion to the input blob and the
// forward pass, `calls` times per round, turn about.
void BM_InferenceBesideCv2(benchmark::State &state) {
    const int side = int(state.range(0));
    const int calls = side <= 320 ? 20 : 3;
    const fs::path model =
        fs::path(PICTAVO_MEDIA_FIXTURES) / ("tiny_matting_" + std::to_string(side) + ".onnx");
    std::string error;
    const auto runner = ModelRunner::load(model, ModelRunner::Target::cpu, side, &error);
    if (!runner) {
        state.SkipWithError(error.c_str());
        return;
    }
    const QImage &image = benchInput();
    QProcess peer;
    peer.start("/usr/bin/python3",
               {PICTAVO_MEDIA_BENCH_PEER_DNN, PICTAVO_MEDIA_FIXTURES,
                QString::fromStdString((kBenchFolder / "input.png").string())});
    if (askPeer(peer, {}) != "ready") {
        state.SkipWithError("python3-opencv did not start");
        return;
    }
    const QByteArray line = QByteArray::number(side) + " " + QByteArray::number(calls) + "\n";
    askPeer(peer, QByteArray::number(side) + " 1\n"); // its model loaded and run once
    bench::InterleavedRounds rounds;
    rounds.addTimed("ours", [&](std::string &why, double &seconds) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < calls; ++i)
            if (runner->run(image, "activation_out", &why).values.empty())
                return false;
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                  calls;
        return true;
    });
    rounds.addTimed("cv2", [&](std::string &why, double &seconds) {
        bool ok = false;
        seconds = askPeer(peer, line).toDouble(&ok);
        if (!ok)
            why = "no answer";
        return ok;
    });
    rounds.run(state);
    peer.closeWriteChannel();
    peer.waitForFinished(5000);
}
BENCHMARK(BM_InferenceBesideCv2)
    ->Arg(320)
    ->Arg(1024)
    ->Iterations(15)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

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

// 1920 × 1080 → 3840 × 2160 with sharpening beside ImageMagick's
// `-filter Lanczos -resize 200% -unsharp 0x2.2+0.45`, turn about. The peer reads its input from
// the memory-mapped MPC cache and writes to null:, and its figure ("magick") is that run less a
// run of the same command without the resize and sharpening (start-up and reading), both in its
// turn; "magick_process" is the whole command with its start-up, for reference.
void BM_Upscale1080To4KBesideMagick(benchmark::State &state) {
    const QImage &image = benchInput();
    const std::string mpc = (kBenchFolder / "input.mpc").string();
    std::string error;
    if (!bench::InterleavedRounds::runProgram(
            {"convert", (kBenchFolder / "input.png").string(), mpc}, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::vector<std::string> magick = {"convert", mpc,  "-filter",  "Lanczos", "-resize",
                                             "200%",    "-unsharp", "0x2.2+0.45", "null:"};
    const auto timed = [](const std::vector<std::string> &argv, std::string &why) {
        const auto start = std::chrono::steady_clock::now();
        if (!bench::InterleavedRounds::runProgram(argv, why))
            return -1.0;
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    bench::InterleavedRounds rounds;
    rounds.add("ours", [&](std::string &why) {
        if (!ImageUpscaler::upscale(image, 2.0, 0.45)) {
            why = "no picture";
            return false;
        }
        return true;
    });
    rounds.addTimed("magick", [&](std::string &why, double &seconds) {
        const double whole = timed(magick, why);
        const double bare = timed({"convert", mpc, "null:"}, why);
        seconds = std::max(0.0, whole - bare);
        return whole >= 0 && bare >= 0;
    });
    rounds.add("magick_process",
               [&](std::string &why) { return bench::InterleavedRounds::runProgram(magick, why); });
    rounds.run(state);
}
BENCHMARK(BM_Upscale1080To4KBesideMagick)
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A 200 MB model file from the loopback fake to disk, beside `curl -o` of the same address,
// turn about. curl's figure is its own transfer time (`%{time_total}`, its start-up left out);
// ours is the whole fetch, the file closed. Each side writes a fresh file.
void BM_Download200MBBesideCurl(benchmark::State &state) {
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
    const std::string url =
        "http://127.0.0.1:" + server.readLine().trimmed().toStdString() + "/models/blob.bin";
    const fs::path ours = kBenchFolder / "blob.download";
    const fs::path theirs = kBenchFolder / "curl.bin";
    int reports = 0;
    bench::InterleavedRounds rounds;
    rounds.add(
        "ours",
        [&](std::string &why) {
            const MattingStore::FetchResult r = MattingStore::httpFetch(
                {url, ours, [&reports](double) { ++reports; }, 600, 900, 1u << 30});
            why = "status " + std::to_string(r.status) + " " + r.error;
            return r.status == 200 && r.error.empty() && fs::file_size(ours) == 200u << 20;
        },
        [&] { fs::remove(ours); });
    rounds.addTimed(
        "curl",
        [&](std::string &why, double &seconds) {
            QProcess curl;
            curl.start("curl", {"-s", "-o", QString::fromStdString(theirs.string()), "-w",
                                "%{time_total}", QString::fromStdString(url)});
            const bool exited = curl.waitForFinished(120000) && curl.exitCode() == 0;
            bool ok = false;
            seconds = curl.readAllStandardOutput().trimmed().toDouble(&ok);
            ok = ok && exited && fs::exists(theirs) && fs::file_size(theirs) == 200u << 20;
            if (!ok)
                why = "curl did not fetch the file";
            return ok;
        },
        [&] { fs::remove(theirs); });
    rounds.run(state);
    state.counters["progress_reports"] = double(reports) / double(std::max<int64_t>(1, state.iterations()));
    server.kill();
    server.waitForFinished();
    fs::remove(ours);
    fs::remove(theirs);
}
BENCHMARK(BM_Download200MBBesideCurl)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
