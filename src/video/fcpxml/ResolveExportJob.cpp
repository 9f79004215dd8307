/*
 * Runs the package export as a chain of short steps on the GUI thread, so that the interface stays
 * alive. Each timer shot calls step(), which draws one piece on the canvas and posts its encoding
 * and writing to the worker's serial queue; the stages go from background through stills and
 * movies to the end. A failure on either thread lands in the Worker, where the first one wins and
 * stops further work. Whatever happens, finishOnWorker() queues the final task, whose outcome
 * returns to complete(), which calls back and deletes the job.
 */
#include "video/fcpxml/ResolveExportJob.h"

#include "canvas/CanvasView.h"
#include "foundation/Localization.h"
#include "platform/Dispatch.h"
#include "platform/MovieWriter.h"
#include "video/fcpxml/CanvasLoan.h"
#include "video/fcpxml/OverlayFrames.h"

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <system_error>

namespace pictavo {

namespace fs = std::filesystem;

// The worker's side: its queue, the first failure, and the decoration movie being encoded. The
// queue is destroyed first (it runs what is queued and joins), so its tasks may use the rest.
struct ResolveExportJob::Worker {
    std::mutex mutex;
    // Guarded by the mutex, since both threads may fail.
    std::exception_ptr error;
    std::atomic<bool> stopped{false}; // a failure or a cancel: later work is skipped
    // Tasks queued or running; the GUI thread reads it to avoid drawing faster than the worker
    // encodes.
    std::atomic<int> pending{0};
    // True once background.png has really been written; the final task copies it into the
    // document, which thus refers to no missing file.
    std::atomic<bool> background{false};
    std::unique_ptr<MovieWriter> movie; // worker thread only
    fs::path moviePath;                 // worker thread only
    SerialQueue queue{"pictavo.fcpxml-export"};

    void failWith(std::exception_ptr e) {
        const std::lock_guard lock(mutex);
        // Later failures may only follow from the first, so they are dropped. The flag goes up
        // after the error is stored: whoever finds the export stopped also finds a reason.
        if (!error)
            error = std::move(e);
        stopped = true;
    }
    std::exception_ptr failure() {
        const std::lock_guard lock(mutex);
        return error;
    }
    // Runs `work` after everything queued before it; skipped once the export stopped, unless
    // it must run `always` (the clean-up and the end).
    void post(std::function<void()> work, bool always = false) {
        // Counted before queuing and taken back after the task, whether it ran, was skipped or
        // threw. Exceptions are caught inside for that reason: one that escaped would leave the
        // count too high.
        ++pending;
        queue.async([this, work = std::move(work), always] {
            if (always || !stopped) {
                try {
                    work();
                } catch (...) {
                    failWith(std::current_exception());
                }
            }
            --pending;
        });
    }
    // A movie that was not finished is of no use to anyone: removed.
    void dropMovie() {
        if (!movie)
            return;
        // The writer is destroyed before its file is removed, so that it no longer holds it. A
        // removal that fails is ignored and does not hide the export's own error.
        movie.reset();
        std::error_code ignored;
        fs::remove(moviePath, ignored);
        moviePath.clear();
    }
};

ResolveExportJob::ResolveExportJob(const ResolveExport::Track &track, CanvasView &canvas,
                                   std::function<void(double)> progress,
                                   std::function<bool()> cancelled, Completion completion)
    : track_(track), canvas_(&canvas), progress_(std::move(progress)),
      cancelled_(std::move(cancelled)), completion_(std::move(completion)),
      worker_(std::make_unique<Worker>()) {}

ResolveExportJob::~ResolveExportJob() {
    // In the last two stages the final task is already queued and includes the clean-up. Earlier,
    // the export is marked as cancelled so that queued work is skipped, and only the removal of an
    // unfinished movie still runs.
    if (stage_ != Stage::ending && stage_ != Stage::done) {
        worker_->failWith(std::make_exception_ptr(ResolveExport::Cancelled()));
        Worker *w = worker_.get();
        w->post([w] { w->dropMovie(); }, true);
    }
    worker_.reset(); // runs what is queued (skipped, but the clean-up), then joins
}

ResolveExportJob *ResolveExportJob::start(const ResolveExport::Track &track, CanvasView &canvas,
                                          std::vector<AudioClip> audioClips, const fs::path &into,
                                          std::function<void(double)> progress,
                                          std::function<bool()> cancelled, Completion completion) {
    // The job belongs to no one: it deletes itself after calling back. Planning happens at once,
    // but everything else waits for the event loop, so the callback cannot come before this
    // returns.
    auto *job = new ResolveExportJob(track, canvas, std::move(progress), std::move(cancelled),
                                     std::move(completion));
    job->begin(std::move(audioClips), into);
    return job;
}

void ResolveExportJob::begin(std::vector<AudioClip> audioClips, const fs::path &into) {
    try {
        plan_ = ResolveExport::plan(track_, *canvas_, audioClips, into);
    } catch (...) {
        // Reported from the loop, like every other outcome.
        worker_->failWith(std::current_exception());
        again();
        return;
    }
    // Progress is weighted by the movies' seconds, not by their number.
    for (const ResolveExport::Deco &d : plan_.doc.decos)
        if (d.dynamic)
            moviesTotal_ += d.t1 - d.t0;
    // The worker gets its own copy of the document, as the plan stays in use on this thread.
    worker_->post([doc = plan_.doc] { ResolveExport::writeCaptions(doc); });
    again();
}

void ResolveExportJob::again(int milliseconds) {
    // With the job as context, a shot still waiting when the job is destroyed is never delivered.
    QTimer::singleShot(milliseconds, this, [this] { step(); });
}

void ResolveExportJob::report(double fraction) {
    if (progress_ && !worker_->stopped)
        progress_(fraction);
}

void ResolveExportJob::fail(std::exception_ptr error) {
    worker_->failWith(std::move(error));
    finishOnWorker();
}

void ResolveExportJob::failHere(const ResolveExport::Fail &f) {
    fail(std::make_exception_ptr(f));
}

void ResolveExportJob::step() {
    if (stage_ == Stage::ending || stage_ == Stage::done)
        return;
    // A failure on the worker is noticed here, at the next step, and leads to the end like any
    // other.
    if (worker_->stopped) {
        finishOnWorker();
        return;
    }
    // Without a canvas nothing more can be drawn, so the export ends as cancelled.
    if (!canvas_) {
        fail(std::make_exception_ptr(ResolveExport::Cancelled()));
        return;
    }
    const ResolveExport::DocumentInput &doc = plan_.doc;
    CanvasView &canvas = *canvas_;
    switch (stage_) {
    case Stage::background: {
        if (canvas.document().framing.bgKind != BGKind::none || canvas.document().hasFraming()) {
            std::optional<QImage> image =
                ResolveExport::backgroundImage(canvas, track_, doc.width, doc.height);
            // Tasks hold the Worker by plain pointer. That works because its queue is emptied and
            // joined before the rest of it is destroyed.
            Worker *w = worker_.get();
            worker_->post([w, image = std::move(image), to = doc.folder / "background.png"] {
                w->background = ResolveExport::writeBackgroundPNG(image, to);
            });
        }
        report(0.02);
        stage_ = Stage::stills;
        again();
        return;
    }
    case Stage::stills:
        if (!stepStill()) {
            report(0.1);
            stage_ = Stage::movies;
        }
        again();
        return;
    case Stage::movies:
        stepMovie();
        return;
    case Stage::ending:
    case Stage::done:
        return;
    }
}

// One still drawn (its PNG encoded and written by the worker); false when none is left.
bool ResolveExportJob::stepStill() {
    const auto &decos = plan_.doc.decos;
    while (deco_ < decos.size() && decos[deco_].dynamic)
        ++deco_;
    if (deco_ >= decos.size()) {
        // The same cursor serves both passes over the decorations, so it goes back to the start
        // for the movies.
        deco_ = 0;
        return false;
    }
    const ResolveExport::Deco &d = decos[deco_++];
    const ResolveExport::DocumentInput &doc = plan_.doc;
    try {
        // A still is drawn at the middle of its span: with base 2 and a span from 4 to 6, at
        // canvas time 7.
        QImage image = ResolveExport::stillImage(*canvas_, d.a, plan_.base + (d.t0 + d.t1) / 2,
                                                 doc.width, doc.height);
        worker_->post([image = std::move(image), out = doc.folder / d.file.toStdString()] {
            ResolveExport::writePNG(image, out);
        });
    } catch (const ResolveExport::Fail &f) {
        failHere(f);
        // Must be true although the still failed: failHere() has already set the ending stage, and
        // false would make step() overwrite it with the movies stage.
        return true;
    }
    return true;
}

void ResolveExportJob::beginMovie() {
    const ResolveExport::Deco &d = plan_.doc.decos[deco_];
    const ResolveExport::DocumentInput &doc = plan_.doc;
    Worker *w = worker_.get();
    // Opening is queued ahead of every frame of this movie. If it throws, the export is stopped
    // and the frame tasks are skipped, so none of them meets a null writer.
    w->post([w, out = doc.folder / d.file.toStdString(), width = doc.width, height = doc.height] {
        w->moviePath = out;
        w->movie = ResolveExport::openOverlayMovie(out, width, height);
    });
    frames_ = std::make_unique<OverlayFrames>(track_, std::vector<Annotation>{d.a}, d.t0,
                                              d.t1 - d.t0, doc.width, doc.height);
}

// A slice of one decoration movie: frames drawn for about 8 ms while the worker keeps up.
void ResolveExportJob::stepMovie() {
    const auto &decos = plan_.doc.decos;
    if (!frames_) {
        while (deco_ < decos.size() && !decos[deco_].dynamic)
            ++deco_;
        if (deco_ >= decos.size()) {
            finishOnWorker();
            return;
        }
        beginMovie();
        if (!frames_->usable()) {
            failHere(ResolveExport::Fail("no transparent frame of the export's size",
                                         LE("フレームを取得できません")));
            return;
        }
    }
    // The encoder is behind: wait a little for it, as a writer that is not ready asks.
    if (worker_->pending >= maxPending) {
        again(2);
        return;
    }
    const ResolveExport::Deco &d = decos[deco_];
    const double span = d.t1 - d.t0;
    Worker *w = worker_.get();
    bool cancelled = false;
    {
        // The canvas is borrowed for this block only. It is given back before a cancel is handled
        // and before the event loop runs again, so nothing else sees the decoration on it.
        CanvasLoan loan(*canvas_, frames_->subset(), true);
        QElapsedTimer slice;
        slice.start();
        while (!frames_->done() && w->pending < maxPending &&
               (slice.elapsed() < 8 || frames_->next() == 0)) {
            if (cancelled_ && cancelled_()) {
                cancelled = true;
                break;
            }
            // Read before step() moves on. A frame that did not render is not posted, and its
            // number stays unused, so later frames keep their place in time.
            const std::int64_t i = frames_->next();
            if (std::optional<QImage> image = frames_->step(*canvas_))
                w->post([w, image = std::move(*image), i] {
                    ResolveExport::writeOverlayFrame(*w->movie, image, i);
                });
            // Movies fill the range from 0.1 to 0.95. With one of 4 s done and frame 60 of 180
            // reached in one of 6 s, this gives 0.1 + 0.85 × (4 + 2) / 10 = 0.61.
            if (i % 4 == 0)
                report(0.1 + 0.85 * (moviesDone_ + double(i) / double(frames_->count()) * span) /
                                 std::max(moviesTotal_, 0.01));
        }
    }
    if (cancelled) {
        rendered_ += frames_->rendered();
        fail(std::make_exception_ptr(ResolveExport::Cancelled()));
        return;
    }
    if (frames_->done()) {
        // If finishing throws, the writer is still set, and the final task removes the file as
        // unfinished.
        w->post([w] {
            ResolveExport::finishOverlayMovie(*w->movie);
            w->movie.reset();
            w->moviePath.clear();
        });
        rendered_ += frames_->rendered();
        frames_.reset();
        moviesDone_ += span;
        ++deco_;
    }
    again();
}

// The end, behind everything queued: a movie cut short removed, then (unless the export
// stopped) the media probed and the document and README written; the outcome goes back to the
// GUI thread.
void ResolveExportJob::finishOnWorker() {
    if (stage_ == Stage::ending || stage_ == Stage::done)
        return;
    stage_ = Stage::ending;
    if (frames_) {
        rendered_ += frames_->rendered();
        frames_.reset();
    }
    Worker *w = worker_.get();
    // The job may be destroyed before the outcome arrives. The worker only passes this pointer on;
    // it is tested on the GUI thread, where the job lives.
    const QPointer<ResolveExportJob> self(this);
    w->post(
        [w, self, doc = plan_.doc]() mutable {
            // Finished movies have already let go of the writer, so this touches only one cut
            // short.
            w->dropMovie();
            Outcome outcome;
            if (!w->stopped) {
                try {
                    doc.background = w->background;
                    outcome.document = ResolveExport::writeDocument(std::move(doc));
                } catch (...) {
                    w->failWith(std::current_exception());
                }
            }
            // Read last, so that a failure of writeDocument() is included.
            outcome.error = w->failure();
            Dispatch::onMain([self, outcome] {
                if (self)
                    self->complete(outcome);
            });
        },
        true);
}

void ResolveExportJob::complete(Outcome outcome) {
    stage_ = Stage::done;
    // Full progress is reported only on success; after a failure or cancel the last fraction
    // stands.
    if (!outcome.error && progress_)
        progress_(1.0);
    if (completion_)
        completion_(outcome);
    deleteLater();
}

} // namespace pictavo
