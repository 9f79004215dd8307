/*
 * Writes opacity, dash, cap and stroke paint settings through `s.change`, whose first callback
 * sets the default style and whose second edits an annotation. Setters that take a double return
 * early when `SelectionStyle::rejects` turns the value down, before either callback is handed
 * over. Where a setting suits only some tools, the second callback filters by tool. The paint
 * setters give the annotation a kind number, 1 for gradient, 2 for mesh and 3 for image, with the
 * data of that kind, and leave the data of the other kinds in place.
 */
#include "canvas/setters/StrokeSetters.h"

#include "canvas/setters/KeyframePropagation.h"
#include "canvas/setters/SelectionStyle.h"
#include "canvas/setters/StyleToolSets.h"
#include "document/presets/NextAnnotationStyle.h"

#include <algorithm>

namespace pictavo::StrokeSetters {

namespace {
using Style = NextAnnotationStyle;
// Gradient number that goes with custom stops: the stops setter writes both together, while
// `setStrokeGradient` clears the stops.
constexpr std::int64_t customGradient = 1000000;

bool paints(const Annotation &a) {
    return StyleToolSets::strokePaint(a.tool);
}
} // namespace

void setOpacity(SelectionStyle &s, double opacity) {
    if (SelectionStyle::rejects({opacity}))
        return;
    s.change([&](Style &d) { d.styleOpacity = opacity; },
             [=](Annotation &a) { a.opacity = opacity; });
    // Keyframes hold an opacity of their own, so writing the annotation's field alone would not
    // reach them.
    KeyframePropagation::propagateStaticFieldToKeys(s.document(), opacity, &AnimKeyframe::opacity);
}

void setColorOpacity(SelectionStyle &s, double opacity) {
    if (SelectionStyle::rejects({opacity}))
        return;
    s.change(
        [&](Style &d) {
            // The default style does not say which tool comes next, so both fields take the value;
            // the annotation callback can choose by tool.
            d.styleStrokeOpacity = opacity;
            d.styleOpacity = opacity;
        },
        [=](Annotation &a) {
            // At 0.5, a magnifier with `magScope` on gets `strokeOpacity` 0.5 and keeps its
            // `opacity`; with it off, `opacity` becomes 0.5.
            if (ToolInfo::isShape(a.tool) || (a.tool == Tool::magnifier && a.magScope))
                a.strokeOpacity = opacity;
            else
                a.opacity = opacity;
        });
}

void setStrokeOpacity(SelectionStyle &s, double opacity) {
    if (SelectionStyle::rejects({opacity}))
        return;
    s.change([&](Style &d) { d.styleStrokeOpacity = opacity; },
             [=](Annotation &a) {
                 if (ToolInfo::isShape(a.tool))
                     a.strokeOpacity = opacity;
             });
}

void setDashed(SelectionStyle &s, bool dashed) {
    s.change([&](Style &d) { d.styleDashed = dashed; }, [=](Annotation &a) { a.dashed = dashed; });
}

void setDashStyle(SelectionStyle &s, std::int64_t style) {
    // Read before the change and captured by value, because the annotation callback has no access
    // to the default style.
    const double defaultEnd = s.style().styleWidthEnd;
    s.change(
        [&](Style &d) {
            d.styleDashStyle = style;
            d.styleDashed = style == 1;
        },
        [=](Annotation &a) {
            a.dashStyle = style;
            // Styles 2 and 3 turn `dashed` off, so that flag alone cannot tell a dotted or tapered
            // stroke from a solid one.
            a.dashed = style == 1;
            // An end width of 6 stays 6; 0 or less takes the default.
            if (style == 3 && a.widthEnd <= 0)
                a.widthEnd = defaultEnd;
        });
}

void setDashGap(SelectionStyle &s, double gap) {
    if (SelectionStyle::rejects({gap}))
        return;
    s.change([&](Style &d) { d.styleDashGap = gap; },
             [=](Annotation &a) {
                 if (paints(a))
                     a.dashGap = gap;
             });
}

void setStrokeEnabled(SelectionStyle &s, bool enabled) {
    s.change([&](Style &d) { d.styleStrokeEnabled = enabled; },
             [=](Annotation &a) {
                 if (ToolInfo::isShape(a.tool) || a.tool == Tool::text) {
                     a.strokeEnabled = enabled;
                 } else if (a.tool == Tool::pencil || StyleToolSets::line(a.tool)) {
                     // With an outline of 0.5, turning the stroke off makes the outline 4; turning
                     // the stroke on again leaves it at 4.
                     a.strokeEnabled = enabled;
                     // A line without its stroke still shows its outline.
                     if (!enabled && a.outlineWidth < 1)
                         a.outlineWidth = 4;
                 }
             });
}

void setStrokeGradient(SelectionStyle &s, std::int64_t gradient) {
    s.change(
        [&](Style &d) {
            d.styleStrokeGradient = gradient;
            d.styleStrokeGradientStops.clear();
            d.styleStrokeKind = 1;
        },
        [=](Annotation &a) {
            if (!paints(a))
                return;
            a.strokeGradient = gradient;
            a.strokeGradientStops.clear();
            a.strokeKind = 1;
            // Picking a paint switches a disabled stroke back on; the default's enabled flag is
            // not touched.
            a.strokeEnabled = true;
        });
}

void setStrokeGradientStops(SelectionStyle &s, const std::vector<GradientStop> &stops) {
    s.change(
        [&](Style &d) {
            d.styleStrokeGradient = customGradient;
            d.styleStrokeGradientStops = stops;
        },
        [&](Annotation &a) {
            if (!paints(a))
                return;
            a.strokeGradient = customGradient;
            // `stops` is captured by reference and copied here, so the callback must run while the
            // caller's vector is alive.
            a.strokeGradientStops = stops;
            a.strokeKind = 1;
            a.strokeEnabled = true;
        });
}

void setStrokeBlur(SelectionStyle &s, double blur) {
    if (SelectionStyle::rejects({blur}))
        return;
    const double v = std::max(blur, 0.0);
    s.change([&](Style &d) { d.styleStrokeBlur = v; },
             [=](Annotation &a) {
                 if (paints(a))
                     a.strokeBlur = v;
             });
}

void setStrokeBrightness(SelectionStyle &s, double brightness) {
    if (SelectionStyle::rejects({brightness}))
        return;
    const double v = std::clamp(brightness, -1.0, 1.0);
    s.change([&](Style &d) { d.styleStrokeBrightness = v; },
             [=](Annotation &a) {
                 if (paints(a))
                     a.strokeBrightness = v;
             });
}

void setStrokeMeshSpec(SelectionStyle &s, const std::optional<MeshSpec> &spec) {
    s.change(
        [&](Style &d) {
            d.styleStrokeKind = 2;
            d.styleStrokeMeshSpec = spec;
        },
        [&](Annotation &a) {
            if (!paints(a))
                return;
            a.strokeKind = 2;
            // An empty `spec` still selects the mesh kind and clears the stored spec, while
            // `strokeMesh` keeps its number.
            a.strokeMeshSpec = spec;
            a.strokeEnabled = true;
        });
}

void setStrokeMesh(SelectionStyle &s, std::int64_t mesh) {
    s.change(
        [&](Style &d) {
            d.styleStrokeKind = 2;
            d.styleStrokeMesh = mesh;
            d.styleStrokeMeshSpec.reset();
        },
        [=](Annotation &a) {
            if (!paints(a))
                return;
            a.strokeKind = 2;
            a.strokeMesh = mesh;
            // Without the reset, an earlier custom spec would stay beside the newly chosen mesh
            // number.
            a.strokeMeshSpec.reset();
            a.strokeEnabled = true;
        });
}

void setStrokeImage(SelectionStyle &s, std::int64_t image) {
    s.change(
        [&](Style &d) {
            d.styleStrokeKind = 3;
            d.styleStrokeImage = image;
        },
        [=](Annotation &a) {
            if (!paints(a))
                return;
            a.strokeKind = 3;
            a.strokeImage = image;
            a.strokeEnabled = true;
        });
}

void setLineCapRound(SelectionStyle &s, bool round) {
    s.change([&](Style &d) { d.styleLineCapRound = round; },
             [=](Annotation &a) {
                 if (paints(a))
                     a.lineCapRound = round;
             });
}

} // namespace pictavo::StrokeSetters
