// Run: build/bench/media/media_command_bench (offscreen). The canvas's matting command from the
// menu to its shown busy sheet and the main thread's part of applying a 3840 × 2160 result, each
// with its p95; and the image generation client against the loopback fake beside curl posting
// the same body to the same server in the same run.
#include "canvas/CanvasView.h"
#include "canvas/interaction/MattingServices.h"
#include "kit/feedback/EditorWorkflowFeedback.h"
#include "media/KreaClient.h"
#include "platform/AtomicFile.h"
#include "shared/BenchMain.h"
#include "shared/InterleavedRounds.h"

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QElapsedTimer>
#include <QProcess>
#include <QWindow>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using namespace pictavo;
namespace fs = std::filesystem;

// The first run (the first sheet of a session, fonts and styles loaded) stands far above the
// rest; the mean and p95 hide it, so it gets its own counter.
void reportWithFirst(benchmark::State &state, const std::vector<double> &ms,
                     const char *prefix = "") {
    if (ms.empty())
        return;
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    const std::string p = prefix;
    state.counters[p + "first_ms"] = ms.front();
    state.counters[p + "median_ms"] = sorted[sorted.size() / 2];
    state.counters[p + "p95_ms"] = sorted[std::min(sorted.size() - 1, sorted.size() * 95 / 100)];
}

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
        // The window's own first expose and paint belong to no command: done before the timing.
        QElapsedTimer clock;
        clock.start();
        while ((!window.windowHandle() || !window.windowHandle()->isExposed()) &&
               clock.elapsed() < 5000)
            QCoreApplication::processEvents();
        view->repaint();
        QCoreApplication::processEvents();
    }
};

// Notes the first paint of any dialog (the busy sheet is the only one about).
struct SheetPaintWatch : QObject {
    bool seen = false;
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && qobject_cast<QDialog *>(watched))
            seen = true;
        return false;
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
    SheetPaintWatch painted;
    qApp->installEventFilter(&painted);
    std::vector<double> ms, paintMs;
    for (auto _ : state) {
        painted.seen = false;
        QElapsedTimer clock;
        clock.start();
        canvas.view->runContextCommand(QStringLiteral("ctxMatting"), QStringLiteral("vision"));
        while (!EditorWorkflowFeedback::hasSheet(&canvas.window) && clock.elapsed() < 5000)
            QCoreApplication::processEvents();
        if (!EditorWorkflowFeedback::hasSheet(&canvas.window)) {
            state.SkipWithError("the command showed no sheet");
            break;
        }
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
        // Shown is not yet seen: on to the sheet's first paint.
        while (!painted.seen && clock.elapsed() < 2000)
            QCoreApplication::processEvents();
        if (!painted.seen)
            state.SkipWithError("the sheet was never painted");
        paintMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.PauseTiming();
        for (auto &work : held)
            work();
        held.clear();
        while (EditorWorkflowFeedback::hasSheet(&canvas.window))
            QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    qApp->removeEventFilter(&painted);
    reportWithFirst(state, ms);
    reportWithFirst(state, paintMs, "painted_");
    mattingServices() = MattingServices{};
}
BENCHMARK(BM_MenuCommandToShownSheet)->Unit(benchmark::kMillisecond)->Iterations(40);

// What the main thread does with a finished 3840 × 2160 cut-out: the target check, the undo
// step, the write and the redraw request (the worker's part is done before the timing).
void BM_ApplyResult4K(benchmark::State &state) {
    MenuCanvas canvas(QSize(3840, 2160));
    QImage cut(3840, 2160, QImage::Format_ARGB32);
    cut.fill(QColor(200, 40, 40, 128));
    // Each round's result is new bytes, as every real cut-out is: the same bytes again would
    // find the picture already decoded and its shadow already built.
    QByteArray result;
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
    std::vector<double> ms, paintMs;
    const QByteArray original = *canvas.view->document().annotations()[0].imagePNG;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        cut.setText(QStringLiteral("round"), QString::number(++round));
        result = pngOf(cut);
        Annotation a = canvas.view->document().annotations()[0];
        a.imagePNG = original;
        a.imageOriginalPNG.reset();
        canvas.view->document().replaceAnnotation(0, a);
        canvas.view->repaint();
        // The worker ran inline; its result now waits in the main thread's queue.
        canvas.view->runContextCommand(QStringLiteral("ctxMatting"), QStringLiteral("isnet"));
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        // Only the queued result: no paint of the restored picture joins the timing.
        QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (canvas.view->document().annotations()[0].imagePNG != result)
            state.SkipWithError("the result did not land");
        // The redraw the apply asked for, forced now: the new picture decoded, its shadow built
        // and drawn, also on the main thread though after the apply returned.
        clock.restart();
        canvas.view->repaint();
        paintMs.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    reportWithFirst(state, ms);
    reportWithFirst(state, paintMs, "repaint_");
    mattingServices() = MattingServices{};
}
BENCHMARK(BM_ApplyResult4K)->Unit(benchmark::kMillisecond)->Iterations(20);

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
    // curl's process start (its libraries loaded: about 100 ms here) is no part of a request, so
    // the peer's figure is its own transfer time (`%{time_total}`), the request from the socket's
    // connect to the last byte written; the whole process ("curl_process") is kept beside it.
    // File writes are timed alone as well, outside the rounds: the client's (a new name each
    // time, renamed into place without waiting for the disk, as curl -o does not wait either) and
    // one that replaces a file (synced before its rename) for comparison.
    std::vector<double> write, newWrite;
    const std::string picture = "\x89PNG\r\n\x1a\n" + std::string(3000, '\0');
    const fs::path curlFile = folder / "curl.png";
    const QStringList curlArguments = {
        "-s", "-o", QString::fromStdString(curlFile.string()), "-w", "%{time_total}", "-X",
        "POST", "-H", "Authorization: Bearer bench", "-H", "Content-Type: application/json",
        "--data-binary", QString::fromStdString(body),
        QString::fromStdString(base + "/api/image/generate")};
    const auto runCurl = [&](std::string &why, double *transfer) {
        QProcess peer;
        peer.start("curl", curlArguments);
        bool ok = peer.waitForFinished(30000) && peer.exitStatus() == QProcess::NormalExit &&
                  peer.exitCode() == 0;
        if (ok && transfer)
            *transfer = peer.readAllStandardOutput().trimmed().toDouble(&ok);
        ok = ok && fs::exists(curlFile) && fs::file_size(curlFile) == 3008;
        if (!ok)
            why = "curl did not fetch the picture";
        return ok;
    };
    const auto beforeCurl = [&] {
        std::error_code ec;
        fs::remove(curlFile, ec);
    };
    fs::path made; // the last picture ours wrote, removed before its next turn
    bench::InterleavedRounds rounds;
    rounds.add(
        "ours",
        [&](std::string &why) {
            const KreaClient::Result r = KreaClient::generate("png", "4:5", "turbo", "1K", "bench");
            if (!r.path) {
                why = r.error;
                return false;
            }
            made = *r.path;
            return true;
        },
        [&] {
            std::error_code ec;
            fs::remove(made, ec);
            QElapsedTimer clock;
            clock.start();
            writeFileAtomically(folder / "write.png", picture);
            write.push_back(double(clock.nsecsElapsed()) / 1e6);
            fs::remove(folder / "new.png", ec);
            clock.restart();
            writeFileAtomically(folder / "new.png", picture, nullptr,
                                Durability::syncedWhenReplacing);
            newWrite.push_back(double(clock.nsecsElapsed()) / 1e6);
        });
    rounds.addTimed("curl", [&](std::string &why, double &seconds) { return runCurl(why, &seconds); },
                    beforeCurl);
    rounds.add("curl_process", [&](std::string &why) { return runCurl(why, nullptr); },
               beforeCurl);
    rounds.run(state);
    for (auto [values, name] : {std::pair{&write, "synced_write_median_ms"},
                                std::pair{&newWrite, "new_file_write_median_ms"}}) {
        std::sort(values->begin(), values->end());
        if (!values->empty())
            state.counters[name] = (*values)[values->size() / 2];
    }
    std::error_code ec;
    fs::remove(made, ec);
    KreaClient::settings() = KreaClient::Settings{};
    server.kill();
    server.waitForFinished();
}
BENCHMARK(BM_GenerateBesideCurl)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

} // namespace

const pictavo::bench::BenchMain::Install benchMain({
    .beforeApplication = [] { qputenv("QT_QPA_PLATFORM", "offscreen"); },
});
