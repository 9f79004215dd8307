#pragma once

#include "control/commands/HTMLAsyncCommands.h"

#include <QPointF>
#include <QPointer>
#include <cstdint>

namespace pictavo {

class CanvasView;
struct Annotation;

// The pieces the four HTML object commands share while their work is under way.
namespace HTMLAsyncSupport {

using json = nlohmann::json;

// The editor a command was started for, as long as it is still open: its canvas may close while
// the renderer works, and the editor owns its canvas.
class Target {
public:
    explicit Target(CommandEditor &editor);
    // The editor while its canvas is the one the command started on; null after it closed.
    CommandEditor *editor() const;

private:
    CommandEditor *editor_;
    QPointer<CanvasView> canvas_;
};

// Marks the canvas's document as changed by the control server (no playhead display window
// for new objects, no alert for a refused drop) for the life of the guard, cleared on every way
// out.
class ControlChange {
public:
    explicit ControlChange(CanvasView &view);
    ~ControlChange();
    ControlChange(const ControlChange &) = delete;
    ControlChange &operator=(const ControlChange &) = delete;

private:
    QPointer<CanvasView> view_;
};

// The renderer's Fail as a reply: {"ok": false, "error": its text}.
json failReply(const HTMLRenderer::Fail &fail);

// The file at `url` dropped on the canvas at `at` (as a user's drop) and then removed; the new
// index, or -1 when nothing was added.
std::int64_t dropPicture(CanvasView &view, const QUrl &url, QPointF at);

// The annotation at `index` with its HTML fields set; the other fields as they are.
struct HTMLFields {
    QString source;
    double scale = 2, duration = 0, fps = 30, padX = 0, padY = 0, renderW = 0, renderH = 0;
};
void storeHTMLFields(CanvasView &view, std::int64_t index, const HTMLFields &fields);

// The "loop" of a scene whose "anim" is a dictionary: {"period": its "period" as given, or 0,
// "infinite": whether its "count" is missing, not a number, or 0}. None without one.
std::optional<json> sceneLoop(const json &scene);

// The output canvas's size, as "canvasW" and "canvasH" go into a reply.
QSizeF canvasSize(CanvasView &view);

// Where a value of a render must go: the editor's frame limits a clip to 0.1...30 s and 5...60
// frames per second.
double limitedDuration(double seconds);
double limitedFPS(double fps);

} // namespace HTMLAsyncSupport
} // namespace pictavo
