/*
 * Records an animated page into a movie by seeking it to one frame time after another. After
 * prepare, renderAnimation pauses the animations, asks how far they reach and pads the page where
 * needed; recordFrame then seeks, grabs, writes and calls itself for the next frame. A shared
 * MovieJob travels through the callbacks, and an unfinished movie is deleted when the last
 * reference to it goes.
 */
#include "html/HTMLAnimationPlan.h"
#include "html/HTMLPageScripts.h"
#include "html/HTMLRenderer.h"
#include "platform/DebugLog.h"
#include "platform/Folders.h"
#include "platform/MovieWriter.h"
#include "platform/WebRenderer.h"

#include <cmath>
#include <memory>

namespace pictavo {

namespace {

// The movie being written; removed unless it was finished.
struct MovieJob {
    // Empty until the first frame has been grabbed, which tells abandon that there is no file to
    // remove.
    std::filesystem::path path;
    std::unique_ptr<MovieWriter> writer;
    // Set once the writer has finished without error; from then on abandon keeps the file.
    bool done = false;
    int frames = 0;
    // The frame rate as the fraction fps / base. With fps 30000 and base 1001, frame 30 is seeked
    // to 30 * 1000 * 1001 / 30000 = 1001 ms.
    HTMLAnimationPlan::Rate rate;
    HTMLRenderer::Animation result;
    // A movie that was not finished is of no use to anyone: it goes.
    void abandon() {
        writer.reset();
        if (!done && !path.empty()) {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    }
    // Covers ends that bypass the failure path of recordFrame, such as a time-out, where the
    // waiting callback is dropped.
    ~MovieJob() { abandon(); }
};

} // namespace

std::filesystem::path HTMLRenderer::animClipDirectory() {
    const auto folder = Folders::productFolder() / "HTMLClips";
    std::error_code ignored;
    // An error is ignored and the path returned all the same, so the folder is not certain to
    // exist.
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

void HTMLRenderer::frameAt(double timeMS, Completion<QImage> done) {
    // The seek must settle before the grab, or the image could show another time. Both are guarded
    // steps, each with its own time-out.
    runScript(HTMLPageScripts::withArgument(QStringLiteral("animseek"), timeMS),
              [this, done = std::move(done)](auto) { snapshot(done); });
}

void HTMLRenderer::renderAnimation(const QString &html, double width, std::optional<double> height,
                                   double duration, double fps, double scale,
                                   Completion<Animation> done) {
    const auto frames = HTMLAnimationPlan::frameCount(duration, fps);
    // Checked ahead of the gate, so a bad duration or rate costs no page.
    if (!frames) {
        failLater(Fail(QString::fromUtf8(HTMLAnimationPlan::badDuration)),
                  [done = std::move(done)](const Fail &fail) { done(fail); });
        return;
    }
    const auto size = admit(html, width, scale, 0, done);
    if (!size)
        return;
    operation<Animation>(std::move(done), [=, this, n = *frames,
                                           size = *size](Completion<Animation> finish) {
        prepare(html, size.width, height, size.scale, [=, this](Result<Prepared> prepared) {
            if (const Fail *fail = std::get_if<Fail>(&prepared)) {
                finish(*fail);
                return;
            }
            const double h = std::get<Prepared>(prepared).height;
            runScript(HTMLPageScripts::body(QStringLiteral("animpause")), [=, this](auto paused) {
                // A missing value, one that is not an object or one without the key counts as not
                // endless.
                const bool endless =
                    paused && paused->is_object() && paused->value("endless", false) == true;
                const nlohmann::json arg = {
                    {"width", size.width}, {"height", h}, {"frames", n}, {"fps", fps}};
                runScript(
                    HTMLPageScripts::withArgument(QStringLiteral("animbounds"), arg),
                    [=, this](std::optional<nlohmann::json> reach) {
                        const auto pad = HTMLAnimationPlan::padding(reach, size.width, h);
                        auto job = std::make_shared<MovieJob>();
                        job->frames = n;
                        job->rate = HTMLAnimationPlan::rate(fps);
                        // The padding counts on both sides: a width of 300 with pad.x 20 makes
                        // 340. The url stays empty until the movie is complete.
                        job->result = {QUrl(), size.width + 2 * pad.x, h + 2 * pad.y, pad.x, pad.y,
                                       endless};
                        const auto record = [=, this] { recordFrame(job, 0, finish); };
                        if (pad.x == 0 && pad.y == 0) {
                            record();
                            return;
                        }
                        const nlohmann::json shift = {
                            {"width", size.width}, {"padX", pad.x}, {"padY", pad.y}};
                        runScript(HTMLPageScripts::withArgument(QStringLiteral("animshift"), shift),
                                  [=, this](auto) {
                                      // The view grows with the padded page: 340 CSS pixels at
                                      // scale 2 need 680.
                                      webView_->resize(
                                          QSize(int(std::ceil(job->result.cssW * size.scale)),
                                                int(std::ceil(job->result.cssH * size.scale))));
                                      runScript(HTMLPageScripts::body(QStringLiteral("layout")),
                                                [=, this](auto) { pause(resizeSettleMs, record); });
                                  });
                    });
            });
        });
    });
}

void HTMLRenderer::recordFrame(std::shared_ptr<void> state, int i, Completion<Animation> finish) {
    // MovieJob is local to this file and cannot be named in the header, so the cast relies on
    // callers passing nothing else.
    auto job = std::static_pointer_cast<MovieJob>(state);
    const auto fail = [job, finish](const Fail &why) {
        // The movie goes before the caller hears of the failure.
        job->abandon();
        finish(why);
    };
    // Frame i shows the page at exactly i / fps; the next seek waits for this write.
    frameAt(i * 1000.0 * job->rate.base / job->rate.fps, [=, this](Result<QImage> grabbed) {
        if (const Fail *failed = std::get_if<Fail>(&grabbed)) {
            fail(*failed);
            return;
        }
        const QImage &frame = std::get<QImage>(grabbed);
        std::string error;
        // Opened with the first frame, because the movie takes its pixel size from the grabbed
        // image.
        if (!job->writer) {
            job->path = animClipDirectory() / HTMLAnimationPlan::movieName().toStdString();
            MovieWriter::Options o;
            o.width = frame.width();
            o.height = frame.height();
            o.fps = job->rate.fps;
            o.fpsBase = job->rate.base;
            o.codec = MovieWriter::Codec::prores4444;
            job->writer = MovieWriter::open(job->path, o, &error);
            if (!job->writer) {
                DebugLog::log("html: the movie " + job->path.string() +
                              " could not be started: " + error);
                fail(Fail(QString::fromUtf8(HTMLAnimationPlan::writerNotStarted)));
                return;
            }
        }
        // A false return ends the recording when it comes with a message; without one the
        // recording goes on.
        if (!job->writer->writeFrame(frame, std::int64_t(i), &error) && !error.empty()) {
            fail(Fail(QString::fromUtf8(HTMLAnimationPlan::writeFailed) +
                      QString::fromStdString(error)));
            return;
        }
        // With 90 frames, i runs from 0 to 89; at 89 the test 90 < 90 fails and the movie is
        // closed.
        if (i + 1 < job->frames) {
            recordFrame(job, i + 1, finish);
            return;
        }
        if (!job->writer->finish(&error)) {
            fail(Fail(QString::fromUtf8(HTMLAnimationPlan::writeFailed) +
                      QString::fromStdString(error)));
            return;
        }
        job->writer.reset();
        // Without this, releasing the job would delete the movie handed to the caller.
        job->done = true;
        job->result.url = QUrl::fromLocalFile(QString::fromStdString(job->path.string()));
        finish(job->result);
    });
}

} // namespace pictavo
