#pragma once

#include "canvas/automation/HTMLTextSpec.h"
#include "document/Annotation.h"
#include "document/Color.h"
#include "document/Tool.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace pictavo {

class CanvasView;

// The control server's way of adding one annotation at a time: each operation builds the new
// annotation from plain values or an options dictionary (whose mistyped values fall back to
// their defaults: the dispatcher checks types), appends it on top through the document, so its
// change observers run, redraws and returns the new index. None records an undo step; only the
// rectangle and the polygon change the selection.
namespace CreationOps {

// A fillGradient or strokeGradient naming the annotation's own stops.
inline constexpr std::int64_t ownStopsGradient = 1000000;

// The tools whose annotations can be filled: rect, ellipse, counter, text, callout, triangle,
// star, polygon, heart.
bool fillable(Tool tool);

// Kind names of addShape and their tools (15 names, matched case-sensitively).
const std::map<std::string, Tool> &addShapeTools();
// The kind names, sorted ascending.
std::vector<std::string> addShapeToolNames();

// A text at `at`. Style indices 0...6 (standard, rounded, outlined, mono, box, monoBox,
// roundedBox) are expressed through the family, box and outline fields; others are standard.
// Without `color` the canvas's drawing colour.
std::int64_t debugAddText(CanvasView &view, QPointF at, const QString &text,
                          std::int64_t styleIndex, double size, std::optional<Color> color);
// A shape, line or effect of the named kind spanning `rect`, styled by `opts`; an unknown kind
// gives a rectangle.
std::int64_t debugAddShape(CanvasView &view, const std::string &kind, QRectF rect,
                           const nlohmann::json &opts);
// A filled rectangle without stroke, then the only selected annotation.
std::int64_t debugAddRect(CanvasView &view, QRectF rect, bool filled, Color color);
// A polygon through the given vertices, then the only selected annotation; -1, changing
// nothing, with fewer than three usable vertices.
std::int64_t debugAddPoly(CanvasView &view, const nlohmann::json &points,
                          const nlohmann::json &opts);
std::int64_t debugAddPencil(CanvasView &view, const std::vector<QPointF> &points, double lineWidth,
                            double smoothing, double outline);
struct CounterAdded {
    std::int64_t idx;
    std::int64_t number;
};
// A counter of group max(group, 0), numbered with the others and styled as its group.
CounterAdded debugAddCounter(CanvasView &view, QPointF at, std::int64_t group);
std::int64_t debugAddCallout(CanvasView &view, QRectF rect, QPointF tail, const QString &text,
                             Color color, double fontSize);
// A native text from a text part of an HTML scene.
std::int64_t debugAddHTMLText(CanvasView &view, const HTMLTextSpec &spec, QPointF at, double width);
// The file at `path` dropped at `at` as a user's drop would; the new object's index, or -1 when
// nothing new was placed (an unreadable file, a smart-object cycle, or a sound or movie taken
// by the editor without a new annotation).
std::int64_t debugAddImageObject(CanvasView &view, const std::string &path, QPointF at);

// Appends `a` on top through the document, redraws; the new index.
std::int64_t append(CanvasView &view, Annotation a);

} // namespace CreationOps
} // namespace pictavo
