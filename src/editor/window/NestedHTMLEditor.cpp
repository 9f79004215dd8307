/*
 * Runs a child editor window in which an HTML object of a parent editor is edited as native
 * annotations. Opening extracts a scene from the object's HTML, waits for the child's blank video
 * and puts the scene on its canvas; a failure on that path closes the child and offers the edit
 * sheet. Applying serialises the visible layers, bakes a movie and writes both into the parent
 * object. These steps finish in callbacks, so they hold weak pointers and find the object again by
 * identity. The loading and applying flags keep applies from overlapping, and state hashes tell
 * whether the child differs from what was last written.
 */
#include "editor/window/NestedHTMLEditor.h"

#include "canvas/CanvasView.h"
#include "canvas/automation/HTMLSceneApply.h"
#include "canvas/automation/Probes.h"
#include "editor/html/HTMLEditSheet.h"
#include "editor/video/VideoMode.h"
#include "editor/window/AnnotationEditor.h"
#include "editor/window/EditorRegistry.h"
#include "editor/window/SmartObjectOpening.h"
#include "foundation/Localization.h"
#include "foundation/Toast.h"
#include "html/HTMLRenderer.h"
#include "kit/feedback/EditorWorkflowFeedback.h"
#include "kit/hosting/EditorKeyWindow.h"
#include "platform/DebugLog.h"
#include "video/playback/VideoTrack.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

namespace pictavo {

namespace {

// How long the child's blank video may take to be ready before the conversion gives up.
constexpr double videoReadySeconds = 30;

// A missing or non-numeric key gives `absent`, so an object without stored render sizes or a
// measurable rectangle opens at 400 by 300.
double measured(const nlohmann::json &rect, const char *key, double absent) {
    const auto it = rect.find(key);
    return it != rect.end() && it->is_number() ? it->get<double>() : absent;
}

// The error code overload reports a failed removal instead of throwing it, and a movie that is
// already gone needs no handling.
void removeMovie(const std::filesystem::path &movie) {
    std::error_code ignored;
    std::filesystem::remove(movie, ignored);
}

// Kept untranslated: callers pass it through LE each time they set the title.
const QString &titleText() {
    static const QString text = QStringLiteral("HTMLオブジェクトを編集");
    return text;
}

} // namespace

NestedHTMLEditor::Services &NestedHTMLEditor::services() {
    static Services s;
    return s;
}

// The child editor becomes the QObject parent and so deletes this object. The hooks are stored in
// that editor and hold only a QPointer: once this object is gone, the two questions answer false
// and the two apply hooks do nothing.
NestedHTMLEditor::NestedHTMLEditor(AnnotationEditor &child, HTMLNestedContext context)
    : QObject(&child), child_(child), ctx_(std::move(context)) {
    QPointer<NestedHTMLEditor> self(this);
    AnnotationEditor::HtmlNestedHooks hooks;
    hooks.loading = [self] { return self && self->loading_; };
    hooks.changedSinceApply = [self] { return self && self->changedSinceApply(); };
    hooks.applyAndClose = [self] {
        if (self)
            self->apply(true);
    };
    hooks.apply = [self](bool closeAfter) {
        if (self)
            self->apply(closeAfter);
    };
    child.setHtmlNested(std::move(hooks));
}

// Looks at direct children only, which is where the constructor puts the nested editor. The class
// declares no Q_OBJECT, hence dynamic_cast rather than qobject_cast.
NestedHTMLEditor *NestedHTMLEditor::of(const AnnotationEditor &editor) {
    for (QObject *child : editor.children())
        if (auto *nested = dynamic_cast<NestedHTMLEditor *>(child))
            return nested;
    return nullptr;
}

void NestedHTMLEditor::toast(const QString &text) const {
    if (services().toast)
        services().toast(text);
    else
        Toast::show(text, 2.0);
}

// Gives an empty string without a canvas, the same value the applied hash has before the scene is
// in.
std::string NestedHTMLEditor::childHash() const {
    CanvasView *canvas = child_.canvas();
    return canvas ? CanvasView::fullStateHash(canvas->document().annotations()) : std::string();
}

// False once the context is gone, so a child that is being closed no longer counts as changed.
bool NestedHTMLEditor::changedSinceApply() const {
    return ctx_ && childHash() != ctx_->appliedStateHash;
}

void NestedHTMLEditor::open(AnnotationEditor &parent, int index) {
    CanvasView *canvas = parent.canvas();
    if (!canvas || index < 0 || std::size_t(index) >= canvas->document().annotations().size() ||
        canvas->document().annotations()[std::size_t(index)].htmlSource.isEmpty()) {
        DebugLog::log("[Pictavo] smartObj open: bad index or no htmlSource (i=" +
                      std::to_string(index) + ")");
        return;
    }
    const bool sheetOpen = HTMLEditSheet::openOn(parent.window()) != nullptr;
    if (sheetOpen) {
        DebugLog::log("[Pictavo] smartObj open: sheetOpen=1 (i=" + std::to_string(index) + ")");
        return;
    }
    // The index is good only for now: layers may be added, removed or reordered while the scene is
    // extracted, so the callbacks carry this identity instead.
    const HTMLEditTarget target = HTMLEditTarget::of(canvas->document(), std::size_t(index));

    // At most one child per object and parent canvas: the open one comes forward.
    for (RegisteredEditor *registered : EditorRegistry::shared().candidates()) {
        AnnotationEditor *editor = AnnotationEditor::from(registered);
        NestedHTMLEditor *nested = editor ? of(*editor) : nullptr;
        // live() has to come before the comparisons, because they dereference the context that
        // closeChild empties.
        if (!nested || !nested->live() || nested->ctx_->parent != &parent ||
            nested->ctx_->parentCanvas != canvas)
            continue;
        if (nested->ctx_->target.find(canvas->document()) != std::size_t(index))
            continue;
        editor->bringToFront();
        return;
    }

    const Annotation &a = canvas->document().annotations()[std::size_t(index)];
    const nlohmann::json rect = Probes::debugAnnoRect(*canvas, index);
    // The stored render size wins over the measured one. It includes the padding on both sides,
    // which the extraction width must not: a render width of 400 with a padding of 20 gives a
    // canvas 400 wide but content laid out at 360.
    const double canvasW = a.htmlRenderW > 0 ? a.htmlRenderW : measured(rect, "w", 400);
    const double contentW =
        a.htmlRenderW > 0 ? a.htmlRenderW - 2 * a.htmlPadX : measured(rect, "w", 400);
    const double canvasH = a.htmlRenderH > 0 ? a.htmlRenderH : measured(rect, "h", 300);
    // A still object with duration 0 gets 0.1 seconds, since the child needs a video of some
    // length.
    const double duration = a.htmlDuration > 0.1 ? a.htmlDuration : 0.1;
    const double padX = a.htmlPadX, padY = a.htmlPadY;
    const QString source = a.htmlSource;
    const double scale = a.htmlScale;

    QPointer<AnnotationEditor> parentRef(&parent);
    QPointer<CanvasView> canvasRef(canvas);
    AnnotationEditor *child = AnnotationEditor::makeBlankBaseEditor();
    if (!child) {
        // There is no child to close yet, so a null one is passed and only the toast and the sheet
        // remain.
        fallback(nullptr, parentRef, canvasRef, target, QStringLiteral("editor init failed"));
        return;
    }
    HTMLNestedContext ctx;
    ctx.parent = parentRef;
    ctx.parentCanvas = canvasRef;
    ctx.target = target;
    ctx.originHTML = source;
    ctx.htmlScale = scale;
    ctx.fps = a.htmlFPS > 0 ? a.htmlFPS : 30;
    // Not deleted here, as the child editor owns it. It is created before the window comes
    // forward, so the close and apply hooks are already in place when the user can reach them.
    auto *nested = new NestedHTMLEditor(*child, std::move(ctx));

    child->document().currentHistoryURL.reset();
    child->videoMode().presentBlankVideo(QSizeF(canvasW, canvasH), duration,
                                         Color::rgba(0, 0, 0, 0));
    child->window()->setWindowTitle(LE(titleText()) + QStringLiteral("[*]"));
    child->videoMode().showLoadingOverlay(LE(QStringLiteral("ネイティブ注釈に変換中…")));
    child->bringToFront();

    QPointer<NestedHTMLEditor> self(nested);
    // Video mode takes its overlay away once its canvas is in; the conversion may still run.
    child->awaitVideoReady(videoReadySeconds, [self](bool) {
        if (self && self->live() && self->loading_)
            self->child_.videoMode().showLoadingOverlay(
                LE(QStringLiteral("ネイティブ注釈に変換中…")));
    });
    QPointer<AnnotationEditor> childRef(child);
    std::function<void(const QString &, double, double, std::function<void(Services::Scene)>)>
        extract = services().extractScene;
    // The default wraps the renderer so that its failure type becomes the plain text the rest of
    // the code expects from a replaced service.
    if (!extract)
        extract = [](const QString &html, double width, double scale,
                     std::function<void(Services::Scene)> done) {
            HTMLRenderer::shared().extractScene(
                html, width, scale, [done](HTMLRenderer::Result<nlohmann::json> r) {
                    if (const auto *fail = std::get_if<HTMLRenderFail>(&r))
                        done(fail->localizedDescription());
                    else
                        done(std::get<nlohmann::json>(std::move(r)));
                });
        };
    extract(source, contentW, scale,
            [self, childRef, parentRef, canvasRef, target, duration, padX,
             padY](Services::Scene scene) {
                if (const auto *why = std::get_if<QString>(&scene))
                    return fallback(childRef, parentRef, canvasRef, target, *why);
                // The user may have closed the child during the extraction; that is no failure, so
                // it ends without a toast or a sheet.
                if (!self || !self->live())
                    return;
                // The scene goes onto the video canvas, which video mode installs once ready.
                self->child_.awaitVideoReady(
                    videoReadySeconds,
                    [self, childRef, parentRef, canvasRef, target, duration, padX, padY,
                     json = std::get<nlohmann::json>(scene)](bool ready) {
                        // The second wait needs the same checks again, and without a parent there
                        // is nothing left to edit.
                        if (!self || !self->live() || !parentRef)
                            return;
                        if (!ready)
                            return fallback(childRef, parentRef, canvasRef, target,
                                            QStringLiteral("video mode not ready"));
                        self->applyScene(json, duration, padX, padY);
                    });
            });
}

// Puts the scene on the child's canvas and turns the result into the baseline for later
// comparisons. The padding is passed as the scene's offset, and a scene that cannot be applied
// ends in the fallback.
void NestedHTMLEditor::applyScene(const nlohmann::json &scene, double duration, double padX,
                                  double padY) {
    CanvasView *canvas = child_.canvas();
    if (!canvas)
        return;
    const SceneApplyResult applied =
        canvas->debugApplyHTMLScene(scene, QPointF(padX, padY), 1, 0, duration, std::nullopt,
                                    ctx_->originHTML, false, false, std::nullopt);
    if (!applied.applied()) {
        const QString reason = QString::fromStdString(*applied.error);
        DebugLog::log("[Pictavo] HTML child-window fallback to sheet (apply): " +
                      reason.toStdString());
        return fallback(&child_, ctx_->parent, ctx_->parentCanvas, ctx_->target, reason);
    }
    // Hashed after the scene is in, so the conversion itself does not count as an edit.
    ctx_->appliedStateHash = childHash();
    canvas->debugClearSelection();
    // The scene replaced the annotations without telling anyone: the timeline lists them now.
    child_.videoMode().syncVideoTimelineNow();
    markClean();
    // Cleared only once the baseline hash and the clean mark stand: until then apply refuses, and
    // so cannot compare against an empty hash.
    loading_ = false;
    child_.videoMode().removeLoadingOverlay();
    // Video mode's chrome names the video; this window edits the object.
    child_.window()->setWindowTitle(LE(titleText()) + QStringLiteral("[*]"));
}

// Static, because it must also work when no child or nested editor was ever made. The toast
// appears in any case; the sheet opens only if the parent still shows the same canvas and still
// holds the object.
void NestedHTMLEditor::fallback(QPointer<AnnotationEditor> child, QPointer<AnnotationEditor> parent,
                                QPointer<CanvasView> parentCanvas, const HTMLEditTarget &target,
                                const QString &reason) {
    if (child) {
        if (NestedHTMLEditor *nested = of(*child))
            nested->closeChild();
        else
            child->closeForReal();
    }
    DebugLog::log("[Pictavo] HTML child-window fallback to sheet: " + reason.toStdString());
    const QString text = LE(QStringLiteral("ネイティブ変換不可: %@"), reason);
    if (services().toast)
        services().toast(text);
    else
        Toast::show(text, 2.0);
    if (!parent || !parentCanvas || parent->canvas() != parentCanvas.data())
        return;
    const auto index = target.find(parentCanvas->document());
    if (!index)
        return;
    if (services().presentSheet)
        services().presentSheet(*parent, *index);
    else
        HTMLEditSheet::present(htmlEditSheetHost(*parent), std::int64_t(*index));
}

// The context and the hooks are dropped before the window closes. From the first line on live() is
// false, so callbacks still waiting on an extraction or a bake stop there.
void NestedHTMLEditor::closeChild() {
    ctx_.reset();
    child_.setHtmlNested(std::nullopt);
    child_.closeForReal();
}

// The document and video mode each keep their own edited state, so both are cleared before the
// window's mark is refreshed.
void NestedHTMLEditor::markClean() {
    child_.document().markClean();
    child_.videoMode().markClean();
    child_.refreshEditedMark();
}

NestedHTMLEditor::Serialized NestedHTMLEditor::serialize() const {
    Serialized out;
    CanvasView *canvas = child_.canvas();
    std::vector<std::int64_t> members;
    if (canvas) {
        // The indices are positions in the full list, not among the visible layers: with the
        // second of three layers hidden, 0 and 2 are passed.
        const auto &list = canvas->document().annotations();
        for (std::size_t i = 0; i < list.size(); ++i)
            if (!list[i].timelineHidden)
                members.push_back(std::int64_t(i));
    }
    if (members.empty()) {
        out.blockReason = QStringLiteral("all layers are hidden");
        return out;
    }
    // The canvas is present here, since without one the member list is empty and the function has
    // already returned.
    nlohmann::json reply = canvas->nativeToHTML(members, 0);
    const auto ok = reply.find("ok");
    const auto html = reply.find("html");
    // The reply counts only with a true `ok` and a string `html`, which lets apply read the HTML
    // without checking its type again.
    if (ok != reply.end() && ok->is_boolean() && ok->get<bool>() && html != reply.end() &&
        html->is_string()) {
        out.res = std::move(reply);
        return out;
    }
    const auto error = reply.find("error");
    out.blockReason = error != reply.end() && error->is_string()
                          ? QString::fromStdString(error->get<std::string>())
                          : QStringLiteral("serialization failed");
    return out;
}

bool NestedHTMLEditor::live() const {
    // A window closed for real has lost its tie already; the editor goes a moment later.
    return ctx_ && child_.isHtmlNested();
}

// Checks that an apply may run, notes the state of both sides, serialises the child and starts the
// bake. Nothing in the parent changes here; bakeDone decides on that when the movie is ready.
void NestedHTMLEditor::apply(bool closeAfter) {
    if (!live())
        return;
    if (loading_)
        return toast(LE(QStringLiteral("ネイティブ注釈に変換中…")));
    if (applying_)
        return toast(LE(QStringLiteral("親のオブジェクトへ反映中…")));
    const auto index = ctx_->findTarget();
    if (!index)
        return toast(LE(QStringLiteral("親側でオブジェクトが変更されたため反映できません")));
    const Annotation &object = ctx_->parentCanvas->document().annotations()[*index];
    // Noted for bakeDone and writeBack: the HTML shows whether the parent object changed during
    // the bake, the padding how far it moved, and the hash which child state the movie holds.
    const QString notedHTML = object.htmlSource;
    const double notedPadX = object.htmlPadX, notedPadY = object.htmlPadY;
    const std::string hash = childHash();

    // Both sides must be unchanged to skip the bake. If the parent's HTML was edited elsewhere
    // since the last apply, an untouched child is still written back over it.
    if (hash == ctx_->appliedStateHash && notedHTML == ctx_->originHTML) {
        markClean();
        if (closeAfter)
            closeChild();
        return;
    }
    // Done before `applying_` is set, so a refusal here leaves the next apply free to start.
    const Serialized serialized = serialize();
    if (serialized.blockReason || !serialized.res)
        return toast(LE(QStringLiteral("HTMLに書き戻せない編集があります: %@"),
                        serialized.blockReason.value_or(QStringLiteral("?"))));
    const QString html = QString::fromStdString((*serialized.res)["html"].get<std::string>());

    VideoTrack *track = child_.videoMode().track();
    // Without a track the clip counts as 2 seconds at 800 by 300.
    const double clipLength = track ? track->timeline.durationSafe() : 2;
    const QSizeF size = track ? track->size : QSizeF(800, 300);
    applying_ = true;
    toast(LE(QStringLiteral("親のオブジェクトへ反映中…")));

    CanvasView *canvas = child_.canvas();
    CanvasBake::Source source;
    if (track)
        source.trackSize = track->size;
    if (canvas) {
        source.annotations = canvas->document().annotations();
        source.framing = canvas->currentFramingState();
    }
    CanvasBake::Options options;
    // The limits apply to the bake only: 45 seconds are baked as 30, 120 frames per second as 60
    // and a scale of 0.5 as 1.
    options.duration = std::clamp(clipLength, 0.1, 30.0);
    options.fps = std::clamp(ctx_->fps, 5.0, 60.0);
    options.scale = std::max(ctx_->htmlScale, 1.0);
    if (services().adjustBake)
        services().adjustBake(options);
    QPointer<NestedHTMLEditor> self(this);
    auto done = [self, closeAfter, notedHTML, notedPadX, notedPadY, hash, html, clipLength,
                 size](CanvasBake::Result result) {
        // With the nested editor gone nobody will take over the finished movie, so its file is
        // removed here.
        if (!self) {
            if (const auto *movie = std::get_if<std::filesystem::path>(&result))
                removeMovie(*movie);
            return;
        }
        self->bakeDone(std::move(result), closeAfter, {notedHTML, notedPadX, notedPadY, hash},
                       {html, clipLength, size});
    };
    if (services().bake)
        services().bake(std::move(source), std::move(options), std::move(done));
    else
        CanvasBake::bake(std::move(source), std::move(options), std::move(done));
}

void NestedHTMLEditor::bakeDone(CanvasBake::Result result, bool closeAfter, const Noted &noted,
                                const Written &written) {
    // The flag goes whatever the outcome.
    struct Reset {
        // Tied to the scope because the function returns in many places; a flag left set would
        // make every later apply refuse.
        bool &flag;
        ~Reset() { flag = false; }
    } reset{applying_};
    // After a failed bake the child stays open with its edits, even when it was to close
    // afterwards.
    if (const auto *why = std::get_if<QString>(&result)) {
        std::function<void(const QString &, const QString &, QWidget *)> show =
            services().showError;
        if (!show)
            show = EditorWorkflowFeedback::showError;
        show(LE(QStringLiteral("レンダリングに失敗しました: %@"), *why), QString(),
             child_.window());
        return;
    }
    const std::filesystem::path movie = std::get<std::filesystem::path>(result);
    if (!live()) {
        removeMovie(movie);
        return;
    }
    // Everything is looked up again: the parent may have changed during the bake.
    const auto index = ctx_->findTarget();
    // Comparing with the HTML noted at the start keeps an edit made in the parent during the bake
    // from being overwritten. The movie has no user then and is deleted.
    if (!index || ctx_->parentCanvas->document().annotations()[*index].htmlSource != noted.html) {
        removeMovie(movie);
        toast(LE(QStringLiteral("親側でオブジェクトが変更されたため反映できません")));
        return;
    }
    writeBack(*index, movie, noted, written);
    if (closeAfter) {
        closeChild();
        return;
    }
    // The new baseline is the state that was baked, not the current one, so edits made during the
    // bake still differ from it and can be applied next.
    ctx_->originHTML = written.html;
    ctx_->appliedStateHash = noted.hash;
    // Edits made during the bake are not in the parent yet: the child stays edited then.
    if (childHash() == noted.hash)
        markClean();
    else
        child_.refreshEditedMark();
}

// Expects an index just returned by findTarget, which also proves that the parent and its canvas
// exist. The undo step is recorded before the replacement, so one undo brings back the old HTML,
// movie and frame together.
void NestedHTMLEditor::writeBack(std::size_t index, const std::filesystem::path &movie,
                                 const Noted &noted, const Written &written) {
    AnnotationEditor &parent = *ctx_->parent;
    CanvasView &canvas = *ctx_->parentCanvas;
    CanvasDocument &doc = canvas.document();
    doc.recordUndo();
    Annotation a = doc.annotations()[index];
    const QSizeF size = written.size;
    // The factor by which the object is drawn on the parent's canvas: 200 units across for a
    // render width of 400 gives 0.5, so a new width of 800 is drawn 400 wide. Without a render
    // size it is 1.
    const double n = a.htmlRenderW > 0 ? std::abs(a.end.x() - a.start.x()) / a.htmlRenderW : 1;
    const double o = a.htmlRenderH > 0 ? std::abs(a.end.y() - a.start.y()) / a.htmlRenderH : 1;
    // The old corner, unless the padding changed meanwhile.
    const QPointF topLeft(std::min(a.start.x(), a.end.x()) + n * (a.htmlPadX - noted.padX),
                          std::min(a.start.y(), a.end.y()) + o * (a.htmlPadY - noted.padY));
    // Keeps the content in place when the padding is set back to the noted one. With factor 0.5,
    // padding now 30 and noted 20, the corner moves by 5, and 5 + 0.5 * 20 equals the earlier
    // inset of 0.5 * 30.
    a.start = topLeft;
    a.end = topLeft + QPointF(size.width() * n, size.height() * o);
    a.videoObjectPath = QString::fromStdString(movie.string());
    a.htmlSource = written.html;
    a.htmlScale = std::max(ctx_->htmlScale, 1.0);
    a.htmlDuration = written.clipLength;
    a.htmlFPS = ctx_->fps;
    a.htmlPadX = noted.padX;
    a.htmlPadY = noted.padY;
    a.htmlRenderW = size.width();
    a.htmlRenderH = size.height();
    doc.replaceAnnotation(index, std::move(a));
    canvas.refresh();
    debugResetLiveObj(parent, std::int64_t(index));
    // A paused track is sent to the time it already shows, so the frame is produced again with the
    // new object; a playing one is left alone.
    if (VideoTrack *parentTrack = parent.videoMode().track();
        parentTrack && !parentTrack->isPlaying())
        parentTrack->seek(parentTrack->currentTime);
    parent.refreshEditedMark();
    toast(LE(QStringLiteral("親のオブジェクトへ反映しました")));
}

} // namespace pictavo
