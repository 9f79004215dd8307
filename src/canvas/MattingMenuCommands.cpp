/*
 * Runs the cut-out, restore and upscale commands around a slow step done off the main thread. A
 * command first notes what its target looks like, then hands the pixels to MattingWork::run, and
 * the completion compares the target with that note before writing anything. Commands that name a
 * model pass through ensureModelInteractive first, which continues at once, offers a download or
 * stops with a message. Object results are written into the document after recordUndo, while card
 * results leave through onReplaceCapture as a new capture. Both restores skip the worker and
 * finish immediately.
 */
#include "canvas/MattingMenuCommands.h"

#include "canvas/CanvasView.h"
#include "canvas/MattingWork.h"
#include "canvas/interaction/MattingEdits.h"
#include "canvas/interaction/MattingServices.h"
#include "foundation/Localization.h"
#include "platform/Dispatch.h"

#include <QPointer>
#include <cmath>

namespace pictavo::MattingMenuCommands {

namespace {

const char *const kRemoving = "背景を削除中…";
const char *const kRemovingSubject = "被写体を削除中…";
const char *const kRemoved = "背景を削除しました";
const char *const kSubjectRemoved = "被写体を削除しました";
const char *const kNoSubject = "被写体を検出できませんでした";
const char *const kRestored = "背景を戻しました";

// The toast service is optional; without it the message is dropped and the command goes on.
void toast(const QString &text, double seconds) {
    if (const auto &show = mattingServices().toast)
        show(text, seconds);
}

// The single selected annotation's index: exactly one selected, inside the list.
std::optional<std::size_t> singleSelection(const CanvasView &view) {
    const auto &selection = view.document().selection();
    if (selection.size() != 1)
        return std::nullopt;
    const std::int64_t i = *selection.begin();
    // The selection can outlive the annotation it points at, so the index is checked before anyone
    // uses it to read the list.
    if (i < 0 || std::size_t(i) >= view.document().annotations().size())
        return std::nullopt;
    return std::size_t(i);
}

// The progress toast of a model run: short for the built-in mask or a model in memory, else
// the long first-run text while the model is prepared.
void modelProgressToast(const std::string &model, bool invert) {
    const MattingServices &s = mattingServices();
    // Without an isLoaded service, a model other than "vision" counts as not in memory and gets
    // the long text for 20 seconds.
    const bool quick = model == "vision" || (s.isLoaded && s.isLoaded(model));
    if (quick) {
        toast(LE(invert ? kRemovingSubject : kRemoving), 2.0);
        return;
    }
    toast(LE(invert ? "被写体を削除中… 初回はモデルの準備に数分かかります (次回からは高速)"
                    : "背景を削除中… 初回はモデルの準備に数分かかります (次回からは高速)"),
          20.0);
}

// What the object's start looked like, to find it again when the result comes back.
struct ObjectStart {
    std::size_t index;
    // Holding the shared pointer keeps the identity alive during the run, so its address cannot be
    // reused by another object and match by accident.
    std::shared_ptr<MCPIdentity> box;
    // The pixels at the start, compared later to notice an edit made in the meantime.
    QByteArray png;
};

std::optional<ObjectStart> objectStart(const CanvasView &view, std::size_t index) {
    const auto &list = view.document().annotations();
    // An annotation without an image has nothing to process, so the commands stop here for shapes
    // and text.
    if (index >= list.size() || !list[index].imagePNG)
        return std::nullopt;
    return ObjectStart{index, list[index].mcpIdentity, *list[index].imagePNG};
}

// The card's picture is not changed here: whoever listens to onReplaceCapture puts the new capture
// in place.
void handCapture(CanvasView &view, const CapturedImage &capture) {
    if (view.onReplaceCapture)
        view.onReplaceCapture(capture);
}

} // namespace

// Works on the current pixels, even when the object was cut out before, and needs no model check
// because it uses the built-in mask.
void removeBackground(CanvasView &view) {
    const MattingServices &s = mattingServices();
    const auto index = singleSelection(view);
    if (!s.cutOut || !index)
        return;
    const auto start = objectStart(view, *index);
    if (!start)
        return;
    toast(LE(kRemoving), 2.0);
    // The worker gets its own copy of the image bytes and does not touch the view; the document is
    // read and written only in the completion.
    MattingWork::run<QByteArray>(
        view, LE(kRemoving),
        [png = start->png] { return mattingServices().cutOut(png, "vision", false); },
        [start = *start](CanvasView &v, std::optional<QByteArray> result) {
            if (!result) {
                MattingWork::showFailure(v, LE(kNoSubject));
                return;
            }
            CanvasDocument &doc = v.document();
            // If the object was changed, moved in the list or removed during the run, the result
            // is dropped without a message, so it cannot overwrite newer work.
            if (!MattingEdits::unchangedAt(doc, start.box.get(), start.index, start.png))
                return;
            // Undo has to be recorded before the write, or the step would hold the cut-out instead
            // of the earlier picture.
            v.recordUndo();
            MattingEdits::writeCutOut(doc, start.index, start.png, *result, std::nullopt);
            v.refresh();
            toast(LE(kRemoved), 2.0);
        });
}

// Has three ways on: a ready model runs `then` immediately, one that cannot be downloaded shows an
// explanation, and the rest ask first and run `then` after a successful download. `then` can
// therefore run long after this call returns and must carry its own data.
void ensureModelInteractive(CanvasView &view, const std::string &model,
                            std::function<void(CanvasView &)> then) {
    const MattingServices &s = mattingServices();
    if (!s.entry)
        return;
    const std::optional<MattingServices::Model> entry = s.entry(model);
    if (!entry)
        return;
    // A missing isReady service counts as not ready and leads on to the download checks.
    if (s.isReady && s.isReady(model)) {
        then(view);
        return;
    }
    if (!s.isDownloadable || !s.isDownloadable(model)) {
        // Nothing is downloaded without an address the user set: say so, how to get it, and
        // which removal works meanwhile.
        const std::optional<MattingServices::Model> builtIn = s.entry("vision");
        if (s.showUnavailable)
            s.showUnavailable(
                view.window(), LE("%@ はダウンロードされていません", LE(entry->name)),
                LE("モデルの入手先が設定されていないため、ダウンロードできません。設定 "
                   "PictavoMattingServer (または環境変数 PICTAVO_MATTING_SERVER) "
                   "に入手先のアドレスを入れてから、もう一度選んでください。それまでは「%@」が使"
                   "えます。",
                   builtIn ? LE(builtIn->name) : QStringLiteral("vision")));
        return;
    }
    // With no way to ask for consent nothing is downloaded, the same as when the user says no.
    if (!s.confirmDownload ||
        !s.confirmDownload(
            view.window(), LE("%@ をダウンロードしますか?", LE(entry->name)),
            LE("高品質な背景削除に約 %dMB のモデル (%@) をダウンロードします。初回のみ。",
               entry->sizeMB, entry->license)))
        return;
    toast(LE("モデルをダウンロード中… (%dMB)", entry->sizeMB), 2.0);
    // The canvas can be closed while the download runs; the QPointer then becomes null, where a
    // plain reference would dangle.
    QPointer<CanvasView> weak(&view);
    MattingWork::inBackground([weak, model, then = std::move(then)] {
        const auto progress = [](double p) {
            // Progress is reported from the worker, so each toast is passed to the main thread.
            // Rounding down means 0.999 shows as 99%, and 100% appears only once the value reaches
            // 1.
            Dispatch::onMain([p] {
                toast(LE("ダウンロード中… %d%%", int(std::floor(std::clamp(p, 0.0, 1.0) * 100))),
                      2.0);
            });
        };
        const MattingServices &services = mattingServices();
        // A missing ensureModel service is treated like a failed download.
        const bool ready = services.ensureModel && services.ensureModel(model, progress);
        Dispatch::onMain([weak, ready, then] {
            // The failure message needs no canvas and appears even if it was closed; only `then`
            // depends on it still being there.
            if (!ready) {
                toast(LE("ダウンロードに失敗しました"), 2.0);
                return;
            }
            if (weak)
                then(*weak);
        });
    });
}

void matting(CanvasView &view, const QVariant &model, bool invert) {
    // The type is checked strictly, since a QVariant holding a number would also convert to text
    // and be taken for a model id.
    if (model.typeId() != QMetaType::QString || !mattingServices().cutOut)
        return;
    const auto index = singleSelection(view);
    if (!index)
        return;
    const std::string id = model.toString().toStdString();
    ensureModelInteractive(view, id, [index = *index, id, invert](CanvasView &v) {
        runMatting(v, index, id, invert);
    });
}

void runMatting(CanvasView &view, std::size_t index, const std::string &model, bool invert) {
    const auto start = objectStart(view, index);
    if (!start)
        return;
    const Annotation &a = view.document().annotations()[index];
    // Prefers the stored original, so trying another model starts from the full picture and not
    // from the remains of an earlier cut-out. The comparison afterwards still uses the current
    // pixels in start.png.
    const QByteArray source = a.imageOriginalPNG.value_or(start->png);
    modelProgressToast(model, invert);
    // By the time the completion runs, the annotation reference above may no longer be valid, so
    // the lambdas capture copies only.
    MattingWork::run<QByteArray>(
        view, LE(invert ? kRemovingSubject : kRemoving),
        [source, model, invert] { return mattingServices().cutOut(source, model, invert); },
        [start = *start, source, model, invert](CanvasView &v, std::optional<QByteArray> result) {
            if (!result) {
                MattingWork::showFailure(v, LE(kNoSubject));
                return;
            }
            CanvasDocument &doc = v.document();
            // The write goes to the index found here, which need not be the starting one; with no
            // match the result is dropped.
            const auto target =
                MattingEdits::findTarget(doc, start.box.get(), start.index, start.png);
            if (!target)
                return;
            v.recordUndo();
            MattingEdits::writeCutOut(doc, *target, source, *result, QString::fromStdString(model));
            v.refresh();
            // Reached only after the result was written, so a failed or dropped run does not count
            // as use of the model.
            if (const auto &markUsed = mattingServices().markUsed)
                markUsed(model);
            toast(LE(invert ? kSubjectRemoved : kRemoved), 2.0);
        });
}

void cardMatting(CanvasView &view, const QVariant &model, bool invert) {
    if (model.typeId() != QMetaType::QString || !mattingServices().cutOutImage)
        return;
    const std::string id = model.toString().toStdString();
    ensureModelInteractive(view, id,
                           [id, invert](CanvasView &v) { runCardMatting(v, id, invert); });
}

void runCardMatting(CanvasView &view, const std::string &model, bool invert) {
    const CapturedImage &image = view.document().image();
    // A blank canvas holds no screenshot to cut out.
    if (image.isBlankCanvas)
        return;
    // The card as it looks now, in PNG form. It serves as the mark for the check after the run,
    // even when the pixels to cut come from the original below.
    const std::optional<QByteArray> mark = image.data("png");
    if (!mark)
        return;
    QImage source = image.cgImage;
    // The stored original replaces the current picture only if it exists and decodes; otherwise
    // the current one is used.
    if (const auto original = MattingWork::cardOriginalBasePNG(view))
        if (const auto decoded = CapturedImage::fromPNGData(*original))
            source = decoded->cgImage;
    modelProgressToast(model, invert);
    MattingWork::run<QImage>(
        view, LE(invert ? kRemovingSubject : kRemoving),
        [source, model, invert] { return mattingServices().cutOutImage(source, model, invert); },
        [mark = *mark, model, invert](CanvasView &v, std::optional<QImage> result) {
            if (!result) {
                MattingWork::showFailure(v, LE(kNoSubject));
                return;
            }
            // A card replaced during the run keeps its new picture, and the result is discarded.
            if (!MattingWork::cardUnchanged(v, mark))
                return;
            // Built from the card's present point size and payload, so edits made to the
            // annotations during the run are part of the new capture.
            const auto capture = MattingEdits::cardCutOut(*result, v.document().image().pointSize,
                                                          v.editablePayload(), mark);
            // A mask can arrive and still yield no usable capture; the user then sees the same
            // message as for no result.
            if (!capture) {
                MattingWork::showFailure(v, LE(kNoSubject));
                return;
            }
            handCapture(v, *capture);
            if (const auto &markUsed = mattingServices().markUsed)
                markUsed(model);
            toast(LE(invert ? kSubjectRemoved : kRemoved), 2.0);
        });
}

void restoreBackground(CanvasView &view) {
    const auto index = singleSelection(view);
    // singleSelection has already checked the range, so the list can be indexed directly. An
    // object without a stored original has nothing to go back to.
    if (!index || !view.document().annotations()[*index].imageOriginalPNG)
        return;
    view.recordUndo();
    MattingEdits::writeRestore(view.document(), *index);
    view.refresh();
    toast(LE(kRestored), 2.0);
}

void restoreBackgroundCard(CanvasView &view) {
    const auto original = MattingWork::cardOriginalBasePNG(view);
    if (!original)
        return;
    const auto capture = MattingEdits::cardRestore(*original, view.editablePayload());
    // The capture is built before anything is handed over, so an original that cannot be turned
    // into one leaves the card as it is.
    if (!capture)
        return;
    handCapture(view, *capture);
    toast(LE(kRestored), 2.0);
}

void upscale(CanvasView &view, const QVariant &factor) {
    const MattingServices &s = mattingServices();
    const auto index = singleSelection(view);
    if (!s.upscale || !index)
        return;
    const auto start = objectStart(view, *index);
    if (!start)
        return;
    bool isNumber = false;
    const double asked = factor.toDouble(&isNumber);
    // The item may carry a number or text that reads as one; anything else asks for 2. The request
    // still passes through upscaleFactor, and its result is what the worker uses.
    const double scale = MattingEdits::upscaleFactor(isNumber ? asked : 2.0);
    const char *const progress = "高解像度化中…";
    toast(LE(progress), 2.0);
    MattingWork::run<QByteArray>(
        view, LE(progress),
        [png = start->png, scale]() -> std::optional<QByteArray> {
            // Checked on the worker before upscaling starts. A picture that does not fit gives no
            // result and ends in the same failure message as a failed upscale.
            if (!MattingEdits::upscaleFits(png, scale))
                return std::nullopt;
            return mattingServices().upscale(png, scale, 0.45);
        },
        [start = *start, scale](CanvasView &v, std::optional<QByteArray> result) {
            if (!result) {
                MattingWork::showFailure(v, LE("高解像度化に失敗しました"));
                return;
            }
            CanvasDocument &doc = v.document();
            if (!MattingEdits::unchangedAt(doc, start.box.get(), start.index, start.png))
                return;
            v.recordUndo();
            Annotation a = doc.annotations()[start.index];
            // Only the shown pixels are replaced; the copy keeps the other fields, a stored
            // original among them.
            a.imagePNG = *result;
            doc.replaceAnnotation(start.index, std::move(a));
            v.refresh();
            toast(LE("高解像度化しました (%d倍)", int(scale)), 2.0);
        });
}

} // namespace pictavo::MattingMenuCommands
