/*
 * Writes the drawing pen's width, text size and colour, and edits counter numbering and the bends
 * of a line. The three pen setters write through the references in Pen first and look at the
 * selection afterwards, so the pen changes even when no annotation does. Width and text size reach
 * annotations through SelectionStyle::apply, which takes care of the undo step; the other setters
 * call recordUndo themselves, ahead of their changes to the document. An open text editor keeps
 * its own spec in the session, so text size and colour are handed to it separately.
 */
#include "canvas/setters/PenSetters.h"

#include "canvas/layout/CardLayout.h"

#include "canvas/interaction/text/CounterGroupStyle.h"
#include "canvas/interaction/text/TextEditingSession.h"
#include "canvas/setters/SelectionStyle.h"
#include "canvas/setters/StyleToolSets.h"
#include "canvas/state/CanvasDocument.h"
#include "document/geometry/LineCentre.h"
#include "document/presets/NextAnnotationStyle.h"

#include <QRectF>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

namespace pictavo::PenSetters {

namespace {

// Selected indices that are inside the list, ascending.
std::vector<std::size_t> penSettersValidSelection(const CanvasDocument &doc) {
    std::vector<std::size_t> out;
    for (std::int64_t i : doc.selection())
        if (i >= 0 && std::size_t(i) < doc.annotations().size())
            out.push_back(std::size_t(i));
    return out;
}

// The widest a scoped magnifier's connector may be: the short side of its lens and, unless it is
// tapered, of its monitor; never below 2. A monitor of 5 points or less on a side stands in
// for the one the canvas would place beside the lens.
double penSettersMagnifierCap(const Annotation &a) {
    const QRectF lens = QRectF(a.start, a.end).normalized();
    QRectF monitor = QRectF(a.magMonitorStart, a.magMonitorEnd).normalized();
    // The replacement is at least twice the lens on both sides, so in that case the lens alone
    // decides the cap.
    if (!(monitor.width() > 5 && monitor.height() > 5))
        monitor = QRectF(lens.right() + 24, lens.top(), std::max(2 * lens.width(), 24.0),
                         std::max(2 * lens.height(), 24.0));
    const double lensSide = std::min(lens.width(), lens.height());
    // A 100 x 60 lens with a 200 x 40 monitor gives 40, or 60 when tapered.
    const double side = a.dashStyle == 3
                            ? lensSide
                            : std::min(lensSide, std::min(monitor.width(), monitor.height()));
    return std::max(2.0, side);
}

} // namespace

void setStrokeWidth(SelectionStyle &s, Pen pen, double width) {
    // Tested before the pen is written, so a NaN or an infinity leaves the pen's width as it was
    // too.
    if (SelectionStyle::rejects({width}))
        return;
    pen.strokeWidth = width;
    // The pen's width is the next annotation's: the text being typed keeps its own.
    const bool nothingSelected = s.nothingSelected();
    bool capped = false;
    SelectionStyle::Reach reach{false, false,
                                [](const Annotation &a) { return a.tool != Tool::text; }};
    // `capped` is captured by reference and read further down; this works because apply() runs the
    // mutation before it returns.
    s.apply(reach, [width, &capped](Annotation &a) {
        const double cap = a.tool == Tool::magnifier && a.magScope
                               ? penSettersMagnifierCap(a)
                               : std::numeric_limits<double>::infinity();
        a.lineWidth = std::min(width, cap);
        // The 0.01 margin ignores a negligible cut: 30 under a cap of 20 counts as capped, 20.005
        // does not.
        if (a.lineWidth < width - 0.01)
            capped = true;
    });
    // apply() asks for a redraw only when there is a selection, so the empty case asks here.
    if (nothingSelected)
        s.requestRedisplay();
    if (capped && s.onStyleLiveUpdate)
        s.onStyleLiveUpdate();
}

void setTextSize(SelectionStyle &s, Pen pen, double size) {
    if (SelectionStyle::rejects({size}))
        return;
    const double v = std::min(size, 1000.0);
    pen.textSize = v;
    TextEditingSession *session = s.session();
    // The main editor is looked at first; a callout's editor takes the size only while it also has
    // the index of its callout. The hooks may be unset, hence the tests.
    if (session && session->mainOpen()) {
        session->editingFontSize = v;
        session->editingSpec.fontSize = v;
        if (session->hooks.reconfigureMain)
            session->hooks.reconfigureMain();
    } else if (session && session->calloutOpen() && session->editingCalloutIndex) {
        session->editingFontSize = v;
        session->editingSpec.fontSize = v;
        if (session->hooks.refitCallout)
            session->hooks.refitCallout();
    }
    CanvasDocument &doc = s.document();
    const auto bearsText = [](const Annotation &a) {
        return a.tool == Tool::text || a.tool == Tool::callout;
    };
    const std::vector<std::size_t> selected = penSettersValidSelection(doc);
    // apply() records its undo step before it filters by tool, so going on without a text or
    // callout would leave a step that changes nothing. An empty selection returns here as well.
    if (std::none_of(selected.begin(), selected.end(),
                     [&](std::size_t at) { return bearsText(doc.annotations()[at]); }))
        return;
    // The text being typed took the size above, in screen points.
    const double scale = session ? session->scale() : std::max(doc.layout().contentScale, 0.05);
    // At scale 2 a size of 24 on screen is stored as 12, so it still shows as 24.
    s.apply(SelectionStyle::Reach{false, false, bearsText},
            [size = v / scale](Annotation &a) { a.fontSize = size; });
}

void applyColor(SelectionStyle &s, Pen pen, const Color &color) {
    pen.color = color;
    CanvasDocument &doc = s.document();
    // With nothing selected the next annotation's default stroke loses its gradient and kind, as
    // stroke-paint tools do below, so that the plain colour is what it draws with.
    if (doc.selection().empty()) {
        s.style().styleStrokeGradient = -1;
        s.style().styleStrokeKind = 0;
    } else {
        // Inside a gesture that already holds its step (a pick that also switches the stroke
        // on), the change joins that step.
        if (!doc.coalescingEdit)
            doc.recordUndo();
        // try_emplace keeps the first counter met in each group, and the selection is ascending,
        // so the lowest selected one speaks for its group.
        std::map<std::int64_t, Annotation> representatives;
        for (std::size_t at : penSettersValidSelection(doc)) {
            Annotation a = doc.annotations()[at];
            // A scoped magnifier's `color` is left untouched here.
            if (a.tool == Tool::magnifier && a.magScope) {
                a.fillColor = color;
            } else {
                a.color = color;
                if (StyleToolSets::strokePaint(a.tool)) {
                    a.strokeGradient = -1;
                    a.strokeGradientStops.clear();
                    a.strokeKind = 0;
                    a.strokeMeshSpec.reset();
                }
            }
            doc.replaceAnnotation(at, a);
            if (a.tool == Tool::counter)
                representatives.try_emplace(a.counterGroup, a);
        }
        // Runs after the loop, when the selected counters have their new colour, so a sync cannot
        // be undone by a later step of the loop.
        for (const auto &[group, representative] : representatives)
            CounterGroupStyle::sync(doc, representative);
    }
    TextEditingSession *session = s.session();
    // Unlike SelectionStyle::apply, this recolours the text being typed even when annotations are
    // selected.
    if (session && session->editor() != TextEditingSession::Editor::none) {
        session->editingSpec.color = color;
        if (session->mainOpen() && session->hooks.reconfigureMain)
            session->hooks.reconfigureMain();
        else if (session->calloutOpen() && session->hooks.refitCallout)
            session->hooks.refitCallout();
    }
    s.requestRedisplay();
    if (doc.onAnnotationEdited)
        doc.onAnnotationEdited();
}

void setCounterStartNumber(SelectionStyle &s, const std::optional<Annotation> &representative,
                           std::int64_t number) {
    CanvasDocument &doc = s.document();
    // The clamped group indexes the three-entry list below, so an out-of-range group falls to the
    // nearest end: 7 becomes 2.
    const std::int64_t group = std::clamp<std::int64_t>(
        representative ? representative->counterGroup : s.style().styleCounterGroup, 0, 2);
    // The step holds the numbering as it was, so that undo brings the old numbers back.
    doc.recordUndo();
    // Must come before the indexed write, as the list may be shorter than three. Groups without an
    // entry start at 1.
    if (doc.counterStartNumbers.size() < 3)
        doc.counterStartNumbers.resize(3, 1);
    doc.counterStartNumbers[std::size_t(group)] = std::max<std::int64_t>(number, 0);
    // Follows the write, so that the counters are numbered from the new start.
    doc.renumberCounters();
    s.requestRedisplay();
}

void setCounterPositionOrder(SelectionStyle &s, bool byPosition) {
    CanvasDocument &doc = s.document();
    doc.recordUndo();
    // The flag has to be set before the counters are renumbered, or they would keep the previous
    // order.
    doc.counterPositionOrder = byPosition;
    doc.renumberCounters();
    s.requestRedisplay();
}

std::optional<Tool> setControlPointCount(SelectionStyle &s, std::int64_t count) {
    CanvasDocument &doc = s.document();
    if (doc.selection().empty())
        return std::nullopt;
    // Only the lowest selected index is examined: if it is not a line the result is none, even
    // when a later one is.
    const std::int64_t index = *doc.selection().begin();
    if (index < 0 || std::size_t(index) >= doc.annotations().size())
        return std::nullopt;
    const auto at = std::size_t(index);
    Annotation a = doc.annotations()[at];
    if (!StyleToolSets::line(a.tool))
        return std::nullopt;
    // Negative counts become 0 before the cast, which would otherwise wrap them to a huge size.
    const std::size_t n = std::size_t(std::max<std::int64_t>(count, 0));
    const bool leaderWithPoints = a.tool == Tool::leader && a.points.size() >= 2;
    bool changes = false;
    // A curve without stored points counts as having one control. A leader's points include both
    // ends, so 2 bends mean 4 points. Any other line has no bends, so only a count above 0 changes
    // it.
    if (a.tool == Tool::curve)
        changes = a.points.empty() ? n != 1 : n != a.points.size();
    else if (leaderWithPoints)
        changes = a.points.size() != n + 2;
    else
        changes = n != 0;
    // Leaves before recordUndo, so asking for the present count adds no undo step and keeps the
    // tangents.
    if (!changes)
        return a.tool;

    doc.recordUndo();
    a.curveTangents.clear();
    const QPointF S = leaderWithPoints ? a.points.front() : a.start;
    const QPointF E = leaderWithPoints ? a.points.back() : a.end;
    const double L = std::hypot(E.x() - S.x(), E.y() - S.y());
    const double offset = std::max(0.12 * L, 20.0);
    // Unit vector at right angles to the chord. When both ends coincide it is zero, which avoids a
    // division by 0 and puts new bends on that point.
    const QPointF normal = L > 0 ? QPointF(-(E.y() - S.y()), E.x() - S.x()) / L : QPointF();
    // Each new bend halves the way from the previous one to the end and leans to the other side.
    const auto grow = [&](std::vector<QPointF> bends) {
        QPointF previous = S;
        for (std::size_t i = 0; bends.size() < n; ++i) {
            // From (0,0) to (100,0) the offset is max(12, 20) = 20 and the normal (0,1), so two
            // new bends land at (50,20) and then (75,-10).
            const QPointF p = (previous + E) / 2 + (i % 2 == 0 ? offset : -offset) * normal;
            bends.push_back(p);
            previous = p;
        }
        // Lowering the count skips the loop and drops bends from the end of the list; the first n
        // stay where they are.
        bends.resize(n);
        return bends;
    };
    if (n == 0) {
        a.tool = Tool::line;
        // S and E may come from a leader's points, so the ends are written back before those
        // points are cleared.
        a.start = S;
        a.end = E;
        a.points.clear();
    } else if (a.tool == Tool::curve) {
        std::vector<QPointF> controls;
        for (const Vec2 &c : LineCentre::curveControls(a))
            controls.emplace_back(c.x, c.y);
        a.points = grow(std::move(controls));
    } else {
        std::vector<QPointF> bends;
        // Strips the two end points, which are not bends; at least two points are known to exist
        // here.
        if (leaderWithPoints)
            bends.assign(a.points.begin() + 1, a.points.end() - 1);
        std::vector<QPointF> path{S};
        for (const QPointF &p : grow(std::move(bends)))
            path.push_back(p);
        path.push_back(E);
        a.points = std::move(path);
        // Start and end repeat the first and last point of the path, so the two descriptions of
        // the line agree.
        a.start = S;
        a.end = E;
        a.tool = Tool::leader;
    }
    doc.replaceAnnotation(at, a);
    s.requestRedisplay();
    return a.tool;
}

} // namespace pictavo::PenSetters
