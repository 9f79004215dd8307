/*
 * Renders a still canvas again and again while its video objects advance, one frame per event-loop
 * turn. start() queues begin(), which measures the objects, renders once for the size and opens
 * the writer on a temporary file; step() then writes a frame and queues itself until frames_ is
 * reached. A run ends in finish(), which completes or drops the writer, moves a finished movie
 * out, cleans up, reports and schedules deletion. The destructor does the cleanup alone when the
 * job is destroyed earlier.
 */
#include "video/export/ImageToVideoExport.h"

#include "canvas/CanvasView.h"
#include "document/library/ImageSaver.h"
#include "foundation/Localization.h"
#include "platform/DebugLog.h"
#include "platform/MovieWriter.h"
#include "video/export/VideoCanvasExport.h"
#include "video/export/VideoObjectCompositor.h"

#include <QDir>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <cmath>
#include <system_error>

namespace pictavo {

namespace {

VideoCanvasExportFail fail(const std::string &diagnostic, const QString &localized) {
    DebugLog::log("ImageToVideoExport: " + diagnostic);
    return VideoCanvasExportFail(diagnostic, localized);
}

} // namespace

// Clearing the lowest bit rounds an odd side down: 641 becomes 640, and anything below 4 becomes
// 2.
QSize ImageToVideoExport::movieSize(QSize pixels) {
    const auto side = [](int v) { return (v < 3 ? 2 : v) & ~1; };
    return QSize(side(pixels.width()), side(pixels.height()));
}

// 2.5 s at 30 fps gives 75 frames; 0.01 s rounds to 0 and is raised to 1, and a product that is
// not finite gives 1 too.
std::int64_t ImageToVideoExport::frameCount(double dur, int fps) {
    const double n = std::round(dur * fps);
    return std::isfinite(n) ? std::max<std::int64_t>(std::int64_t(n), 1) : 1;
}

ImageToVideoExport *ImageToVideoExport::start(CanvasView &canvas,
                                              std::vector<VideoObjectInfo> objects, int fps,
                                              Completion completion,
                                              std::function<void(double)> progress) {
    auto *job = new ImageToVideoExport(canvas, std::move(objects), fps, std::move(completion),
                                       std::move(progress));
    // The job is the timer's context object, so deleting it before the next turn drops the call.
    // The delay also means start() has returned the pointer before completion can run.
    QTimer::singleShot(0, job, [job] { job->begin(); });
    return job;
}

ImageToVideoExport::ImageToVideoExport(CanvasView &canvas, std::vector<VideoObjectInfo> objects,
                                       int fps, Completion completion,
                                       std::function<void(double)> progress)
    : canvas_(&canvas), objects_(std::move(objects)), fps_(std::max(fps, 1)),
      completion_(std::move(completion)), progress_(std::move(progress)) {}

ImageToVideoExport::~ImageToVideoExport() {
    if (!done_) {
        // Destroyed mid-run: the partial movie goes and the canvas loses the object frames.
        writer_.reset();
        std::error_code ec;
        if (!temp_.empty())
            std::filesystem::remove(temp_, ec);
        if (canvas_)
            canvas_->viewState().videoObjectFrames.clear();
    }
}

void ImageToVideoExport::begin() {
    if (cancelled_ || !canvas_)
        return finish({.cancelled = true});
    compositor_ = VideoObjectCompositor::prepare(objects_);
    dur_ = compositor_->maxDur();
    if (!(dur_ > 0))
        return finish(
            {.fail = fail("no object length", LE(QStringLiteral("動画の尺を取得できません")))});
    const std::optional<QImage> first = canvas_->renderFlattenedImage(1);
    if (!first || first->isNull())
        return finish({.fail = fail("the canvas could not be rendered",
                                    LE(QStringLiteral("フレームを生成できません")))});
    // Divides the writer's width in step() to give the render scale, so it is held at 1 or more.
    firstWidth_ = std::max(first->width(), 1);
    const QSize size = movieSize(first->size());
    temp_ = std::filesystem::path(QDir::tempPath().toStdString()) /
            ("pv_vid_" + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString() + ".mov");
    MovieWriter::Options options;
    options.width = size.width();
    options.height = size.height();
    options.fps = fps_;
    std::string error;
    writer_ = MovieWriter::open(temp_, options, &error);
    if (!writer_)
        return finish(
            {.fail = fail("writer: " + error, LE(QStringLiteral("動画の書き出しに失敗しました")))});
    frames_ = frameCount(dur_, fps_);
    QTimer::singleShot(0, this, [this] { step(); });
}

void ImageToVideoExport::step() {
    if (cancelled_ || !canvas_)
        return finish({.cancelled = true});
    // next_ moves on before anything can be skipped, so a frame that cannot be drawn still uses up
    // its number and the run ends.
    const std::int64_t i = next_++;
    const double t = double(i) / fps_;
    compositor_->setFrames(*canvas_, t);
    // With a first render 641 wide and a movie 640 wide the scale is 640 / 641, which brings the
    // drawing to about the writer's width.
    const double scale = double(writer_->width()) / firstWidth_;
    // A frame that cannot be drawn leaves a gap; the next keeps its own time.
    if (std::optional<QImage> img = canvas_->renderFlattenedImage(scale)) {
        if (std::optional<QImage> pb =
                VideoCanvasExport::pixelBuffer(*img, writer_->width(), writer_->height())) {
            std::string error;
            if (!writer_->writeFrame(*pb, MovieWriter::Time{i, fps_}, &error))
                return finish({.fail = fail("frame: " + error,
                                            LE(QStringLiteral("動画の書き出しに失敗しました")))});
        }
    }
    if (progress_)
        progress_(std::min(double(next_) / double(frames_), 1.0));
    if (next_ < frames_)
        QTimer::singleShot(0, this, [this] { step(); });
    else
        finish({});
}

void ImageToVideoExport::finish(Outcome outcome) {
    if (canvas_) {
        canvas_->viewState().videoObjectFrames.clear();
        canvas_->update();
    }
    // An outcome that already carries a failure or a cancel skips this block; writer_ may be null
    // in those cases.
    if (!outcome.fail && !outcome.cancelled) {
        std::string error;
        if (!writer_->finish(&error)) {
            outcome.fail =
                fail("finish: " + error, LE(QStringLiteral("動画の書き出しに失敗しました")));
        } else {
            outcome.url = ImageSaver::moveIntoSaveFolder(temp_, "mov");
            if (!outcome.url)
                outcome.fail = fail("the movie could not be moved into the save folder",
                                    LE(QStringLiteral("動画の書き出しに失敗しました")));
        }
    }
    writer_.reset();
    std::error_code ec;
    if (!temp_.empty())
        std::filesystem::remove(temp_, ec); // gone already after a move
    // Tells the destructor that the cleanup has been done.
    done_ = true;
    if (completion_)
        completion_(outcome);
    // Deletion waits for the event loop because begin() and step() call finish() from inside this
    // same object.
    deleteLater();
}

} // namespace pictavo
