/*
 * Renders a canvas document into a movie, one frame per turn of the event loop. bake checks its
 * input, prepares an offscreen canvas and a writer, and stores both in a Job; schedule then calls
 * the job's step from zero-delay timers until it returns false. Every ending after the track check
 * goes through Job::finish, which reports the result once, and errors that may leave a file behind
 * pass through Job::fail first. Early failures call the callback before bake returns.
 */
#include "editor/html/CanvasBake.h"

#include "canvas/CanvasView.h"
#include "html/HTMLAnimationPlan.h"
#include "html/HTMLRenderSize.h"
#include "html/HTMLRenderer.h"
#include "platform/DebugLog.h"
#include "platform/MovieWriter.h"

#include <QPainter>
#include <QTimer>
#include <QUuid>
#include <cmath>
#include <memory>

namespace pictavo::CanvasBake {

namespace {

int side(double points, double scale) {
    // Half a pixel goes up: 50.5 points at scale 1 give 51. The cap at 16384 is applied while the
    // value is still a double, because converting a larger one to int could overflow; NaN and
    // infinity give 2.
    const double v = std::round(points * scale); // std::round rounds halves away from zero
    return std::isfinite(v) ? std::max(2, int(std::min(v, 16384.0))) : 2;
}

// The state of one bake. The pending timer callback holds the shared pointer, so the job lives
// exactly as long as there is another step to run or one is running.
struct Job {
    std::unique_ptr<CanvasView> canvas;
    std::unique_ptr<MovieWriter> writer;
    std::filesystem::path path;
    QImage blank;
    QSize size;
    int frames = 0;
    int next = 0;
    double fps = 30;
    Options options;
    std::function<void(Result)> done;

    void fail(const QString &why) {
        // The writer goes first so that it no longer holds the file when the file is removed.
        writer.reset();
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        DebugLog::log("canvas bake failed: " + why.toStdString());
        finish(why);
    }
    void finish(Result result) {
        // The callback is moved out and cleared before it runs, so a second finish would find
        // nothing to call. The canvas is released before the caller gets control.
        auto d = std::move(done);
        done = nullptr;
        canvas.reset();
        if (d)
            d(std::move(result));
    }
    // One frame; false once the job ended.
    bool step() {
        // The index advances even when the frame is not rendered, so later frames keep their
        // times: at 30 fps, k = 45 is always drawn at 1.5 seconds.
        const int k = next++;
        const std::optional<QImage> rendered = canvas->renderVideoFrame(k / fps, blank);
        if (rendered) {
            // The rendered image is scaled into a frame of exactly the movie's size, over
            // transparency, so its alpha is kept.
            QImage frame(size, QImage::Format_ARGB32_Premultiplied);
            frame.fill(Qt::transparent);
            QPainter p(&frame);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRect(QPoint(0, 0), size), *rendered);
            p.end();
            std::string error;
            if (!writer->writeFrame(frame, std::int64_t(k), &error) && !error.empty()) {
                fail(QString::fromStdString(error));
                return false;
            }
        }
        if (options.afterFrame)
            options.afterFrame(k);
        if (next < frames)
            return true;
        std::string error;
        const bool finished = writer->finish(&error);
        // The writer is destroyed before the result is reported, so the caller receives the path
        // of a movie nobody here is still writing.
        writer.reset();
        if (!finished) {
            fail(error.empty() ? QStringLiteral("write failed") : QString::fromStdString(error));
            return false;
        }
        finish(path);
        return false;
    }
};

void schedule(std::shared_ptr<Job> job) {
    QTimer::singleShot(0, [job] {
        if (job->step())
            schedule(job);
    });
}

} // namespace

QSize pixelSize(QSizeF points, double scale) {
    return {side(points.width(), scale), side(points.height(), scale)};
}

void bake(Source source, Options options, std::function<void(Result)> done) {
    if (!source.trackSize) {
        done(QStringLiteral("not in video mode"));
        return;
    }
    const QSizeF points = *source.trackSize;
    auto job = std::make_shared<Job>();
    job->size = pixelSize(points, options.scale);
    job->fps = options.fps;
    // When no frame count can be derived from duration and rate, a single frame is baked.
    job->frames = HTMLAnimationPlan::frameCount(options.duration, options.fps).value_or(1);
    job->done = std::move(done);

    // The same bound as every HTML render: a track and scale from a document must not ask for
    // frames of gigabytes.
    if (double(job->size.width()) * job->size.height() > HTMLRenderSize::maxAreaPx) {
        // finish and not fail: no path has been set and no writer opened yet, so there is nothing
        // to remove.
        job->finish(QString::fromUtf8(HTMLRenderFail::badSize));
        return;
    }
    job->blank = QImage(job->size, QImage::Format_ARGB32_Premultiplied);
    if (job->blank.isNull()) {
        job->finish(QStringLiteral("context init failed"));
        return;
    }
    job->blank.fill(Qt::transparent);

    // The offscreen canvas: the blank frame laid out at the track's size, the document's
    // annotations and framing, the canvas fixed to the track.
    job->canvas = std::make_unique<CanvasView>(
        CapturedImage(job->blank, points, std::nullopt, std::nullopt, false));
    job->canvas->setAnnotations(std::move(source.annotations));
    job->canvas->applyFramingState(source.framing);
    job->canvas->setBgFixedSize(points.width(), points.height());

    const std::filesystem::path folder =
        options.folder.empty() ? HTMLRenderer::animClipDirectory() : options.folder;
    job->path =
        folder /
        ("pv-native-bake-" +
         QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString() + ".mov");
    const HTMLAnimationPlan::Rate rate = HTMLAnimationPlan::rate(options.fps);
    MovieWriter::Options o;
    o.width = job->size.width();
    o.height = job->size.height();
    o.fps = rate.fps;
    o.fpsBase = rate.base;
    o.codec = MovieWriter::Codec::prores4444;
    std::string error;
    job->writer = MovieWriter::open(job->path, o, &error);
    if (!job->writer) {
        job->fail(error.empty() ? QStringLiteral("writer init failed")
                                : QString::fromStdString(error));
        return;
    }
    // Moved only now, because scale, fps, duration and folder are read from options above.
    job->options = std::move(options);
    schedule(job);
}

} // namespace pictavo::CanvasBake
