/*
 * Cuts out, restores and upscales images on the canvas. A cut-out is checked, entered in the
 * view's pendingMatting under a fresh token and run in the background; its result returns to the
 * main thread and is applied only if the token, document and image still match. The time-out and
 * the result share one Job, and whichever comes first answers the caller. The other operations
 * finish before they return.
 */
#include "canvas/automation/MattingOps.h"

#include "canvas/CanvasView.h"
#include "canvas/MattingWork.h"
#include "canvas/automation/ObjectIds.h"
#include "canvas/interaction/MattingEdits.h"
#include "canvas/interaction/MattingServices.h"
#include "foundation/Localization.h"
#include "platform/Dispatch.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <cmath>
#include <memory>

namespace pictavo::MattingOps {

namespace {

using json = nlohmann::json;

json failure(const std::string &error) {
    return {{"ok", false}, {"error", error}};
}

json coded(const std::string &code, const std::string &error) {
    return {{"ok", false}, {"code", code}, {"error", error}};
}

json targetChanged() {
    return coded("matting_target_changed",
                 "The source document or image changed during processing; the result was "
                 "discarded.");
}

// One cut-out job, shared by its time-out and its result; main thread only.
struct Job {
    bool done = false;
    // Tells this job from a later one on the same image: once a restore has dropped the entry and
    // a new job has begun, the old token no longer matches.
    QUuid token;
    std::int64_t uid = 0;
    std::size_t index = 0;
    std::shared_ptr<MCPIdentity> box;
    QByteArray png;
    std::optional<QByteArray> original;
    // The kept original when there is one, else the present image, so a repeated cut-out starts
    // from the full picture and not from the previous result.
    QByteArray source;
    std::string model;
    // Becomes null when the view is destroyed, which a late result or time-out must expect.
    QPointer<CanvasView> view;
    std::function<bool()> isCurrent;
    std::function<void()> endBusy;
    Completion completion;
};

// The one way a started job answers: once, giving up its pending entry when it still holds it.
void finish(Job &job, json reply) {
    if (job.done)
        return;
    job.done = true;
    if (job.view) {
        auto &pending = job.view->pendingMatting;
        // Erased only while it carries this job's token; otherwise a newer job on the same image
        // would lose its entry.
        if (const auto it = pending.find(job.uid); it != pending.end() && it->second == job.token)
            pending.erase(it);
    }
    job.endBusy();
    job.completion(std::move(reply));
}

void applyResult(const std::shared_ptr<Job> &job, const std::optional<QByteArray> &result) {
    if (job->done)
        return;
    CanvasView *view = job->view.data();
    // Dereferences the view, so it may only be called after the null test; the order of the
    // condition below ensures that.
    const auto stillPending = [&] {
        const auto it = view->pendingMatting.find(job->uid);
        return it != view->pendingMatting.end() && it->second == job->token;
    };
    // A job given no isCurrent function counts as out of date.
    if (!view || !(job->isCurrent && job->isCurrent()) || !stillPending()) {
        finish(*job, targetChanged());
        return;
    }
    CanvasDocument &doc = view->document();
    // The list may have changed while the work ran, so the image is looked up again, and its kept
    // original must equal the one seen at the start.
    const auto target = MattingEdits::findTarget(doc, job->box.get(), job->index, job->png);
    if (!target || doc.annotations()[*target].imageOriginalPNG != job->original) {
        finish(*job, targetChanged());
        return;
    }
    // Tested after the target, so a changed image is reported as such even when the cut-out failed
    // too.
    if (!result) {
        finish(*job, failure("Background removal failed or found no foreground subject."));
        return;
    }
    // Every refusal lies above, so a discarded result adds no undo step.
    view->recordUndo();
    MattingEdits::writeCutOut(doc, *target, job->source, *result,
                              QString::fromStdString(job->model));
    view->refresh();
    if (doc.onSelectionChanged)
        doc.onSelectionChanged();
    if (const auto &markUsed = mattingServices().markUsed)
        markUsed(job->model);
    finish(*job, {{"ok", true},
                  {"index", std::int64_t(*target)},
                  {"id", job->uid},
                  {"model", job->model},
                  {"enabled", true}});
}

} // namespace

void applyMattingObjectAsync(CanvasView &view, ObjectIds &ids, std::int64_t index,
                             const std::string &model, bool enabled, bool invert,
                             double timeoutSeconds, std::function<bool()> isCurrent,
                             Completion completion) {
    const std::optional<QByteArray> png = MattingEdits::stillImageAt(view.document(), index);
    if (!png) {
        completion(failure("matting requires a still image object (not video)"));
        return;
    }
    const std::int64_t uid = ids.debugUID(index);
    if (!enabled) {
        // Turning the cut-out off also cancels a running job; ok is false when there was neither a
        // job nor an original to restore.
        completion({{"ok", debugRestoreObjectBg(view, ids, index)}, {"enabled", false}});
        return;
    }
    if (view.pendingMatting.count(uid)) {
        completion(
            coded("matting_busy", "This image already has a matting operation in progress."));
        return;
    }
    const MattingServices &services = mattingServices();
    // The "vision" model skips the readiness question; any other needs isReady to confirm it.
    const bool ready = model == "vision" || (services.isReady && services.isReady(model));
    if (!ready || !services.cutOut) {
        completion(failure("model '" + model + "' is not cached; use downloadMatting first"));
        return;
    }
    const Annotation &a = view.document().annotations()[std::size_t(index)];
    auto job = std::make_shared<Job>();
    job->token = QUuid::createUuid();
    job->uid = uid;
    job->index = std::size_t(index);
    job->box = a.mcpIdentity;
    job->png = *png;
    job->original = a.imageOriginalPNG;
    job->source = a.imageOriginalPNG.value_or(*png);
    job->model = model;
    job->view = &view;
    job->isCurrent = std::move(isCurrent);
    job->completion = std::move(completion);
    // Entered before the work starts, because applyResult rejects a result whose entry is missing.
    view.pendingMatting[uid] = job->token;
    job->endBusy =
        MattingWork::beginBackgroundCard(view, LE(invert ? "被写体を削除中…" : "背景を削除中…"));

    // Clamped before the conversion: 30 seconds gives 30000, a negative time 0, and the one-day
    // limit of 86400000 still fits a 32-bit int.
    const int ms = int(std::clamp(timeoutSeconds, 0.0, 24.0 * 3600.0) * 1000.0);
    // Does not stop the background work; it marks the job done, so a later result is dropped. The
    // application is the context object, so the timer fires even when the view is gone.
    QTimer::singleShot(ms, QCoreApplication::instance(), [job] {
        finish(*job, coded("matting_timeout",
                           "Background removal timed out. No result will be applied later. Try "
                           "the vision or u2net model."));
    });
    // The worker gets its own copies of the inputs and only passes the job along; the job's fields
    // are read and changed back on the main thread.
    MattingWork::inBackground([job, source = job->source, model, invert] {
        std::optional<QByteArray> result = mattingServices().cutOut(source, model, invert);
        Dispatch::onMain([job, result = std::move(result)] { applyResult(job, result); });
    });
}

bool debugRestoreObjectBg(CanvasView &view, ObjectIds &ids, std::int64_t index) {
    CanvasDocument &doc = view.document();
    if (index < 0 || std::size_t(index) >= doc.annotations().size())
        return false;
    // Without its entry a running job fails the token check and answers that the target changed. A
    // cancellation alone returns true and records no undo.
    const bool cancelled = view.pendingMatting.erase(ids.debugUID(index)) > 0;
    if (!doc.annotations()[std::size_t(index)].imageOriginalPNG)
        return cancelled;
    view.recordUndo();
    MattingEdits::writeRestore(doc, std::size_t(index));
    view.refresh();
    return true;
}

bool debugUpscaleObject(CanvasView &view, std::int64_t index, double scale) {
    CanvasDocument &doc = view.document();
    const auto &upscale = mattingServices().upscale;
    if (!upscale || index < 0 || std::size_t(index) >= doc.annotations().size())
        return false;
    const std::optional<QByteArray> png = doc.annotations()[std::size_t(index)].imagePNG;
    if (!png)
        return false;
    const double factor = MattingEdits::upscaleFactor(scale);
    // Checked before the costly upscale call, so a size that does not fit is refused early.
    if (!MattingEdits::upscaleFits(*png, factor))
        return false;
    const std::optional<QByteArray> result = upscale(*png, factor, 0.45);
    if (!result)
        return false;
    Annotation a = doc.annotations()[std::size_t(index)];
    a.imagePNG = *result;
    doc.replaceAnnotation(std::size_t(index), std::move(a));
    view.refresh();
    return true;
}

bool debugRemoveBackgroundCard(CanvasView &view) {
    const CapturedImage &image = view.document().image();
    const auto &cutOut = mattingServices().cutOutImage;
    if (image.isBlankCanvas || !cutOut)
        return false;
    const std::optional<QByteArray> mark = image.data("png");
    const std::optional<QImage> result = cutOut(image.cgImage, "vision", false);
    if (!mark || !result)
        return false;
    const auto capture =
        MattingEdits::cardCutOut(*result, image.pointSize, view.editablePayload(), *mark);
    if (!capture)
        return false;
    if (view.onReplaceCapture)
        view.onReplaceCapture(*capture);
    return true;
}

} // namespace pictavo::MattingOps
