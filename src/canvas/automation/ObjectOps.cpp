/*
 * Carries out single operations on annotations addressed by their list index. An edit checks the
 * index, copies the annotation, changes the copy, puts it back with store and asks the view to
 * repaint; editAt bundles these steps for changes to plain fields. Refusals come before the first
 * store, so a false result leaves the document as it was. Some operations also select the object
 * or report a selection change, while debugLinkInfo and debugAnchorsDump only read.
 */
#include "canvas/automation/ObjectOps.h"

#include "canvas/CanvasView.h"
#include "canvas/automation/OptionReaders.h"
#include "canvas/geometry/AnnotationGeometry.h"
#include "canvas/interaction/ClippingMasks.h"
#include "canvas/interaction/paths/AnchorPaths.h"
#include "canvas/painters/ShapePainter.h"
#include "document/transform/AnnotationTransform.h"

#include <cmath>

namespace pictavo::ObjectOps {

namespace {

using json = nlohmann::json;

bool valid(const CanvasDocument &doc, std::int64_t index) {
    return index >= 0 && static_cast<std::size_t>(index) < doc.annotations().size();
}

// There is no range check, so valid must have passed first. The reference points into the
// document's list, which is why edits work on a copy.
const Annotation &at(const CanvasDocument &doc, std::int64_t index) {
    return doc.annotations()[static_cast<std::size_t>(index)];
}

void store(CanvasDocument &doc, std::int64_t index, Annotation a) {
    doc.replaceAnnotation(static_cast<std::size_t>(index), std::move(a));
}

// Setting the selection is skipped when the object is already the only one selected.
void selectOnly(CanvasDocument &doc, std::int64_t index) {
    if (doc.selection() != std::set<std::int64_t>{index})
        doc.setSelection({index});
}

void selectionChanged(CanvasDocument &doc) {
    if (doc.onSelectionChanged)
        doc.onSelectionChanged();
}

bool isAnchorTool(Tool t) {
    return ToolInfo::isShape(t);
}

// An anchor shape whose anchors can be edited one by one.
bool editableAnchors(const Annotation &a) {
    return isAnchorTool(a.tool) && (a.shapeAnchors.size() > 2 || !a.vectorSubpaths.empty());
}

// Coordinates are rounded to whole numbers and the list stops at the limit: (12.4, 7.6) is written
// as [12, 8].
json roundedPoints(const std::vector<QPointF> &points, std::size_t limit) {
    json out = json::array();
    for (std::size_t i = 0; i < points.size() && i < limit; ++i)
        out.push_back({std::round(points[i].x()), std::round(points[i].y())});
    return out;
}

// The edit gets a private copy by reference and runs before this returns, so callers may capture
// their arguments by reference.
template <class F> bool editAt(CanvasView &view, std::int64_t index, F &&edit) {
    CanvasDocument &doc = view.document();
    if (!valid(doc, index))
        return false;
    Annotation a = at(doc, index);
    edit(a);
    store(doc, index, std::move(a));
    view.update();
    return true;
}

} // namespace

bool debugClipToObject(CanvasView &view, std::int64_t index, std::int64_t maskIndex) {
    CanvasDocument &doc = view.document();
    if (index == maskIndex || !valid(doc, index) || !valid(doc, maskIndex))
        return false;
    // The links are tried on a copy of the whole list, because the cycle check has to see them in
    // place before the document is touched.
    std::vector<Annotation> proposed = doc.annotations();
    Annotation &mask = proposed[static_cast<std::size_t>(maskIndex)];
    // A mask that already has an id keeps it, since other clipped objects may refer to it.
    const bool newMask = mask.maskUID == 0;
    if (newMask)
        mask.maskUID = ClippingMasks::nextMaskUID(doc.annotations());
    proposed[static_cast<std::size_t>(index)].clipMaskUID = mask.maskUID;
    // A mask clipped, directly or down its chain, by what it would clip draws itself forever.
    if (ClippingMasks::hasClipCycle(proposed))
        return false;
    // The mask goes in before the object, so the object never names a mask id that the document
    // does not hold yet. A mask that had an id is not rewritten.
    if (newMask)
        store(doc, maskIndex, proposed[static_cast<std::size_t>(maskIndex)]);
    store(doc, index, proposed[static_cast<std::size_t>(index)]);
    selectOnly(doc, index);
    view.update();
    selectionChanged(doc);
    return true;
}

bool debugReleaseClip(CanvasView &view, std::int64_t index) {
    CanvasDocument &doc = view.document();
    // A clipMaskUID of 0 means that nothing clips the object, so there is nothing to release.
    if (!valid(doc, index) || at(doc, index).clipMaskUID == 0)
        return false;
    ClippingMasks::clearClip(doc, index);
    view.update();
    selectionChanged(doc);
    return true;
}

bool debugSetMaskShape(CanvasView &view, std::int64_t index, std::int64_t shape) {
    CanvasDocument &doc = view.document();
    if (!valid(doc, index))
        return false;
    Annotation a = at(doc, index);
    a.maskShape = shape;
    // The annotation is copied in here and not moved, because it is still read below.
    store(doc, index, a);
    // Shape 1 with a radius under 8 gets 12 percent of the shorter side: a box of 200 by 100 gets
    // 12. A radius of 8 or more is kept. The box is normalized because start and end may come in
    // either order.
    if (shape == 1 && a.cornerRadius < 8) {
        const QRectF box = QRectF(a.start, a.end).normalized();
        a.cornerRadius = 0.12 * std::min(box.width(), box.height());
        store(doc, index, std::move(a));
    }
    selectOnly(doc, index);
    view.update();
    return true;
}

bool debugSetSilhouette(CanvasView &view, std::int64_t index, const json &opts) {
    CanvasDocument &doc = view.document();
    if (!valid(doc, index) || at(doc, index).tool != Tool::object || !at(doc, index).imagePNG)
        return false;
    // The undo step is recorded after the refusals and before the change, so a refused call leaves
    // none behind.
    view.recordUndo();
    Annotation a = at(doc, index);
    // A number above 0 or the strings "alpha" and "1" choose source 1, other numbers and strings
    // choose 0. A value of another type keeps the present source.
    if (const json *source = OptionReaders::find(opts, "source")) {
        if (source->is_number())
            a.silhouetteSource = source->get<double>() > 0 ? 1 : 0;
        else if (source->is_string())
            a.silhouetteSource =
                source->get<std::string>() == "alpha" || source->get<std::string>() == "1" ? 1 : 0;
    }
    if (const json *c = OptionReaders::find(opts, "color")) {
        std::vector<double> n;
        if (c->is_array())
            for (const json &v : *c)
                if (v.is_number())
                    n.push_back(v.get<double>());
        // One entry that is not a number voids the whole colour, and the old one stays. A missing
        // fourth component means opaque.
        if (c->is_array() && n.size() == c->size() && n.size() >= 3)
            a.silhouetteColor = Color::rgba(n[0], n[1], n[2], n.size() > 3 ? n[3] : 1.0);
    }
    // A row is red, green, blue, position, alpha, so its fourth number is not the alpha as it is
    // in "color". Rows with fewer than three numbers are dropped.
    if (const json *g = OptionReaders::find(opts, "gradient")) {
        if (const auto entries = g->is_array() ? std::optional<json>(*g) : std::nullopt) {
            std::vector<std::vector<double>> rows;
            for (const json &e : *entries) {
                std::vector<double> n;
                if (e.is_array())
                    for (const json &v : e)
                        if (v.is_number())
                            n.push_back(v.get<double>());
                if (n.size() >= 3)
                    rows.push_back(n);
            }
            std::vector<GradientStop> stops;
            const std::size_t count = entries->size();
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const auto &n = rows[i];
                // Without a position of their own the stops are spread evenly: three complete rows
                // get 0, 0.5 and 1. A single entry gets 0, which avoids dividing by zero.
                const double loc = n.size() > 3 ? n[3]
                                   : count < 2  ? 0.0
                                                : double(i) / double(count - 1);
                stops.push_back(GradientStop{{n[0], n[1], n[2], n.size() > 4 ? n[4] : 1.0}, loc});
            }
            // Fewer than two usable stops clear the gradient, so an empty array removes it; a
            // value that is not an array leaves it alone.
            a.silhouetteGradientStops = stops.size() >= 2 ? stops : std::vector<GradientStop>{};
        }
    }
    if (const auto angle = OptionReaders::optionalNumberOrFlag(opts, "gradientAngle"))
        a.silhouetteGradientAngle = *angle;
    // Leaving "enabled" out switches the silhouette on, so passing just a colour is enough. A
    // value that is not a boolean keeps the present state.
    const json *enabled = OptionReaders::find(opts, "enabled");
    if (!enabled)
        a.silhouetteEnabled = true;
    else if (enabled->is_boolean())
        a.silhouetteEnabled = enabled->get<bool>();
    store(doc, index, std::move(a));
    selectionChanged(doc);
    view.update();
    return true;
}

json debugLinkInfo(CanvasView &view, std::int64_t index) {
    const CanvasDocument &doc = view.document();
    if (!valid(doc, index))
        return {{"ok", false}};
    const Annotation &a = at(doc, index);
    return {{"ok", true},
            {"linkedSourceURL", a.linkedSourceURL.toStdString()},
            {"hasSmartPayload", a.smartPayload.has_value()},
            {"videoPath", a.videoObjectPath.toStdString()},
            {"imageBytes", a.imagePNG ? a.imagePNG->size() : 0}};
}

bool debugSetAutoContrast(CanvasView &view, std::int64_t index, bool on) {
    return editAt(view, index, [on](Annotation &a) { a.autoContrastText = on; });
}

bool debugSetKnockout(CanvasView &view, std::int64_t index, bool on) {
    return editAt(view, index, [on](Annotation &a) { a.knockout = on; });
}

bool debugSetColor(CanvasView &view, std::int64_t index, const std::string &text) {
    // Black is the starting value and remains for text that is neither a hex colour nor one of the
    // names below.
    Color color = Color::rgba(0, 0, 0);
    bool hex = false;
    if (text.size() == 7 && text[0] == '#') {
        bool ok = true;
        const unsigned value = QString::fromStdString(text.substr(1)).toUInt(&ok, 16);
        // The digits are checked separately, because the number conversion alone can also accept a
        // prefix such as 0x or surrounding spaces.
        const bool digits =
            text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        if (ok && digits) {
            // Two hex digits make one channel: "#FF8000" gives 255, 128 and 0, thus 1, about 0.502
            // and 0.
            color = Color::rgba(((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0,
                                (value & 0xFF) / 255.0);
            hex = true;
        }
    }
    if (!hex) {
        if (text == "white")
            color = Color::rgba(1, 1, 1);
        else if (text == "red")
            color = Color::systemRed();
        else if (text == "orange")
            color = Color::rgba(0.9, 0.28, 0.12);
    }
    return editAt(view, index, [color](Annotation &a) { a.color = color; });
}

bool debugSetSmartInvert(CanvasView &view, std::int64_t index, std::int64_t mode,
                         double sensitivity, std::int64_t invertStyle, const std::string &fixed) {
    return editAt(view, index, [&](Annotation &a) {
        a.smartInvert.mode = mode;
        a.smartInvert.sensitivity = sensitivity;
        a.smartInvert.invertStyle = invertStyle;
        // An empty name leaves the fixed colour untouched, while an unknown one falls through to
        // the system red.
        if (fixed.empty())
            return;
        if (fixed == "black")
            a.smartInvert.fixedColor = Color::rgba(0, 0, 0);
        else if (fixed == "white")
            a.smartInvert.fixedColor = Color::rgba(1, 1, 1);
        else
            a.smartInvert.fixedColor = Color::systemRed();
    });
}

void debugCenterAnno(CanvasView &view, std::int64_t index, std::optional<double> cx,
                     std::optional<double> cy) {
    CanvasDocument &doc = view.document();
    if (!valid(doc, index))
        return;
    const Annotation &a = at(doc, index);
    const QRectF bounds = AnnotationGeometry::annotationBounds(a);
    // A box without any extent is refused; a level or upright line, with only one side at 0, still
    // has a centre and passes.
    if (!(bounds.width() > 0 || bounds.height() > 0))
        return;
    // A coordinate that is not given leaves its axis alone. With the centre at x 40, a cx of 100
    // moves the annotation by 60.
    const double dx = cx ? *cx - bounds.center().x() : 0;
    const double dy = cy ? *cy - bounds.center().y() : 0;
    store(doc, index, AnnotationTransform::offset(a, dx, dy, true));
    view.update();
}

bool debugConvertAnchors(CanvasView &view, std::int64_t index) {
    CanvasDocument &doc = view.document();
    if (!valid(doc, index))
        return false;
    // An empty result means that the shape has no anchor form, and the document stays unchanged.
    auto converted = AnchorPaths::convertShapeToAnchors(at(doc, index));
    if (!converted)
        return false;
    store(doc, index, std::move(*converted));
    view.update();
    return true;
}

bool debugMoveAnchor(CanvasView &view, std::int64_t index, std::int64_t k, double dx, double dy) {
    CanvasDocument &doc = view.document();
    // k counts in shapeAnchors alone, so a shape whose points are all in subpaths is refused here.
    if (!valid(doc, index) || !editableAnchors(at(doc, index)) || k < 0 ||
        static_cast<std::size_t>(k) >= at(doc, index).shapeAnchors.size())
        return false;
    Annotation a = at(doc, index);
    a.shapeAnchors[static_cast<std::size_t>(k)] += QPointF(dx, dy);
    // The box has to be brought up to date after the move and before storing, so that it fits the
    // new outline.
    AnnotationTransform::resyncShapeBBox(a);
    store(doc, index, std::move(a));
    view.update();
    return true;
}

bool debugCurveShape(CanvasView &view, std::int64_t index) {
    CanvasDocument &doc = view.document();
    if (!valid(doc, index) || !editableAnchors(at(doc, index)))
        return false;
    Annotation a = at(doc, index);
    // The call works as a switch: one tangent component beyond 0.001 makes the shape count as
    // curved, and it is then straightened.
    bool curved = false;
    for (QPointF t : a.shapeTangents)
        curved = curved || std::fabs(t.x()) > 0.001 || std::fabs(t.y()) > 0.001;
    const std::size_t n = a.shapeAnchors.size();
    // This sets the number of tangents to the number of anchors and zeroes them, which by itself
    // is the straight form.
    a.shapeTangents.assign(n, QPointF());
    // Each tangent is a sixth of the way from the previous to the next anchor: neighbours at (0,
    // 0) and (60, 30) give (10, 5). The indices wrap round the ends, and adding n before
    // subtracting 1 keeps the unsigned index from going below zero.
    if (!curved && n > 0)
        for (std::size_t j = 0; j < n; ++j)
            a.shapeTangents[j] =
                (a.shapeAnchors[(j + 1) % n] - a.shapeAnchors[(j + n - 1) % n]) / 6;
    store(doc, index, std::move(a));
    view.update();
    return true;
}

json debugAnchorsDump(CanvasView &view, std::int64_t index) {
    const CanvasDocument &doc = view.document();
    if (!valid(doc, index))
        return {{"err", "range"}};
    const Annotation &a = at(doc, index);
    const bool custom =
        isAnchorTool(a.tool) && (a.shapeAnchors.size() >= 3 || !a.vectorSubpaths.empty());
    json subpaths = json::array();
    // The dump shows at most four subpaths and eight points per list. The separate counts give the
    // full sizes, so a reader can tell when something was cut.
    for (std::size_t i = 0; i < a.vectorSubpaths.size() && i < 4; ++i) {
        const VectorSubpath &s = a.vectorSubpaths[i];
        subpaths.push_back({{"closed", s.closed},
                            {"anchors", roundedPoints(s.anchors, 8)},
                            {"tangents", roundedPoints(s.tangents, 8)},
                            {"tangentsIn", roundedPoints(s.tangentsIn, 8)}});
    }
    return {{"tool", ToolInfo::caseName(a.tool)},
            {"hasCustom", custom},
            {"filled", a.filled},
            {"anchorsN", a.shapeAnchors.size()},
            {"anchors", roundedPoints(a.shapeAnchors, 8)},
            {"tangentsN", a.shapeTangents.size()},
            {"tangents", roundedPoints(a.shapeTangents, 8)},
            {"subpaths", a.vectorSubpaths.size()},
            {"subpathsDetail", subpaths}};
}

bool debugSelectAnchor(CanvasView &view, std::int64_t index, std::int64_t k) {
    CanvasDocument &doc = view.document();
    if (!valid(doc, index) || !editableAnchors(at(doc, index)))
        return false;
    // The annotation itself is not changed; only the selection and the chosen anchor are.
    selectOnly(doc, index);
    doc.selectedAnchor = k;
    view.update();
    return true;
}

bool debugToggleAnchorCurve(CanvasView &view, std::int64_t index, std::int64_t k) {
    CanvasDocument &doc = view.document();
    if (!valid(doc, index) || !editableAnchors(at(doc, index)))
        return false;
    Annotation a = at(doc, index);
    // Here k is a position in this map, which leads to the anchor it stands for, and not directly
    // an index into shapeAnchors as in debugMoveAnchor.
    const auto map = ShapePainter::customAnchorMap(a);
    if (k < 0 || static_cast<std::size_t>(k) >= map.size())
        return false;
    const auto flat = static_cast<std::size_t>(k);
    const QPointF current = AnchorPaths::anchorTangent(a, map[flat]);
    // A tangent within 0.001 on both axes counts as straight and gets the automatic one; any other
    // is set to zero. If the tangent cannot be set, only the local copy was involved and nothing
    // is stored.
    const bool straight = std::fabs(current.x()) <= 0.001 && std::fabs(current.y()) <= 0.001;
    if (!AnchorPaths::setAnchorTangentFlat(
            a, flat, straight ? AnchorPaths::autoTangentAt(a, flat) : QPointF()))
        return false;
    store(doc, index, std::move(a));
    view.update();
    return true;
}

} // namespace pictavo::ObjectOps
