/*
 * Builds one annotation per call from plain values or JSON options and adds it at the end of the
 * document's list, which is why the last index is returned. The text, shape, rectangle, polygon,
 * pencil, callout and HTML text builders finish through append. The counter goes to the document
 * directly and then renumbers and syncs its group, and a file goes through the view's drop
 * handling. Shapes are read in two passes, readShapeStyle and then readShapePoints. The rectangle
 * and the polygon are selected after they are appended, because a selection is made by index.
 */
#include "canvas/automation/CreationOps.h"

#include "canvas/CanvasView.h"
#include "canvas/automation/OptionReaders.h"
#include "canvas/automation/ShapeCreationKeys.h"
#include "canvas/interaction/CanvasDrop.h"
#include "canvas/interaction/text/CounterGroupStyle.h"
#include "canvas/layout/FrameHelpers.h"
#include "document/text/AnnotationFont.h"
#include "foundation/geometry/BoundingBox.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace pictavo::CreationOps {

namespace {

using json = nlohmann::json;
namespace R = OptionReaders;

Color systemBlue() {
    return Color::rgba(0.0, 122.0 / 255.0, 1.0);
}

// The bent curve's one control point: the midpoint pushed 0.18 of the length along the normal.
QPointF oneControl(QPointF start, QPointF end) {
    const QPointF d = end - start;
    const double length = std::hypot(d.x(), d.y());
    const QPointF mid = (start + end) / 2;
    // A chord this short has no usable direction, and dividing by its length could fail, so the
    // midpoint itself is the control point.
    if (length <= 0.001)
        return mid;
    // From (0, 0) to (100, 0) the normal is (0, 1) and the push is 18, which gives (50, 18).
    return mid + QPointF(-d.y() / length, d.x() / length) * (0.18 * length);
}

// Control points alternating either side of the chord.
std::vector<QPointF> waveControls(QPointF start, QPointF end, std::int64_t n) {
    const QPointF d = end - start;
    const double length = std::hypot(d.x(), d.y());
    // A zero length gives a zero normal, so there is no division by zero and every control point
    // falls on the start.
    const QPointF normal = length > 0 ? QPointF(-d.y() / length, d.x() / length) : QPointF();
    // At least 20, so that short chords still show a wave. A chord from (0, 0) to (100, 0) with n
    // = 2 has amplitude 20 and gets control points near (33.3, 20) and (66.7, -20).
    const double amplitude = std::max(0.18 * length, 20.0);
    std::vector<QPointF> out;
    for (std::int64_t j = 1; j <= n; ++j) {
        const double side = j % 2 == 1 ? 1.0 : -1.0;
        out.push_back(start + d * (double(j) / double(n + 1)) + normal * (amplitude * side));
    }
    return out;
}

// The table of keys drives the reading: a key without a readStyle function is passed over, and the
// others run in table order.
void readShapeStyle(Annotation &a, const json &opts) {
    for (const ShapeCreationKeys::Key &key : ShapeCreationKeys::keys())
        if (key.readStyle)
            key.readStyle(a, opts, key.name);
}

// Later sources override earlier ones: the computed default points, then "controls" (curves only),
// then "points", and last "start" and "end". A list or pair that does not parse leaves the earlier
// value in place.
void readShapePoints(Annotation &a, QRectF rect, const json &opts) {
    if (a.tool == Tool::curve) {
        // Any count up to 1, including zero and negative ones, gives the single bent control
        // point; larger counts give the wave.
        const std::int64_t n = R::optionalIntegerOrFlag(opts, "nControls").value_or(1);
        a.points = n > 1 ? waveControls(a.start, a.end, n)
                         : std::vector<QPointF>{oneControl(a.start, a.end)};
        if (const json *c = R::find(opts, "controls"))
            if (auto controls = R::pointList(*c))
                a.points = std::move(*controls);
    } else if (a.tool == Tool::leader) {
        // The default leader runs from the top-left corner down to the middle of the bottom edge
        // and on to the bottom-right corner.
        a.points = {rect.topLeft(), QPointF(rect.center().x(), rect.bottom()), rect.bottomRight()};
    }
    if (const json *p = R::find(opts, "points")) {
        if (auto points = R::pointList(*p)) {
            // A curve keeps its ends apart from its control points, so the list is split: four
            // points A, B, C, D give start A, end D and controls B, C.
            if (a.tool == Tool::curve) {
                if (!points->empty()) {
                    a.start = points->front();
                    a.end = points->back();
                }
                // With two points or fewer nothing lies between the ends, so the bend is worked
                // out afresh from the current start and end, replacing any "controls" read above.
                if (points->size() > 2)
                    a.points.assign(points->begin() + 1, points->end() - 1);
                else
                    a.points = {oneControl(a.start, a.end)};
            } else {
                // The other tools keep the whole list, with start and end repeating its first and
                // last points. An empty list clears the points and leaves start and end alone.
                a.points = std::move(*points);
                if (!a.points.empty()) {
                    a.start = a.points.front();
                    a.end = a.points.back();
                }
            }
        }
    }
    if (const json *s = R::find(opts, "start"))
        if (const auto p = R::pair(*s))
            a.start = *p;
    if (const json *e = R::find(opts, "end"))
        if (const auto p = R::pair(*e))
            a.end = *p;
}

// Selects exactly `index` and tells the selection observer.
void selectOnly(CanvasView &view, std::int64_t index) {
    CanvasDocument &doc = view.document();
    // Setting the same selection again would be no change, so the observer is called directly
    // here; a changed selection goes through setSelection.
    if (doc.selection() == std::set<std::int64_t>{index}) {
        if (doc.onSelectionChanged)
            doc.onSelectionChanged();
    } else {
        doc.setSelection({index});
    }
}

} // namespace

bool fillable(Tool t) {
    return ToolInfo::isShape(t) || t == Tool::counter || t == Tool::text || t == Tool::callout;
}

// "oval" and "ellipse" name the same tool, so the 15 names stand for 14 tools. The map is built on
// first use and then shared.
const std::map<std::string, Tool> &addShapeTools() {
    static const std::map<std::string, Tool> tools{
        {"rect", Tool::rect},           {"ellipse", Tool::ellipse},
        {"oval", Tool::ellipse},        {"triangle", Tool::triangle},
        {"heart", Tool::heart},         {"star", Tool::star},
        {"polygon", Tool::polygon},     {"highlight", Tool::highlight},
        {"blur", Tool::blur},           {"line", Tool::line},
        {"arrow", Tool::arrow},         {"curve", Tool::curve},
        {"leader", Tool::leader},       {"spotlight", Tool::spotlight},
        {"magnifier", Tool::magnifier},
    };
    return tools;
}

std::vector<std::string> addShapeToolNames() {
    std::vector<std::string> names;
    for (const auto &[name, tool] : addShapeTools())
        names.push_back(name);
    return names; // a std::map iterates in ascending order
}

std::int64_t append(CanvasView &view, Annotation a) {
    CanvasDocument &doc = view.document();
    doc.appendAnnotation(std::move(a));
    // Only the new annotation's area: a script adding one after another must not wait for
    // whole canvases to be drawn.
    view.refreshEditedAnnotations();
    // Read after the append, so the size already counts the new annotation.
    return static_cast<std::int64_t>(doc.annotations().size()) - 1;
}

std::int64_t debugAddText(CanvasView &view, QPointF at, const QString &text,
                          std::int64_t styleIndex, double size, std::optional<Color> color) {
    Annotation a(Tool::text, at, at, color.value_or(view.pointer().color));
    a.text = text;
    a.fontSize = size;
    // An index outside 0 to 6 becomes 0, which matches none of the branches below and leaves the
    // annotation's own defaults.
    const std::int64_t style = styleIndex >= 0 && styleIndex <= 6 ? styleIndex : 0;
    // 0 standard, 1 rounded, 2 outlined, 3 mono, 4 box, 5 monoBox, 6 roundedBox
    if (style == 1 || style == 6)
        a.fontFamily = QStringLiteral("__rounded__");
    // The styles combine: 5 takes the mono family here and the box below, while 6 takes the
    // rounded family and a box with corner radius 8.
    if (style == 3 || style == 5)
        a.fontFamily = QStringLiteral("__mono__");
    if (style >= 4) {
        a.filled = true;
        a.cornerRadius = style == 6 ? 8 : 0;
    }
    // The outline grows with the text but is never thinner than 2: size 40 gives 3.4, and size 12
    // would give 1.02 and so gets 2.
    if (style == 2)
        a.outlineWidth = std::max(size * 0.085, 2.0);
    return append(view, std::move(a));
}

std::int64_t debugAddShape(CanvasView &view, const std::string &kind, QRectF rect,
                           const json &opts) {
    const auto found = addShapeTools().find(kind);
    const Tool tool = found == addShapeTools().end() ? Tool::rect : found->second;
    // The rectangle is not normalised, so a line keeps its direction: x = 100 with width -50
    // starts at x 100 and ends at x 50.
    Annotation a(tool, rect.topLeft(), rect.bottomRight(), Color::systemRed());
    readShapeStyle(a, opts);
    readShapePoints(a, rect, opts);
    return append(view, std::move(a));
}

std::int64_t debugAddRect(CanvasView &view, QRectF rect, bool filled, Color color) {
    Annotation a(Tool::rect, rect.topLeft(), rect.bottomRight(), color);
    a.fillColor = color;
    a.filled = filled;
    a.strokeEnabled = false;
    a.lineWidth = 6;
    // The annotation is moved into the list here, so it is reached through the index afterwards.
    const std::int64_t index = append(view, std::move(a));
    selectOnly(view, index);
    return index;
}

std::int64_t debugAddPoly(CanvasView &view, const json &points, const json &opts) {
    // A list that does not parse is treated as empty and ends in the -1 below, before anything is
    // appended.
    const auto vertices = R::pointList(points).value_or(std::vector<QPointF>{});
    if (vertices.size() < 3)
        return -1;
    // Reading the box without a check relies on the test above, which leaves at least three
    // vertices.
    const BoundingBox box = *BoundingBox::of(vertices);
    const Color stroke = R::color(opts, "color").value_or(systemBlue());
    Annotation a(Tool::polygon, box.topLeft(), box.bottomRight(), stroke);
    // A present value that is no boolean counts as the named side.
    const json *filled = R::find(opts, "filled");
    a.filled = !(filled && filled->is_boolean() && !filled->get<bool>());
    // The fill falls back to the stroke colour, which itself falls back to blue, so "color" alone
    // colours both.
    a.fillColor = R::color(opts, "fillColor").value_or(stroke);
    const json *strokeOn = R::find(opts, "strokeEnabled");
    // The defaults are opposite: the fill goes off only for a literal false, and the stroke goes
    // on only for a literal true. With "filled": 0 and "strokeEnabled": 1 the polygon is filled
    // and has no stroke.
    a.strokeEnabled = strokeOn && strokeOn->is_boolean() && strokeOn->get<bool>();
    a.lineWidth = R::optionalNumberOrFlag(opts, "lineWidth").value_or(3);
    a.opacity = R::optionalNumberOrFlag(opts, "opacity").value_or(1);
    // The option is in degrees and the field in radians: 90 becomes about 1.571.
    a.rotation = R::optionalNumberOrFlag(opts, "rotationDeg").value_or(0) * M_PI / 180.0;
    a.shapeAnchors = vertices;
    // One zero tangent per vertex keeps this list as long as the anchors.
    a.shapeTangents.assign(vertices.size(), QPointF());
    const std::int64_t index = append(view, std::move(a));
    selectOnly(view, index);
    return index;
}

std::int64_t debugAddPencil(CanvasView &view, const std::vector<QPointF> &points, double lineWidth,
                            double smoothing, double outline) {
    // An empty list is accepted: the stroke is still appended, with both ends at (0, 0).
    const QPointF first = points.empty() ? QPointF() : points.front();
    const QPointF last = points.empty() ? QPointF() : points.back();
    Annotation a(Tool::pencil, first, last, view.pointer().color);
    a.points = points;
    a.lineWidth = lineWidth;
    a.smoothing = smoothing;
    a.outlineWidth = outline;
    // White is set only for a positive outline; otherwise the annotation's default outline colour
    // stays.
    if (outline > 0)
        a.outlineColor = Color::rgba(1, 1, 1);
    return append(view, std::move(a));
}

CounterAdded debugAddCounter(CanvasView &view, QPointF at, std::int64_t group) {
    CanvasDocument &doc = view.document();
    Annotation a(Tool::counter, at, at, view.pointer().color);
    a.counterGroup = std::max<std::int64_t>(group, 0);
    std::optional<Annotation> existing;
    // Searched before the append, so the new counter cannot be found as its own model. The first
    // counter of the group is taken, as a copy, because the steps below change the list.
    for (const Annotation &other : doc.annotations())
        if (other.tool == Tool::counter && other.counterGroup == a.counterGroup) {
            existing = other;
            break;
        }
    doc.appendAnnotation(std::move(a));
    // Must follow the append, so that the new counter is in the list when the numbers are given
    // out.
    doc.renumberCounters();
    // The first counter of a group has no model and keeps the drawing colour it was built with.
    if (existing)
        CounterGroupStyle::sync(doc, *existing);
    const std::int64_t idx = static_cast<std::int64_t>(doc.annotations().size()) - 1;
    // The number is read from the stored annotation, since the local one was moved away before
    // renumbering.
    return {idx, doc.annotations().back().number};
}

std::int64_t debugAddCallout(CanvasView &view, QRectF rect, QPointF tail, const QString &text,
                             Color color, double fontSize) {
    // Normalised so that a rectangle with negative width or height still gives a top-left start
    // and a bottom-right end.
    const QRectF r = rect.normalized();
    Annotation a(Tool::callout, r.topLeft(), r.bottomRight(), color);
    a.text = text.isEmpty() ? QStringLiteral("Aa") : text;
    a.fontSize = fontSize;
    a.calloutTail = tail;
    a.calloutTailWidth = 26;
    a.hasTail = true;
    return append(view, std::move(a));
}

std::int64_t debugAddHTMLText(CanvasView &view, const HTMLTextSpec &spec, QPointF at,
                              double width) {
    Annotation a(Tool::text, at, at, spec.color);
    a.text = spec.content;
    a.fontSize = spec.size;
    a.fontFamily = spec.family;
    a.isItalic = spec.italic;
    a.textAlign = spec.align;
    a.letterSpacing = spec.letterSpacingEm;
    a.fontWeight = FrameHelpers::nsWeight(spec.weightCSS);
    // Width and line height count only for multiline text; a single line ignores both.
    if (spec.multiline) {
        a.textWrapWidth = width;
        if (spec.lineHeightPx > 0) {
            const QFontMetricsF metrics(
                AnnotationFont::make(spec.family, a.fontWeight, spec.italic, spec.size));
            // The height one line would take by itself, rounded up. At size 20 the cap is 26.8; if
            // ascent plus descent is 23.4, the result is 24.
            const double natural =
                std::ceil(std::min(spec.size * 1.34, metrics.ascent() + metrics.descent()));
            // The field is a multiple of the natural height. With a natural height of 24, a line
            // height of 36 gives 1.5, while 60 would give 2.5 and is held at 2.0. The floor of 4
            // keeps the divisor from being tiny or zero.
            a.lineSpacingMul = std::clamp(spec.lineHeightPx / std::max(natural, 4.0), 0.7, 2.0);
        }
    }
    return append(view, std::move(a));
}

std::int64_t debugAddImageObject(CanvasView &view, const std::string &path, QPointF at) {
    const std::size_t before = view.document().annotations().size();
    const bool taken = view.drops().handleDroppedURL(std::filesystem::path(path), at);
    const std::size_t after = view.document().annotations().size();
    // A sound (or a movie without video mode) can be taken without a new annotation: only a
    // grown list names a new object.
    if (!taken || after <= before)
        return -1;
    view.update();
    return static_cast<std::int64_t>(after) - 1;
}

} // namespace pictavo::CreationOps
