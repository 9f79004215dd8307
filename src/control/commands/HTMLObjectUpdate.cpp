/*
 * Renders an existing HTML object again, or turns it into native annotations, without losing its
 * place on the canvas. Both entry points find the object with targetIndex(), take what they need
 * from it and remember its uid before the renderer starts. The callbacks get the editor from the
 * Target and the object's present index from refind(), because the list may have changed during
 * the render. updateHTML() continues in updateClip() or updateStill(), which measure the old
 * rectangle with contentCorner() before overwriting it.
 */
#include "control/commands/HTMLObjectUpdate.h"

#include "canvas/CanvasView.h"
#include "canvas/automation/HTMLSceneApply.h"
#include "canvas/automation/ObjectIds.h"
#include "canvas/automation/OptionReaders.h"
#include "canvas/automation/Probes.h"
#include "control/args/FailureReply.h"
#include "control/commands/CommandHost.h"
#include "control/commands/HTMLAsyncCommands.h"
#include "control/commands/HTMLAsyncSupport.h"
#include "control/commands/HTMLCommandArgs.h"
#include "control/commands/ReplyDecorations.h"

#include <QFile>

#include <cmath>

namespace pictavo::HTMLObjectUpdate {

namespace {

namespace A = OptionReaders;
namespace Args = HTMLCommandArgs;
namespace Support = HTMLAsyncSupport;
using Done = std::function<void(json)>;
using HTMLAsyncCommands::renderer;
using Support::Target;

// The target's index: "index" when it is a whole number of at least 0, else the annotation of
// the number "id"; none when neither names an annotation in the list.
std::optional<std::int64_t> targetIndex(const json &request, CommandEditor &editor) {
    std::optional<std::int64_t> index = A::wholeNumber(request, "index");
    // A negative index counts as not given and lets "id" decide. An index past the end does not:
    // in a list of 5, index 99 fails even when "id" is valid.
    if (!index || *index < 0) {
        index.reset();
        if (const json *id = A::find(request, "id"); id && id->is_number())
            index = editor.objectIds().debugIndex(A::integer(request, "id", 0));
    }
    const auto count = std::int64_t(editor.canvas().document().annotations().size());
    if (!index || *index < 0 || *index >= count)
        return std::nullopt;
    return index;
}

// The width of the target's rectangle on the canvas (400 when it has none).
double rectWidth(CanvasView &view, std::int64_t index) {
    return Probes::debugAnnoRect(view, index).value("w", 400.0);
}

// How far the object was resized on the canvas since its last render, per axis.
QPointF resizeFactor(const Annotation &a) {
    // The absolute value is needed because start and end may be any two opposite corners. An
    // object rendered 400 wide and now 200 wide gives 0.5. Without a recorded render size the
    // factor is 1.
    return {a.htmlRenderW > 0 ? std::fabs(a.end.x() - a.start.x()) / a.htmlRenderW : 1.0,
            a.htmlRenderH > 0 ? std::fabs(a.end.y() - a.start.y()) / a.htmlRenderH : 1.0};
}

// The content's top-left corner on the canvas: the rectangle's corner moved past the padding
// baked into the last render.
QPointF contentCorner(const Annotation &a) {
    const QPointF k = resizeFactor(a);
    // Padding shrinks and grows with the object, so it is scaled first. With a left edge at 90, a
    // render width of 420, padX 10 and a present width of 210, the factor is 0.5 and the content
    // starts at 95.
    return QPointF(std::min(a.start.x(), a.end.x()) + k.x() * a.htmlPadX,
                   std::min(a.start.y(), a.end.y()) + k.y() * a.htmlPadY);
}

// What a render needs, copied into its callback. It holds the object's uid and no index or
// reference, as those may be stale when the render ends.
struct Update {
    QString html;
    double width = 400, scale = 2, duration = 0, fps = 30;
    std::int64_t uid = 0;
};

// The annotation the update was started for, found again by its id; null when it is gone.
std::optional<std::int64_t> refind(CommandEditor *editor, std::int64_t uid) {
    // A closed editor and a deleted object give the same empty result, so a caller that got an
    // index may also use the editor pointer.
    if (!editor)
        return std::nullopt;
    return editor->objectIds().debugIndex(uid);
}

json updatedReply(CommandEditor &editor, std::int64_t index, double w, double h) {
    return ReplyDecorations::withID({{"ok", true}, {"index", index}, {"w", w}, {"h", h}}, editor,
                                    index);
}

// Replaces the object's content with a newly baked clip. On success the clip file belongs to the
// annotation and must stay on disk; on the path where the object has vanished it is deleted.
void updateClip(const Update &u, Target target, Done done) {
    // Limits are applied at the call: a duration of 45 is rendered as 30 s and 2 frames per second
    // as 5. The height is left to the renderer, as the new HTML may need another one.
    renderer().renderAnimation(
        u.html, u.width, std::nullopt, Support::limitedDuration(u.duration),
        Support::limitedFPS(u.fps), u.scale,
        [u, target, done](HTMLRenderer::Result<HTMLRenderer::Animation> result) {
            if (const auto *fail = std::get_if<HTMLRenderer::Fail>(&result)) {
                done(Support::failReply(*fail));
                return;
            }
            const auto &clip = std::get<HTMLRenderer::Animation>(result);
            CommandEditor *editor = target.editor();
            const auto index = refind(editor, u.uid);
            if (!index) {
                QFile::remove(clip.url.toLocalFile());
                done(failureReply(vanishedUpdateText));
                return;
            }
            CanvasView &view = editor->canvas();
            // Recorded before the replacement and after the failure checks, so a failed update
            // does not get this far.
            view.recordUndo();
            Annotation a = view.document().annotations()[std::size_t(*index)];
            // contentCorner() must run while the copy still has its old corners and padding.
            // Moving back by the new padding keeps the content in place: content at 100 with a new
            // padding of 20 starts the rectangle at 80.
            a.start = contentCorner(a) - QPointF(clip.padX, clip.padY);
            a.end = a.start + QPointF(clip.cssW, clip.cssH);
            a.videoObjectPath = clip.url.toLocalFile();
            a.htmlSource = u.html;
            a.htmlScale = u.scale;
            a.htmlDuration = u.duration;
            a.htmlFPS = u.fps;
            a.htmlPadX = clip.padX;
            a.htmlPadY = clip.padY;
            // The stored render size equals the new rectangle, so resizeFactor() starts again at 1
            // until the object is resized.
            a.htmlRenderW = clip.cssW;
            a.htmlRenderH = clip.cssH;
            view.document().replaceAnnotation(std::size_t(*index), std::move(a));
            view.refresh();
            // These follow replaceAnnotation(), when the document already names the new clip.
            editor->debugResetLiveObj(*index);
            editor->debugReseekPausedVideo();
            done(updatedReply(*editor, *index, clip.cssW, clip.cssH));
        });
}

// Replaces the object's content with a picture held in the annotation. The rendered file is read
// and deleted before the object is looked up, so the later paths have no file to clean up.
void updateStill(const Update &u, Target target, Done done) {
    renderer().render(u.html, u.width, std::nullopt, u.scale,
                      [u, target, done](HTMLRenderer::Result<HTMLRenderer::Rendered> result) {
                          if (const auto *fail = std::get_if<HTMLRenderer::Fail>(&result)) {
                              done(Support::failReply(*fail));
                              return;
                          }
                          const auto &rendered = std::get<HTMLRenderer::Rendered>(result);
                          QFile file(rendered.url.toLocalFile());
                          if (!file.open(QIODevice::ReadOnly)) {
                              // The text is saved first because remove() can reset the file's
                              // error.
                              const std::string why = file.errorString().toStdString();
                              file.remove();
                              done(failureReply(why));
                              return;
                          }
                          const QByteArray png = file.readAll();
                          file.close();
                          file.remove();
                          CommandEditor *editor = target.editor();
                          const auto index = refind(editor, u.uid);
                          if (!index) {
                              done(failureReply(vanishedUpdateText));
                              return;
                          }
                          CanvasView &view = editor->canvas();
                          view.recordUndo();
                          Annotation a = view.document().annotations()[std::size_t(*index)];
                          // A still has no padding, so its rectangle starts at the content corner
                          // itself. The end is derived from the new start, which makes the order
                          // of these two lines matter.
                          a.start = contentCorner(a);
                          a.end = a.start + QPointF(rendered.width, rendered.height);
                          a.imagePNG = png;
                          // The object may have been a clip or an edited picture before. Both
                          // leftovers are cleared so that the new picture is its only content.
                          a.imageOriginalPNG.reset();
                          a.videoObjectPath.clear();
                          a.htmlSource = u.html;
                          a.htmlScale = u.scale;
                          // Duration 0 marks the object as a still. The frame rate is kept, so a
                          // later update that names only a duration starts from it.
                          a.htmlDuration = 0;
                          a.htmlFPS = u.fps;
                          a.htmlPadX = a.htmlPadY = 0;
                          a.htmlRenderW = rendered.width;
                          a.htmlRenderH = rendered.height;
                          view.document().replaceAnnotation(std::size_t(*index), std::move(a));
                          view.refresh();
                          done(updatedReply(*editor, *index, rendered.width, rendered.height));
                      });
}

} // namespace

// Gathers the new source and parameters, taking whatever the request leaves out from the object
// itself, so a bare request renders the saved HTML again. The reference to the annotation is used
// only before the render starts.
void updateHTML(const json &request, CommandEditor &editor, Done completion) {
    const auto index = targetIndex(request, editor);
    if (!index) {
        completion(failureReply(badTargetText));
        return;
    }
    CanvasView &view = editor.canvas();
    const Annotation &a = view.document().annotations()[std::size_t(*index)];
    Update u;
    const json *html = A::find(request, "html");
    // A string in "html" is used even when empty, which ends in the missing-source reply below. A
    // value of another type means the saved source, and "htmlPath" is then not read.
    if (html && html->is_string()) {
        u.html = QString::fromStdString(html->get<std::string>());
    } else if (html) {
        u.html = a.htmlSource;
    } else if (const auto path = A::optionalString(request, "htmlPath"); path && !path->empty()) {
        std::optional<QString> text = Args::readHTMLFile(*path);
        if (!text) {
            completion(failureReply(Args::unreadablePathText(*path)));
            return;
        }
        u.html = std::move(*text);
    } else {
        u.html = a.htmlSource;
    }
    if (u.html.isEmpty()) {
        completion(failureReply(noSourceText));
        return;
    }
    const double shown = rectWidth(view, *index);
    // The layout width is the shown width without the scaled padding, so a resize on the canvas
    // becomes a new layout. Shown at 210 with renderW 420 and padX 10, the content is 210 * 400 /
    // 420 = 200 wide.
    const double content = a.htmlRenderW > 0
                               ? shown * (a.htmlRenderW - 2 * a.htmlPadX) / a.htmlRenderW
                               : shown - 2 * a.htmlPadX;
    // The minimum of 40 applies to the derived width; a width given in the request is passed on as
    // it is.
    u.width = A::optionalNumberOrFlag(request, "w").value_or(std::max(content, 40.0));
    u.scale = A::optionalNumberOrFlag(request, "scale").value_or(a.htmlScale);
    u.duration = A::optionalNumberOrFlag(request, "duration").value_or(a.htmlDuration);
    u.fps = A::optionalNumberOrFlag(request, "fps").value_or(a.htmlFPS);
    // The index may point elsewhere once the render is done: the id stays with the object.
    u.uid = editor.objectIds().debugUID(*index);
    // The duration alone picks the kind of result: naming one above 0 turns a still into a clip,
    // and naming 0 turns a clip into a still.
    if (u.duration > 0)
        updateClip(u, Target(editor), std::move(completion));
    else
        updateStill(u, Target(editor), std::move(completion));
}

// Has the renderer extract a scene from the saved HTML and lets the canvas replace the baked
// object with it. The request supplies just the target; source, width and scale come from the
// object.
void htmlToNative(const json &request, CommandEditor &editor, Done completion) {
    const auto index = targetIndex(request, editor);
    if (!index) {
        completion(failureReply(badTargetText));
        return;
    }
    CanvasView &view = editor.canvas();
    // A real copy, since the callback needs the old source for comparison after the list may have
    // changed.
    const Annotation copy = view.document().annotations()[std::size_t(*index)];
    if (copy.htmlSource.isEmpty()) {
        completion(failureReply(noSourceLowerText));
        return;
    }
    // The scene is laid out at the width of the last render, not at the shown size; the callback
    // makes up the difference with its factor. A render width of 420 with padX 10 gives 400.
    const double width =
        copy.htmlRenderW > 0 ? copy.htmlRenderW - 2 * copy.htmlPadX : rectWidth(view, *index);
    const std::int64_t uid = editor.objectIds().debugUID(*index);
    const Target target(editor);
    renderer().extractScene(
        copy.htmlSource, width, copy.htmlScale,
        [copy, uid, target, done = std::move(completion)](HTMLRenderer::Result<json> result) {
            // Used when extraction or placing fails and the object is still a baked one. A
            // vanished or changed object gets a plain failure reply instead.
            const auto unchanged = [&](const std::string &reason) {
                done({{"ok", false},
                      {"converted", false},
                      {"error", reason},
                      {"note", HTMLAsyncCommands::leftUnchangedNote}});
            };
            if (const auto *fail = std::get_if<HTMLRenderer::Fail>(&result)) {
                unchanged(fail->m.toStdString());
                return;
            }
            const json &scene = std::get<json>(result);
            CommandEditor *editor = target.editor();
            const auto found = refind(editor, uid);
            if (!found) {
                done(failureReply(vanishedConversionText));
                return;
            }
            CanvasView &view = editor->canvas();
            const Annotation &a = view.document().annotations()[std::size_t(*found)];
            // The extracted scene describes the old HTML. If the object was updated meanwhile,
            // applying it would replace the newer content.
            if (a.htmlSource != copy.htmlSource) {
                done(failureReply(changedText));
                return;
            }
            const json rect = Probes::debugAnnoRect(view, *found);
            // Position and size are read afresh, so a move or resize during the extraction counts.
            // Rendered 420 wide and now 210, the factor is 0.5, and a padX of 10 shifts the origin
            // by 5.
            const double c = a.htmlRenderW > 0 ? rect.value("w", 400.0) / a.htmlRenderW : 1.0;
            const QPointF origin(a.htmlPadX * c + rect.value("x", 0.0),
                                 a.htmlPadY * c + rect.value("y", 0.0));
            // Source and times are copied out because the annotation is a reference into the list
            // that the next call changes; it must not be used after that call.
            const QString originHTML = a.htmlSource;
            const double tIn = a.animTIn, tOut = a.animTOut;
            const SceneApplyResult applied = view.debugApplyHTMLScene(
                scene, origin, c, tIn, tOut, *found, originHTML, true, true, std::nullopt);
            if (!applied.applied()) {
                unchanged(*applied.error);
                return;
            }
            editor->debugResetLiveObj(*found);
            json reply{{"ok", true},
                       {"converted", true},
                       {"groupID", applied.groupID},
                       {"indices", applied.indices},
                       {"parts", applied.indices.size()},
                       {"note", replacedNote}};
            // "loop" appears only when the scene's "anim" is an object.
            if (const auto loop = Support::sceneLoop(scene))
                reply["loop"] = *loop;
            done(std::move(reply));
        });
}

} // namespace pictavo::HTMLObjectUpdate
