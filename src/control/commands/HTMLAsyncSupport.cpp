/*
 * Holds the steps that the HTML commands repeat around a render. A Target is made before the
 * render and asked for its editor afterwards; a ControlChange then covers the canvas work, in
 * which dropPicture() creates the object and storeHTMLFields() records its source.
 */
#include "control/commands/HTMLAsyncSupport.h"

#include "canvas/CanvasView.h"
#include "canvas/automation/CreationOps.h"
#include "canvas/layout/CardLayout.h"
#include "control/args/FailureReply.h"
#include "control/commands/CommandHost.h"

#include <QFile>

#include <algorithm>

namespace pictavo::HTMLAsyncSupport {

Target::Target(CommandEditor &editor) : editor_(&editor), canvas_(&editor.canvas()) {}

CommandEditor *Target::editor() const {
    // The guarded canvas pointer must be tested first. The editor owns the canvas, so a null
    // canvas means editor_ may dangle and must not be followed.
    if (!canvas_ || &editor_->canvas() != canvas_.data())
        return nullptr;
    return editor_;
}

ControlChange::ControlChange(CanvasView &view) : view_(&view) {
    // The flag is a plain bool that the destructor sets to false, not back to its former value, so
    // guards on one document must not be nested.
    view.document().mcpDrivenChange = true;
}

ControlChange::~ControlChange() {
    if (view_)
        view_->document().mcpDrivenChange = false;
}

json failReply(const HTMLRenderer::Fail &fail) {
    return failureReply(fail.m.toStdString());
}

std::int64_t dropPicture(CanvasView &view, const QUrl &url, QPointF at) {
    const QString path = url.toLocalFile();
    const std::int64_t index = CreationOps::debugAddImageObject(view, path.toStdString(), at);
    // The placed object holds its own copy of the picture.
    QFile::remove(path);
    // The file is gone whether or not an object was added, so callers must not use the URL again.
    return index;
}

void storeHTMLFields(CanvasView &view, std::int64_t index, const HTMLFields &fields) {
    CanvasDocument &doc = view.document();
    if (index < 0 || index >= std::int64_t(doc.annotations().size()))
        return;
    // Works on a copy and puts it back through replaceAnnotation(). All HTML fields are
    // overwritten: a caller giving just source and scale leaves duration, padding and render size
    // at 0, which marks a still.
    Annotation a = doc.annotations()[std::size_t(index)];
    a.htmlSource = fields.source;
    a.htmlScale = fields.scale;
    a.htmlDuration = fields.duration;
    a.htmlFPS = fields.fps;
    a.htmlPadX = fields.padX;
    a.htmlPadY = fields.padY;
    a.htmlRenderW = fields.renderW;
    a.htmlRenderH = fields.renderH;
    doc.replaceAnnotation(std::size_t(index), std::move(a));
}

std::optional<json> sceneLoop(const json &scene) {
    const auto anim = scene.is_object() ? scene.find("anim") : scene.end();
    if (!scene.is_object() || anim == scene.end() || !anim->is_object())
        return std::nullopt;
    const auto period = anim->find("period");
    const auto count = anim->find("count");
    // For example, {"period": 2, "count": 3} gives period 2 and infinite false; without "count" it
    // is true.
    const bool infinite = count == anim->end() || !count->is_number() || count->get<double>() == 0;
    return json{{"period", period == anim->end() ? json(0) : *period}, {"infinite", infinite}};
}

QSizeF canvasSize(CanvasView &view) {
    return view.document().layout().canvas;
}

double limitedDuration(double seconds) {
    // A request for 45 s becomes 30 s, and 0 becomes 0.1 s.
    return std::clamp(seconds, 0.1, 30.0);
}

double limitedFPS(double fps) {
    return std::clamp(fps, 5.0, 60.0);
}

} // namespace pictavo::HTMLAsyncSupport
