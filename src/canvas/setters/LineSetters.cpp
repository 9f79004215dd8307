/*
 * Changes the properties of line tools in the selection, leaving other tools alone, except that
 * the end width also applies to magnifiers. Sizes, wave, jump and end width go through
 * SelectionStyle::change and so also have a default, while head kinds and the line kind go through
 * apply with an annotation callback only. Converting a line's kind moves its geometry between
 * start, end and points, whose meaning depends on the tool.
 */
#include "canvas/setters/LineSetters.h"

#include "canvas/setters/SelectionStyle.h"
#include "canvas/setters/StyleToolSets.h"
#include "document/presets/NextAnnotationStyle.h"
#include "document/shapes/CalloutGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pictavo::LineSetters {

namespace {
using Style = NextAnnotationStyle;

bool isLine(const Annotation &a) {
    return StyleToolSets::line(a.tool);
}

// The two member pointers must name the same property, one on the annotation and one on the style;
// nothing here checks that they match.
void setLineNumber(SelectionStyle &s, double Annotation::*field, double Style::*def, double value) {
    if (SelectionStyle::rejects({value}))
        return;
    s.change([&](Style &d) { d.*def = value; },
             [&](Annotation &a) {
                 if (isLine(a))
                     a.*field = value;
             });
}
} // namespace

void setHeadStart(SelectionStyle &s, std::int64_t kind) {
    s.apply(true, [=](Annotation &a) {
        if (isLine(a))
            a.headStart = kind;
    });
}

void setHeadEnd(SelectionStyle &s, std::int64_t kind) {
    s.apply(true, [=](Annotation &a) {
        if (isLine(a))
            a.headEnd = kind;
    });
}

void setHeadStartSize(SelectionStyle &s, double size) {
    setLineNumber(s, &Annotation::headStartSize, &Style::styleHeadStartSize, size);
}

void setHeadEndSize(SelectionStyle &s, double size) {
    setLineNumber(s, &Annotation::headEndSize, &Style::styleHeadEndSize, size);
}

void setWaveAmplitude(SelectionStyle &s, double amplitude) {
    setLineNumber(s, &Annotation::waveAmplitude, &Style::styleWaveAmplitude, amplitude);
}

void setLineJump(SelectionStyle &s, bool jump) {
    s.change([&](Style &d) { d.styleLineJump = jump; },
             [=](Annotation &a) {
                 if (isLine(a))
                     a.lineJump = jump;
             });
}

void setWidthEnd(SelectionStyle &s, double width) {
    if (SelectionStyle::rejects({width}))
        return;
    bool capped = false;
    s.change([&](Style &d) { d.styleWidthEnd = width; },
             [&](Annotation &a) {
                 if (!isLine(a) && a.tool != Tool::magnifier)
                     return;
                 // Lines and magnifiers without a monitor keep this huge cap, so min leaves their
                 // width alone.
                 double cap = std::numeric_limits<double>::max();
                 if (a.tool == Tool::magnifier && a.magScope) {
                     const QRectF monitor = CalloutGeometry::magnifierMonitorRect(a);
                     cap = std::max(std::min(monitor.width(), monitor.height()), 2.0);
                 }
                 a.widthEnd = std::min(cap, width);
                 // With a 120 by 80 monitor, a width of 100 is stored as 80 and reported as
                 // capped; 80.005 is also stored as 80 but falls within the 0.01 tolerance.
                 if (a.widthEnd < width - 0.01)
                     capped = true;
             });
    // Told once after the whole selection is written, however many annotations were capped.
    if (capped && s.onStyleLiveUpdate)
        s.onStyleLiveUpdate();
}

void setSelectedLineKind(SelectionStyle &s, Tool kind) {
    s.apply(true, [=](Annotation &a) {
        if (!isLine(a) || a.tool == kind)
            return;
        // Takes the old geometry apart into two ends and the points between them, which the second
        // half rebuilds for the new kind.
        QPointF from = a.start, to = a.end;
        std::vector<QPointF> middle;
        if (a.tool == Tool::leader) {
            // A leader's points include its ends, so they override start and end; a leader without
            // points falls back to those.
            if (!a.points.empty()) {
                from = a.points.front();
                to = a.points.back();
                if (a.points.size() > 2)
                    middle.assign(a.points.begin() + 1, a.points.end() - 1);
            }
        } else if (a.tool == Tool::curve) {
            // A curve's points hold only what lies between start and end.
            middle = a.points;
        }
        a.start = from;
        a.end = to;
        if (kind == Tool::curve) {
            if (middle.empty()) {
                const QPointF d = to - from;
                const QPointF c = (from + to) / 2;
                const double length = std::hypot(d.x(), d.y());
                // The midpoint moves along the line's perpendicular: from (0, 0) to (100, 0) the
                // control point is (50, 18). When the ends practically coincide, the midpoint
                // itself is used.
                middle.push_back(length > 0.001 ? c + 0.18 * QPointF(-d.y(), d.x()) : c);
            }
            a.points = std::move(middle);
        } else if (kind == Tool::leader) {
            // The path must begin and end with the line's ends, as the leader branch above reads
            // them back from there. A curve's control points become corners.
            std::vector<QPointF> path{from};
            path.insert(path.end(), middle.begin(), middle.end());
            path.push_back(to);
            a.points = std::move(path);
        } else {
            // The other kinds have no middle points, so bends and corners are lost and a later
            // change back to a curve starts from the 18% bend.
            a.points.clear();
        }
        // Set last, since the branches above need the old tool to read the points.
        a.tool = kind;
    });
}

} // namespace pictavo::LineSetters
