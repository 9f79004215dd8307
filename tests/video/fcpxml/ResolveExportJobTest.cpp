// The package written beside the user interface: the event loop keeps turning while the
// decorations are drawn and encoded, a cancel or a vanished canvas leaves no movie cut short,
// and the document still passes xmllint.
#include "video/fcpxml/ResolveExportJob.h"

#include "FcpxmlChecks.h"
#include "canvas/CanvasView.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>

using namespace pictavo;
namespace fs = std::filesystem;

namespace {

Annotation fadingBox(double tIn, double tOut) {
    Annotation a(Tool::rect, {40, 30}, {600, 400}, Color::rgba(1, 0, 0));
    a.filled = true;
    a.fillColor = Color::rgba(1, 0, 0, 0.5);
    a.animTIn = tIn;
    a.animTOut = tOut;
    a.animFadeIn = tOut - tIn; // changes on every frame: each one drawn afresh
    return a;
}

struct ResolveExportJobTest : ::testing::Test {
    QTemporaryDir dir;
    // 1280 × 720 of canvas: every decoration frame is a real drawing and a real encode.
    std::unique_ptr<CanvasView> canvas = std::make_unique<CanvasView>(
        CapturedImage{test::solidShot(1280, 720, QColor(90, 90, 90)), QSizeF(1280, 720), false});
    ResolveExport::Track track;
    std::vector<double> progress;

    void SetUp() override {
        track.timeline.baseHidden = true;
        track.timeline.tailExtension = 3;
        CanvasFraming &f = canvas->document().framing;
        f.bgPadding = 0;
        f.bgCorner = 0;
        f.bgShadowsOn = false;
        // Three movies of a second each and one still.
        canvas->document().setAnnotations(
            {fadingBox(0, 1), fadingBox(1, 2), fadingBox(2, 3),
             Annotation(Tool::rect, {5, 5}, {50, 50}, Color::rgba(0, 0, 1))});
    }
    fs::path folder(const char *name) const { return fs::path(dir.path().toStdString()) / name; }

    // Starts the export; `onProgress` runs on each report, on the GUI thread.
    ResolveExportJob *start(const fs::path &into, std::optional<ResolveExportJob::Outcome> &out,
                            std::function<bool()> cancelled = {},
                            std::function<void(double)> onProgress = {}) {
        return ResolveExportJob::start(
            track, *canvas, {}, into,
            [this, onProgress](double p) {
                progress.push_back(p);
                if (onProgress)
                    onProgress(p);
            },
            std::move(cancelled), [&out](const ResolveExportJob::Outcome &o) { out = o; });
    }
    static bool waitFor(const std::optional<ResolveExportJob::Outcome> &out) {
        QElapsedTimer clock;
        clock.start();
        while (!out && clock.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return out.has_value();
    }
};

} // namespace

TEST_F(ResolveExportJobTest, TheEventLoopTurnsWhileTheMoviesAreDrawnAndEncoded) {
    std::optional<ResolveExportJob::Outcome> out;
    // The progress reported last whenever the loop served a timer of its own: the loop turned
    // between that report and the next.
    std::vector<double> turnedAfter;
    QTimer turning;
    QObject::connect(&turning, &QTimer::timeout, [&] {
        if (!progress.empty() && (turnedAfter.empty() || turnedAfter.back() != progress.back()))
            turnedAfter.push_back(progress.back());
    });
    turning.start(0);
    ResolveExportJob *job = start(folder("Live"), out);
    ASSERT_TRUE(job);
    EXPECT_FALSE(out) << "the export does not finish inside its start";
    ASSERT_TRUE(waitFor(out));
    turning.stop();
    ASSERT_FALSE(out->error);

    // Each movie (30 frames of 1280 × 720, drawn and encoded to ProRes) reports every fourth
    // frame, in a band of its own: the loop turned inside every band, between its reports, so
    // no movie was drawn in one piece (a slice is a few frames, as many as the encoder keeps up
    // with).
    for (int movie = 0; movie < 3; ++movie) {
        const double from = 0.1 + 0.85 * movie / 3, to = 0.1 + 0.85 * (movie + 1) / 3;
        const auto inside = std::count_if(turnedAfter.begin(), turnedAfter.end(),
                                          [&](double p) { return p > from && p < to - 1e-9; });
        EXPECT_GE(inside, 2) << "movie " << movie + 1 << " was drawn with the loop standing still";
    }
    EXPECT_EQ(test::filesIn(folder("Live")),
              (std::vector<std::string>{"Live.fcpxml", "README.txt", "deco_01.mov", "deco_02.mov",
                                        "deco_03.mov", "deco_04.png"}));
    QFile doc(QString::fromStdString(out->document.string()));
    ASSERT_TRUE(doc.open(QIODevice::ReadOnly));
    EXPECT_EQ(test::xmllintComplaints(QString::fromUtf8(doc.readAll())), "");
    for (const char *movie : {"deco_01.mov", "deco_02.mov", "deco_03.mov"})
        EXPECT_EQ(
            test::runTool("ffprobe",
                          {"-v", "error", "-count_frames", "-select_streams", "v:0",
                           "-show_entries", "stream=nb_read_frames", "-of", "default=nw=1:nk=1",
                           QString::fromStdString((folder("Live") / movie).string())})
                .trimmed(),
            "30")
            << movie;
    EXPECT_EQ(progress.front(), 0.02);
    EXPECT_EQ(progress.back(), 1.0);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(canvas->document().annotations().size(), 4u);
}

TEST_F(ResolveExportJobTest, ACancelInTheSecondMovieRemovesItAndWritesNoDocument) {
    std::optional<ResolveExportJob::Outcome> out;
    bool cancel = false;
    // Cancelled from the user interface, in the middle of the second movie's band.
    start(
        folder("Stop"), out, [&] { return cancel; },
        [&](double p) { cancel = cancel || p > 0.1 + 0.85 * 1.5 / 3; });
    ASSERT_TRUE(waitFor(out));
    ASSERT_TRUE(out->error);
    EXPECT_THROW(std::rethrow_exception(out->error), ResolveExport::Cancelled);
    EXPECT_EQ(test::filesIn(folder("Stop")),
              (std::vector<std::string>{"deco_01.mov", "deco_04.png"}));
    EXPECT_LT(progress.back(), 1.0);
    EXPECT_EQ(canvas->document().annotations().size(), 4u);
}

TEST_F(ResolveExportJobTest, ACanvasThatGoesAwayStopsTheExportAsCancelled) {
    std::optional<ResolveExportJob::Outcome> out;
    start(folder("Gone"), out, {}, [&](double p) {
        if (p > 0.2 && canvas)
            QTimer::singleShot(0, [&] { canvas.reset(); });
    });
    ASSERT_TRUE(waitFor(out));
    ASSERT_TRUE(out->error);
    EXPECT_THROW(std::rethrow_exception(out->error), ResolveExport::Cancelled);
    // The first movie, cut short, is gone; no document was written.
    EXPECT_EQ(test::filesIn(folder("Gone")), std::vector<std::string>{"deco_04.png"});
}

TEST_F(ResolveExportJobTest, AFolderThatCannotBeMadeIsReportedFromTheLoop) {
    QFile blocker(dir.filePath("Taken"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    std::optional<ResolveExportJob::Outcome> out;
    start(folder("Taken"), out);
    EXPECT_FALSE(out);
    ASSERT_TRUE(waitFor(out));
    EXPECT_THROW(std::rethrow_exception(out->error), ResolveExport::Fail);
    EXPECT_TRUE(progress.empty());
}
