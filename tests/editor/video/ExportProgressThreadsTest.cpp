// The export progress across threads: an exporter reporting from a worker thread while the GUI
// thread reads the status, shows the fraction and asks for a cancel; the exports gone while the
// worker still reports; the re-wrap's own thread placing the movie; a thread of its own polling
// the status as the control server does on a connection's thread. The same file is built again
// with ThreadSanitizer over VideoExports (editor_export_tsan_tests, scripts/tsan-export-progress),
// where any unordered access between those threads is reported.

#include "canvas/CanvasView.h"
#include "document/payload/CapturedImage.h"
#include "editor/video/VideoExports.h"
#include "video/playback/VideoTrack.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMetaObject>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

namespace pictavo::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// An exporter that reports `reports` fractions from a thread of its own, then completes on the
// main thread with `file` (none: cancelled), as the real exporters hand their outcome back.
struct WorkerExporter {
    int reports = 2000;
    std::optional<fs::path> file;
    std::atomic<bool> stop = false;
    std::atomic<int> cancels = 0;
    std::thread thread;

    VideoExports::BakeStarter starter() {
        return [this](VideoCanvasBake::Kind, VideoTrack &, CanvasView &, VideoBakeRequest,
                      VideoCanvasBake::Completion completion, VideoCanvasBake::Progress progress) {
            // Nothing the worker allocates crosses to the main thread: the completion is held
            // from here, the outcome is made there.
            auto done = std::make_shared<VideoCanvasBake::Completion>(std::move(completion));
            thread = std::thread([this, done, progress = std::move(progress)] {
                for (int i = 1; i <= reports && !stop.load(); ++i)
                    progress(double(i) / reports);
                const bool cancelled = stop.load() || !file;
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [this, done, cancelled] {
                        VideoCanvasBake::Outcome outcome;
                        if (cancelled)
                            outcome.cancelled = true;
                        else
                            outcome.url = file;
                        (*done)(outcome);
                    },
                    Qt::QueuedConnection);
            });
            return std::function<void()>([this] {
                ++cancels;
                stop = true;
            });
        };
    }
    void join() {
        if (thread.joinable())
            thread.join();
    }
};

class ExportProgressThreads : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QImage blank(64, 36, QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::black);
        canvas = std::make_unique<CanvasView>(CapturedImage(blank, QSizeF(64, 36)));
        track = std::make_unique<VideoTrack>(QSizeF(64, 36), 1.0, Color::rgba(0, 0, 0, 1));
    }
    void TearDown() override {
        worker.stop = true;
        worker.join();
        exports.reset();
        QCoreApplication::processEvents();
    }

    std::unique_ptr<VideoExports> makeExports() {
        VideoExports::Hooks h;
        h.track = [this] { return track.get(); };
        h.canvas = [this] { return canvas.get(); };
        h.bake = worker.starter();
        h.updateProgress = [this](double f) { shown.push_back(f); };
        h.toast = [](const QString &, double) {};
        return std::make_unique<VideoExports>(std::move(h));
    }

    // A GIF export whose worker has reported at least `fraction`, the event loop turning.
    void startGIFUntil(double fraction) {
        exports = makeExports();
        exports->exportVideoGIF(std::nullopt, std::pair{0.0, 1.0}, 12, 480, false);
        ASSERT_TRUE(VideoExports::running());
        QElapsedTimer clock;
        clock.start();
        while (VideoExports::progress().load() < fraction && clock.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }

    // Turns the event loop, reading the status as a polling control client does, until `done`.
    json pollUntilDone(int timeoutMs = 60000) {
        QElapsedTimer clock;
        clock.start();
        json status = VideoExports::status();
        while (status["done"] != true && clock.elapsed() < timeoutMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            status = VideoExports::status();
            if (status["done"] != true) {
                const double p = status["progress"].get<double>();
                EXPECT_GE(p, lastPolled);
                lastPolled = p;
            }
        }
        return status;
    }

    QTemporaryDir dir;
    std::unique_ptr<CanvasView> canvas;
    std::unique_ptr<VideoTrack> track;
    WorkerExporter worker;
    std::unique_ptr<VideoExports> exports;
    std::vector<double> shown;
    double lastPolled = 0;
};

TEST_F(ExportProgressThreads, AWorkersReportsReachTheStatusAndThePlacedMovie) {
    const fs::path rendered = fs::path(dir.path().toStdString()) / "rendered.mov";
    std::ofstream(rendered) << "a movie";
    worker.file = rendered;
    exports = makeExports();
    const QString wanted = dir.filePath("out/placed.mov");
    ASSERT_EQ(exports->debugStartVideoBake(wanted)["ok"], true);
    const json status = pollUntilDone();
    worker.join();
    EXPECT_EQ(status, (json{{"ok", true}, {"path", wanted.toStdString()}, {"done", true}}));
    EXPECT_TRUE(fs::exists(wanted.toStdString()));
    EXPECT_DOUBLE_EQ(VideoExports::progress().load(), 1.0);
    EXPECT_FALSE(VideoExports::running());
}

// The control server answers the status on a connection's thread: a thread polling it while
// the worker reports and the GUI thread stores the outcome sees one export's progress rising
// within 0 … 1, then its outcome, which stays.
TEST_F(ExportProgressThreads, AStatusPolledFromAnotherThreadSeesOneExportInOrder) {
    const fs::path rendered = fs::path(dir.path().toStdString()) / "rendered.mov";
    std::ofstream(rendered) << "a movie";
    worker.file = rendered;
    worker.reports = 20000;
    exports = makeExports();
    ASSERT_EQ(exports->debugStartVideoBake(std::nullopt)["ok"], true);
    auto polled = std::async(std::launch::async, [] {
        std::vector<json> replies;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        do
            replies.push_back(VideoExports::status());
        while ((replies.back()["done"] != true || replies.size() < 2) &&
               std::chrono::steady_clock::now() < until);
        for (int i = 0; i < 100; ++i)
            replies.push_back(VideoExports::status());
        return replies;
    });
    while (polled.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    worker.join();
    const std::vector<json> replies = polled.get();
    const json outcome{{"ok", true}, {"path", rendered.string()}, {"done", true}};
    double last = 0;
    bool done = false;
    for (const json &r : replies) {
        if (done || r["done"] == true) {
            ASSERT_EQ(r, outcome) << "an outcome that changed or went back";
            done = true;
            continue;
        }
        ASSERT_EQ(r["done"], false) << r;
        const double p = r["progress"].get<double>();
        ASSERT_GE(p, last) << "the progress fell back";
        ASSERT_LE(p, 1.0);
        last = p;
    }
    EXPECT_TRUE(done);
    EXPECT_DOUBLE_EQ(VideoExports::progress().load(), 1.0);
}

TEST_F(ExportProgressThreads, ACancelAskedOnTheGUIThreadStopsTheWorker) {
    worker.reports = 1000000;
    ASSERT_NO_FATAL_FAILURE(startGIFUntil(0.001));
    exports->requestCancel();
    const json status = pollUntilDone();
    worker.join();
    EXPECT_EQ(status, (json{{"ok", false}, {"cancelled", true}, {"done", true}}));
    EXPECT_GE(worker.cancels.load(), 1);
    // The sheet saw the fractions in the order they were reported.
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
}

TEST_F(ExportProgressThreads, ReportsAfterTheExportsAreGoneReachNothing) {
    worker.reports = 20000;
    ASSERT_NO_FATAL_FAILURE(startGIFUntil(0.01));
    // The editor closes while its exporter still reports: the queued reports find no exports.
    exports.reset();
    const std::size_t before = shown.size();
    worker.join();
    ASSERT_GT(VideoExports::progress().load(), 0.0);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.size(), before);
    EXPECT_FALSE(VideoExports::running()) << "the closed editor handed the slot back";
}

} // namespace
} // namespace pictavo::test
