// Run: build/bench/media/media_command_bench (offscreen). The canvas's matting command from the
// menu to its shown busy sheet and the main thread's part of applying a 3840 × 2160 result, each
// with its p95; and the image generation client against the loopback fake beside curl posting
// the same body to the same server in the same run.
#include "../canvas/MeanAndP95.h"
#include "canvas/CanvasView.h"
#include "canvas/interaction/MattingServices.h"
#include "kit/feedback/EditorWorkflowFeedback.h"
#include "media/KreaClient.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <nlohmann/json.hpp>

namespace {

using namespace pictavo;
namespace fs = std::filesystem;

QByteArray pngOf(const QImage &image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// A window with a canvas holding one selected picture object of `size`.
struct MenuCanvas {
    QWidget window;
    CanvasView *view;
    explicit MenuCanvas(QSize size) {
        window.resize(900, 700);
        view = new CanvasView(CapturedImage::solidColor(Qt::white, QSizeF(800, 600)), &window);
        view->resize(900, 700);
        QImage picture(size, QImage::Format_ARGB32);
        picture.fill(QColor(200, 40, 40));
        Annotation object(Tool::object, {10, 10}, {410, 310}, Color::rgba(0, 0, 0));
        object.imagePNG = pngOf(picture);
        view->document().setAnnotations({object});
        view->document().setSelection({0});
        window.show();
    }
};

// The menu command to the sheet on screen; the work never finishes within the timing.
void BM_MenuCommandToShownSheet(benchmark::State &state) {
    MenuCanvas canvas(QSize(1200, 800));
    MattingServices s;
    s.entry = [](const std::string &id) {
        return std::optional<MattingServices::Model>({id, QString::fromStdString(id), 0, ""});
    };
    s.isReady = [](const std::string &) { return true; };
    s.cutOut = [](const QByteArray &, const std::string &, bool) {
        return std::optional<QByteArray>();
    };
    s.beginTask = &EditorWorkflowFeedback::beginTask;
    s.showError = [](const QString &, const QString &, QWidget *) {};
    std::vector<std::function<void()>> held;
    s.runInBackground = [&held](std::function<void()> work) { held.push_back(std::move(work)); };
    mattingServices() = s;
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        canvas.view->runContextCommand(QStringLiteral("ctxMatting"), QStringLiteral("vision"));
        while (!EditorWorkflowFeedback::hasSheet(&canvas.window))
            QCoreApplication::processEvents();
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.PauseTiming();
        for (auto &work : held)
            work();
        held.clear();
        while (EditorWorkflowFeedback::hasSheet(&canvas.window))
            QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    bench::reportMeanAndP95(state, ms);
    mattingServices() = MattingServices{};
}
BENCHMARK(BM_MenuCommandToShownSheet)->Unit(benchmark::kMillisecond)->Iterations(40);

// What the main thread does with a finished 3840 × 2160 cut-out: the target check, the undo
// step, the write and the redraw request (the worker's part is done before the timing).
void BM_ApplyResult4K(benchmark::State &state) {
    MenuCanvas canvas(QSize(3840, 2160));
    QImage cut(3840, 2160, QImage::Format_ARGB32);
    cut.fill(QColor(200, 40, 40, 128));
    const QByteArray result = pngOf(cut);
    MattingServices s;
    s.entry = [](const std::string &id) {
        return std::optional<MattingServices::Model>({id, QString::fromStdString(id), 0, ""});
    };
    s.isReady = [](const std::string &) { return true; };
    s.cutOut = [&result](const QByteArray &, const std::string &, bool) {
        return std::optional<QByteArray>(result);
    };
    s.runInBackground = [](std::function<void()> work) { work(); };
    mattingServices() = s;
    std::vector<double> ms;
    const QByteArray original = *canvas.view->document().annotations()[0].imagePNG;
    for (auto _ : state) {
        state.PauseTiming();
        Annotation a = canvas.view->document().annotations()[0];
        a.imagePNG = original;
        a.imageOriginalPNG.reset();
        canvas.view->document().replaceAnnotation(0, a);
        // The worker ran inline; its result now waits in the main thread's queue.
        canvas.view->runContextCommand(QStringLiteral("ctxMatting"), QStringLiteral("isnet"));
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        QCoreApplication::processEvents();
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (canvas.view->document().annotations()[0].imagePNG != result)
            state.SkipWithError("the result did not land");
    }
    bench::reportMeanAndP95(state, ms);
    mattingServices() = MattingServices{};
}
BENCHMARK(BM_ApplyResult4K)->Unit(benchmark::kMillisecond)->Iterations(40);

// The client and curl, turn about, posting the same body to tests/fixtures/media/image_server.py.
void BM_GenerateBesideCurl(benchmark::State &state) {
    const fs::path folder = "/tmp/pictavo-media-bench/generate";
    fs::create_directories(folder);
    QProcess server;
    server.start("/usr/bin/python3", {PICTAVO_MEDIA_FIXTURES "/image_server.py", "--log",
                                      QString::fromStdString((folder / "log.jsonl").string())});
    server.waitForStarted(5000);
    server.waitForReadyRead(10000);
    const std::string base = "http://127.0.0.1:" + server.readLine().trimmed().toStdString();
    KreaClient::settings().base = [base] { return base; };
    KreaClient::settings().outDir = [folder] { return std::optional<fs::path>(folder); };
    KreaClient::settings().record = [](const std::string &, const QVariantMap &) {};
    const std::string body = nlohmann::json{
        {"prompt", "png"},
        {"aspect_ratio", "4:5"},
        {"model", "turbo"},
        {"resolution", "1K"}}.dump();
    std::vector<double> ours, curl;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const KreaClient::Result r = KreaClient::generate("png", "4:5", "turbo", "1K", "bench");
        ours.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (!r.path)
            state.SkipWithError(r.error.c_str());
        else
            fs::remove(*r.path);
        state.PauseTiming();
        QProcess peer;
        clock.restart();
        peer.start("curl",
                   {"-s", "-o", QString::fromStdString((folder / "curl.png").string()), "-X",
                    "POST", "-H", "Authorization: Bearer bench", "-H",
                    "Content-Type: application/json", "--data-binary", QString::fromStdString(body),
                    QString::fromStdString(base + "/api/image/generate")});
        peer.waitForFinished(30000);
        curl.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.ResumeTiming();
    }
    std::sort(ours.begin(), ours.end());
    std::sort(curl.begin(), curl.end());
    state.counters["ours_median_ms"] = ours[ours.size() / 2];
    state.counters["curl_median_ms"] = curl[curl.size() / 2];
    state.counters["ratio"] = ours[ours.size() / 2] / curl[curl.size() / 2];
    KreaClient::settings() = KreaClient::Settings{};
    server.kill();
    server.waitForFinished();
}
BENCHMARK(BM_GenerateBesideCurl)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
