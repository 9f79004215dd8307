/*
 * Writes the fill properties of annotations by handing SelectionStyle::change two callbacks, one
 * that edits the next annotation's style and one that edits an annotation. Number setters ask
 * SelectionStyle::rejects first and return before either side is written. The annotation callback
 * tests the tool, so in a mixed selection the annotations a property doesn't suit stay as they
 * were. Setters that choose a paint write its kind (0 colour, 1 gradient, 2 mesh, 3 image)
 * together with that paint's own fields, and largely leave the values of the other paints stored.
 */
#include "canvas/setters/FillSetters.h"

#include "canvas/setters/SelectionStyle.h"
#include "canvas/setters/StyleToolSets.h"
#include "document/presets/NextAnnotationStyle.h"

#include <algorithm>

namespace pictavo::FillSetters {

namespace {
using Style = NextAnnotationStyle;
// Stored as the gradient number whenever explicit stops are written, in place of a swatch number.
// OutlineSetters.cpp defines the same value for outlines, so the two must change together if they
// are to stay equal.
constexpr std::int64_t customGradient = 1000000;

// Gate for the filled switch, the pattern with its scale and angle, and the grain. The paint,
// opacity, blur and brightness setters use fills() instead.
bool shape(const Annotation &a) {
    return ToolInfo::isShape(a.tool);
}
bool fills(const Annotation &a) {
    return StyleToolSets::fill(a.tool);
}
} // namespace

// Only the flag changes. Colour, gradient, mesh and image stay stored, so switching the fill off
// and on again keeps the paint.
void setFilled(SelectionStyle &s, bool filled) {
    s.change([&](Style &d) { d.styleFilled = filled; },
             [=](Annotation &a) {
                 if (shape(a))
                     a.filled = filled;
             });
}

// An accepted opacity is stored as given; there is no clamp here, unlike blur and brightness.
void setFillOpacity(SelectionStyle &s, double opacity) {
    if (SelectionStyle::rejects({opacity}))
        return;
    s.change([&](Style &d) { d.styleFillOpacity = opacity; },
             [=](Annotation &a) {
                 if (fills(a))
                     a.fillOpacity = opacity;
             });
}

void setFillPattern(SelectionStyle &s, std::int64_t pattern) {
    s.change([&](Style &d) { d.styleFillPattern = pattern; },
             [=](Annotation &a) {
                 if (!shape(a))
                     return;
                 a.fillPattern = pattern;
                 // Pattern 3 on an unfilled red shape turns the fill on and keeps the red; with no
                 // colour it becomes white. Pattern 0 never changes the flag, and a shape already
                 // filled without a colour, by a gradient for instance, isn't given one.
                 if (pattern != 0 && !a.filled) {
                     a.filled = true;
                     if (!a.fillColor)
                         a.fillColor = Color::rgba(1, 1, 1);
                 }
             });
}

void setPatternScale(SelectionStyle &s, double scale) {
    if (SelectionStyle::rejects({scale}))
        return;
    s.change([&](Style &d) { d.stylePatternScale = scale; },
             [=](Annotation &a) {
                 if (shape(a))
                     a.patternScale = scale;
             });
}

void setPatternAngle(SelectionStyle &s, double angle) {
    if (SelectionStyle::rejects({angle}))
        return;
    s.change([&](Style &d) { d.stylePatternAngle = angle; },
             [=](Annotation &a) {
                 if (shape(a))
                     a.patternAngle = angle;
             });
}

void setGrainAmount(SelectionStyle &s, double grain) {
    if (SelectionStyle::rejects({grain}))
        return;
    s.change([&](Style &d) { d.styleGrain = grain; },
             [=](Annotation &a) {
                 if (shape(a))
                     a.grain = grain;
             });
}

void setFillColorStyle(SelectionStyle &s, const std::optional<Color> &color) {
    s.change(
        [&](Style &d) {
            d.styleFillColor = color;
            // The style's flag follows the colour both ways, so no colour means the next
            // annotation starts unfilled. On an annotation a colour can only turn the flag on.
            d.styleFilled = color.has_value();
            d.styleFillGradient = -1;
            d.styleFillKind = 0;
        },
        [=](Annotation &a) {
            if (!fills(a))
                return;
            a.fillColor = color;
            a.fillGradient = -1;
            a.fillKind = 0;
            // Kind 0 no longer uses a mesh, so the explicit one is dropped; the swatch number in
            // fillMesh stays.
            a.fillMeshSpec.reset();
            if (color)
                a.filled = true;
        });
}

void setFillGradient(SelectionStyle &s, std::int64_t gradient) {
    s.change(
        [&](Style &d) {
            d.styleFillGradient = gradient;
            d.styleFillGradientStops.clear();
            d.styleFillKind = 1;
        },
        [=](Annotation &a) {
            if (!fills(a))
                return;
            a.fillGradient = gradient;
            // Stops left from a custom gradient belong to customGradient, not to a swatch, so they
            // go when the number changes.
            a.fillGradientStops.clear();
            a.fillKind = 1;
            // With -1 the kind still becomes 1, but the flag keeps its value: an unfilled
            // annotation stays unfilled and a filled one stays filled.
            if (gradient >= 0)
                a.filled = true;
        });
}

void setFillGradientStops(SelectionStyle &s, const std::vector<GradientStop> &stops) {
    s.change(
        [&](Style &d) {
            d.styleFillGradient = customGradient;
            d.styleFillGradientStops = stops;
            d.styleFillKind = 1;
        },
        [&](Annotation &a) {
            if (!fills(a))
                return;
            a.fillGradient = customGradient;
            a.fillGradientStops = stops;
            a.fillKind = 1;
            a.filled = true;
        });
}

void setFillBlur(SelectionStyle &s, double blur) {
    if (SelectionStyle::rejects({blur}))
        return;
    // The check above has to come first, since max would turn minus infinity into an ordinary 0. A
    // blur of -3 is stored as 0 on both sides.
    const double v = std::max(blur, 0.0);
    s.change([&](Style &d) { d.styleFillBlur = v; },
             [=](Annotation &a) {
                 if (fills(a))
                     a.fillBlur = v;
             });
}

void setFillBrightness(SelectionStyle &s, double brightness) {
    if (SelectionStyle::rejects({brightness}))
        return;
    // Clamped once, so the style and the annotations get the same number: 1.5 is stored as 1.
    const double v = std::clamp(brightness, -1.0, 1.0);
    s.change([&](Style &d) { d.styleFillBrightness = v; },
             [=](Annotation &a) {
                 if (fills(a))
                     a.fillBrightness = v;
             });
}

// An empty spec takes the same path: the kind becomes 2, the fill goes on, and fillMesh is what
// remains of the mesh.
void setFillMeshSpec(SelectionStyle &s, const std::optional<MeshSpec> &spec) {
    s.change(
        [&](Style &d) {
            d.styleFillKind = 2;
            d.styleFillMeshSpec = spec;
        },
        [&](Annotation &a) {
            if (!fills(a))
                return;
            a.fillKind = 2;
            a.fillMeshSpec = spec;
            a.filled = true;
        });
}

void setFillMesh(SelectionStyle &s, std::int64_t mesh) {
    s.change(
        [&](Style &d) {
            d.styleFillKind = 2;
            d.styleFillMesh = mesh;
            d.styleFillMeshSpec.reset();
        },
        [=](Annotation &a) {
            if (!fills(a))
                return;
            a.fillKind = 2;
            a.fillMesh = mesh;
            a.fillMeshSpec.reset();
            a.filled = true;
        });
}

void setFillImage(SelectionStyle &s, std::int64_t image) {
    s.change(
        [&](Style &d) {
            d.styleFillKind = 3;
            d.styleFillImage = image;
        },
        [=](Annotation &a) {
            if (!fills(a))
                return;
            // Only the kind, the image number and the flag change; colour, gradient and mesh
            // fields keep their values beside it.
            a.fillKind = 3;
            a.fillImage = image;
            a.filled = true;
        });
}

void setGradientAngle(SelectionStyle &s, double angle) {
    if (SelectionStyle::rejects({angle}))
        return;
    s.change([&](Style &d) { d.styleGradientAngle = angle; },
             [=](Annotation &a) {
                 // The angle is shared with the stroke, so the test is strokePaint and not
                 // fills().
                 if (StyleToolSets::strokePaint(a.tool))
                     a.gradientAngle = angle;
             });
}

} // namespace pictavo::FillSetters
