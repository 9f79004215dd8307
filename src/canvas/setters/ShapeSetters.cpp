/*
 * Sets the properties that belong to particular kinds of annotation, such as corner radii,
 * counters, magnifiers, stars and arcs. Most setters check or limit their value, then pass through
 * SelectionStyle::change so that it lands in the default or in the selected annotations of the
 * matching tool. The simple ones share setOf, which is given the tool test and the two fields.
 * Changes that involve several fields or the rest of the document, such as joining a counter group
 * or giving a magnifier its monitor, have their own code and depend on the order of their steps.
 */
#include "canvas/setters/ShapeSetters.h"

#include "canvas/interaction/ScopeMonitor.h"
#include "canvas/interaction/text/CounterGroupStyle.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/setters/KeyframePropagation.h"
#include "canvas/setters/SelectionStyle.h"
#include "canvas/setters/StyleToolSets.h"
#include "document/presets/NextAnnotationStyle.h"

#include <QRectF>
#include <algorithm>
#include <cmath>

namespace pictavo::ShapeSetters {

namespace {
using Style = NextAnnotationStyle;

// A setter of one field of one kind of annotation, with the same value as the default.
template <class T>
void setOf(SelectionStyle &s, bool (*applies)(Tool), T Annotation::*field, T Style::*def, T value) {
    // T is deduced from both fields and from the value, so the three types must match exactly; a
    // plain int for a 64-bit field does not compile.
    s.change([&](Style &d) { d.*def = value; },
             [&](Annotation &a) {
                 if (applies(a.tool))
                     a.*field = value;
             });
}

template <Tool T> bool is(Tool t) {
    return t == T;
}

QRectF spanned(QPointF a, QPointF b) {
    return QRectF(a, b).normalized();
}
} // namespace

void setCornerRadius(SelectionStyle &s, double radius) {
    if (SelectionStyle::rejects({radius}))
        return;
    s.change([&](Style &d) { d.styleCornerRadius = radius; },
             [=](Annotation &a) {
                 if (StyleToolSets::cornerRadius(a.tool))
                     a.cornerRadius = radius;
                 // Separate corner radii all take the one value: {4, 8, 0, 2} with a radius of 6
                 // becomes {6, 6, 6, 6}.
                 if (a.cornerRadii.size() == 4)
                     std::fill(a.cornerRadii.begin(), a.cornerRadii.end(), radius);
             });
}

void setCalloutOval(SelectionStyle &s, bool oval) {
    setOf(s, is<Tool::callout>, &Annotation::calloutOval, &Style::styleCalloutOval, oval);
}

void setCounterGroup(SelectionStyle &s, std::int64_t group) {
    const std::int64_t g = std::clamp<std::int64_t>(group, 0, 2);
    CanvasDocument &doc = s.document();
    if (s.nothingSelected())
        s.style().styleCounterGroup = g;
    const auto &list = doc.annotations();
    std::optional<std::size_t> firstSelected;
    for (std::int64_t i : doc.selection())
        if (i >= 0 && std::size_t(i) < list.size() && list[std::size_t(i)].tool == Tool::counter) {
            firstSelected = std::size_t(i);
            break;
        }
    // Returning before apply() avoids an undo step when no counter is selected.
    if (!firstSelected) {
        s.requestRedisplay();
        return;
    }
    // The group's look as it was before anyone joined it.
    std::optional<Annotation> joined;
    // Must be looked up before apply() moves the selection into the group, or a newcomer with a
    // lower index could be taken for a member. The annotation is copied because the list is about
    // to change.
    for (const Annotation &a : list)
        if (a.tool == Tool::counter && a.counterGroup == g) {
            joined = a;
            break;
        }
    // Syncing is off here: apply() would spread the look of the lowest selected counter over the
    // group, while newcomers are meant to adopt the group's look.
    s.apply(false, [=](Annotation &a) {
        if (a.tool == Tool::counter)
            a.counterGroup = g;
    });
    // If counters 3 and 5 join a group that holds counter 0, they take the look of 0; if the group
    // was empty, 5 takes the look of 3.
    CounterGroupStyle::sync(doc, joined ? *joined : doc.annotations()[*firstSelected]);
    // Start numbers are kept per group, so the counters are renumbered once membership is final.
    doc.renumberCounters();
    s.requestRedisplay();
}

void setCounterScale(SelectionStyle &s, double scale) {
    if (SelectionStyle::rejects({scale}))
        return;
    const double v = std::max(scale, 0.2);
    // The final `false` keeps the scale to the selected counters, without passing it on to their
    // groups.
    s.change([&](Style &d) { d.styleCounterScale = v; },
             [=](Annotation &a) {
                 if (a.tool == Tool::counter)
                     a.counterScale = v;
             },
             false);
}

void setCounterNumberStyle(SelectionStyle &s, std::int64_t style) {
    setOf(s, is<Tool::counter>, &Annotation::counterNumberStyle, &Style::styleCounterNumberStyle,
          std::clamp<std::int64_t>(style, 0, 3));
}

void setCounterShape(SelectionStyle &s, std::int64_t shape) {
    const std::int64_t k = std::clamp<std::int64_t>(shape, 0, 3);
    // Shapes 1 and 3 both count as square for a counter, but only 1 does for a spotlight or
    // magnifier. Shape 3 therefore sets a counter's isSquare and clears a magnifier's.
    const bool square = k == 1 || k == 3;
    s.change(
        [&](Style &d) {
            d.styleCounterShape = k;
            d.styleIsSquare = square;
        },
        [=](Annotation &a) {
            if (a.tool == Tool::counter) {
                a.counterShape = k;
                a.isSquare = square;
            } else if (a.tool == Tool::spotlight || a.tool == Tool::magnifier) {
                a.isSquare = k == 1;
            }
        });
}

void setMagnifierMagnification(SelectionStyle &s, double magnification) {
    if (SelectionStyle::rejects({magnification}))
        return;
    setOf(s, is<Tool::magnifier>, &Annotation::magnification, &Style::styleMagnification,
          std::max(magnification, 1.0));
}

void applyMagnifierScope(Annotation &a, bool on, QSizeF documentSize) {
    if (a.tool != Tool::magnifier)
        return;
    a.magScope = on;
    // Switching off leaves the monitor's corners in place, so switching on again finds the same
    // monitor.
    if (!on)
        return;
    const QRectF lens = spanned(a.start, a.end);
    QRectF monitor = spanned(a.magMonitorStart, a.magMonitorEnd);
    // A monitor this small counts as not placed yet; the document's size is needed to find a spot
    // for it.
    if (monitor.width() <= 5 || monitor.height() <= 5) {
        monitor = placeScopeMonitorRect(lens, documentSize);
    } else {
        // Keep the monitor's area and centre, with the lens's proportions.
        const double aspect =
            std::max(lens.height() <= 1 ? lens.width() : lens.width() / lens.height(), 0.05);
        const double height = monitor.height() <= 1 ? 1 : monitor.height();
        // A near match is left alone, so repeated calls do not make the monitor drift.
        if (std::abs(aspect - monitor.width() / height) > 0.01) {
            // With w / h = aspect and w * h = area, w is the root of aspect * area. A 100 x 50
            // lens has aspect 2, so a 50 x 100 monitor becomes 100 x 50 around the same centre.
            const double w = std::sqrt(aspect * monitor.width() * monitor.height());
            const double h = w / aspect;
            const QPointF c = monitor.center();
            monitor = QRectF(c.x() - w / 2, c.y() - h / 2, w, h);
        }
    }
    a.magMonitorStart = monitor.topLeft();
    a.magMonitorEnd = monitor.bottomRight();
    // Only a second outline thinner than 0.5 is filled in from the first, so one that was already
    // set survives.
    if (a.outline2Width < 0.5) {
        a.outline2Width = a.outlineWidth;
        a.outline2Color = a.outlineColor;
        a.outline2Kind = a.outlineKind;
    }
    // Gives the connector a visible width when it has practically none.
    if (a.lineWidth < 0.5)
        a.lineWidth = 3;
}

void setMagnifierScope(SelectionStyle &s, bool on) {
    // Read once and captured by value, since the mutation receives just the annotation.
    const QSizeF size = s.documentSize();
    s.change([&](Style &d) { d.styleMagnifierScope = on; },
             [=](Annotation &a) { applyMagnifierScope(a, on, size); });
}

void setIconStrokeWidth(SelectionStyle &s, double width) {
    if (!SelectionStyle::rejects({width}))
        setOf(s, is<Tool::object>, &Annotation::iconStrokeWidth, &Style::styleIconStrokeWidth,
              width);
}

void setSmoothing(SelectionStyle &s, double smoothing) {
    if (!SelectionStyle::rejects({smoothing}))
        setOf(s, is<Tool::pencil>, &Annotation::smoothing, &Style::styleSmoothing, smoothing);
}

// Whole numbers cannot be NaN or infinite, so this setter and the other integer ones need no
// rejects() test.
void setStarPoints(SelectionStyle &s, std::int64_t points) {
    setOf(s, is<Tool::star>, &Annotation::starPoints, &Style::styleStarPoints, points);
}

void setStarInnerRatio(SelectionStyle &s, double ratio) {
    if (!SelectionStyle::rejects({ratio}))
        setOf(s, is<Tool::star>, &Annotation::starInnerRatio, &Style::styleStarInnerRatio, ratio);
}

void setPolygonSides(SelectionStyle &s, std::int64_t sides) {
    setOf(s, is<Tool::polygon>, &Annotation::polygonSides, &Style::stylePolygonSides, sides);
}

void setPointRadius(SelectionStyle &s, double radius) {
    if (SelectionStyle::rejects({radius}))
        return;
    // Three tools share this radius, so a lambda takes the place of is<>; the unary plus turns it
    // into the plain function pointer setOf expects.
    setOf(
        s, +[](Tool t) { return t == Tool::triangle || t == Tool::star || t == Tool::polygon; },
        &Annotation::pointRadius, &Style::stylePointRadius, radius);
}

void setArcStart(SelectionStyle &s, double degrees) {
    if (!SelectionStyle::rejects({degrees}))
        setOf(s, is<Tool::ellipse>, &Annotation::arcStart, &Style::styleArcStart, degrees);
}

void setArcEnd(SelectionStyle &s, double degrees) {
    if (!SelectionStyle::rejects({degrees}))
        setOf(s, is<Tool::ellipse>, &Annotation::arcEnd, &Style::styleArcEnd, degrees);
}

void setTriangleDir(SelectionStyle &s, std::int64_t direction) {
    setOf(s, is<Tool::triangle>, &Annotation::triangleDir, &Style::styleTriangleDir, direction);
}

void setSelectedShape(SelectionStyle &s, Tool shape) {
    s.apply(true, [=](Annotation &a) {
        // Both the old and the new tool must be shapes. Nothing but the tool changes, so a star
        // turned into a polygon still has its starPoints if it is turned back.
        if (ToolInfo::isShape(a.tool) && ToolInfo::isShape(shape))
            a.tool = shape;
    });
}

void setSpotlightOpacity(SelectionStyle &s, double opacity) {
    if (SelectionStyle::rejects({opacity}))
        return;
    s.apply(true, [=](Annotation &a) {
        if (a.tool == Tool::spotlight)
            a.opacity = opacity;
    });
    // Runs after apply(), which has by then recorded the undo step unless a gesture holds one.
    // Opacity is also a keyframe field, so the annotation's own value is not the only one to
    // update.
    KeyframePropagation::propagateStaticFieldToKeys(s.document(), opacity, &AnimKeyframe::opacity);
}

} // namespace pictavo::ShapeSetters
