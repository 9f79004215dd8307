/*
 * Holds one implementation of the outline setters that serves both outlines. Each public function
 * turns its Slot into a table of member pointers, and the helpers read and write through that
 * table, so neither outline is named in their code. Plain numbers go through setNumber; colours,
 * gradients, meshes and images go through choosePaint, which sets the kind, runs the paint's own
 * callbacks and may widen a thin outline. Both end in SelectionStyle::change, which receives one
 * callback for the next annotation's style and one for an annotation.
 */
#include "canvas/setters/OutlineSetters.h"

#include "canvas/setters/SelectionStyle.h"
#include "canvas/setters/StyleToolSets.h"
#include "document/presets/NextAnnotationStyle.h"

#include <algorithm>
#include <functional>

namespace pictavo::OutlineSetters {

namespace {
using Style = NextAnnotationStyle;
// Gradient number that goes with explicit stops. It has the same value as the constant in
// FillSetters.cpp.
constexpr std::int64_t customGradient = 1000000;

// The fields of one outline, on the annotation and in the next annotation's style.
struct Outline {
    // Decides whether an annotation can have this outline. It takes the whole annotation because
    // the second outline's test needs more than the tool.
    bool (*applies)(const Annotation &);
    double Annotation::*width;
    std::optional<Color> Annotation::*color;
    std::int64_t Annotation::*kind;
    std::int64_t Annotation::*gradient;
    std::vector<GradientStop> Annotation::*stops;
    std::int64_t Annotation::*mesh;
    std::optional<MeshSpec> Annotation::*meshSpec;
    std::int64_t Annotation::*image;
    double Annotation::*angle;
    double Annotation::*blur;
    double Annotation::*opacity;
    double Annotation::*brightness;
    // From here on, the same properties in the same order on the style, where new annotations get
    // their values.
    double Style::*defWidth;
    std::optional<Color> Style::*defColor;
    std::int64_t Style::*defKind;
    std::int64_t Style::*defGradient;
    std::vector<GradientStop> Style::*defStops;
    std::int64_t Style::*defMesh;
    std::optional<MeshSpec> Style::*defMeshSpec;
    std::int64_t Style::*defImage;
    double Style::*defAngle;
    double Style::*defBlur;
    double Style::*defOpacity;
    double Style::*defBrightness;
};

// The entries are matched to the members of Outline by position. Neighbours often share a type
// (kind and gradient, or angle, blur, opacity and brightness), so two swapped entries would still
// compile and write the wrong field. A new member needs an entry at the same place in both tables.
const Outline first{
    [](const Annotation &a) { return StyleToolSets::firstOutline(a.tool); },
    &Annotation::outlineWidth,
    &Annotation::outlineColor,
    &Annotation::outlineKind,
    &Annotation::outlineGradient,
    &Annotation::outlineGradientStops,
    &Annotation::outlineMesh,
    &Annotation::outlineMeshSpec,
    &Annotation::outlineImage,
    &Annotation::outlineAngle,
    &Annotation::outlineBlur,
    &Annotation::outlineOpacity,
    &Annotation::outlineBrightness,
    &Style::styleOutlineWidth,
    &Style::styleOutlineColor,
    &Style::styleOutlineKind,
    &Style::styleOutlineGradient,
    &Style::styleOutlineGradientStops,
    &Style::styleOutlineMesh,
    &Style::styleOutlineMeshSpec,
    &Style::styleOutlineImage,
    &Style::styleOutlineAngle,
    &Style::styleOutlineBlur,
    &Style::styleOutlineOpacity,
    &Style::styleOutlineBrightness,
};

// Differs from the first table in its test, which passes the whole annotation, and in the outline2
// fields it points to.
const Outline second{
    [](const Annotation &a) { return StyleToolSets::secondOutline(a); },
    &Annotation::outline2Width,
    &Annotation::outline2Color,
    &Annotation::outline2Kind,
    &Annotation::outline2Gradient,
    &Annotation::outline2GradientStops,
    &Annotation::outline2Mesh,
    &Annotation::outline2MeshSpec,
    &Annotation::outline2Image,
    &Annotation::outline2Angle,
    &Annotation::outline2Blur,
    &Annotation::outline2Opacity,
    &Annotation::outline2Brightness,
    &Style::styleOutline2Width,
    &Style::styleOutline2Color,
    &Style::styleOutline2Kind,
    &Style::styleOutline2Gradient,
    &Style::styleOutline2GradientStops,
    &Style::styleOutline2Mesh,
    &Style::styleOutline2MeshSpec,
    &Style::styleOutline2Image,
    &Style::styleOutline2Angle,
    &Style::styleOutline2Blur,
    &Style::styleOutline2Opacity,
    &Style::styleOutline2Brightness,
};

// A paint just chosen must show: an outline thinner than half a point takes the default width,
// or 4 when the default is no wider than half a point either.
void widthRule(const Outline &o, Annotation &a, double defaultWidth) {
    // With a default of 3, a width of 0 becomes 3; with a default of 0.5 it becomes 4, since the
    // default must be above 0.5. A width of exactly 0.5 is left alone.
    if (a.*o.width < 0.5)
        a.*o.width = defaultWidth > 0.5 ? defaultWidth : 4;
}

// A plain number field of the outline, stored as `value` on both sides.
void setNumber(SelectionStyle &s, const Outline &o, double Annotation::*field, double Style::*def,
               double value) {
    // Callers that clamp check their raw value themselves, because by the time it arrives here an
    // infinity could already look like an ordinary number.
    if (SelectionStyle::rejects({value}))
        return;
    s.change([&](Style &d) { d.*def = value; },
             [&](Annotation &a) {
                 if (o.applies(a))
                     a.*field = value;
             });
}

// Chooses the outline's paint `kind`: `defaults` and `fields` write the paint's own fields on
// the next annotation's style and on each accepted annotation; with `widen` the width rule
// then makes the outline show.
void choosePaint(SelectionStyle &s, const Outline &o, std::int64_t kind,
                 const std::function<void(Style &)> &defaults,
                 const std::function<void(Annotation &)> &fields, bool widen = true) {
    // Read once before anything is written, so each thin outline in the selection gets the same
    // width.
    const double defaultWidth = s.style().*o.defWidth;
    s.change(
        [&](Style &d) {
            d.*o.defKind = kind;
            defaults(d);
        },
        [&](Annotation &a) {
            // The test stands here for all paints, so the `fields` callbacks can write without
            // testing the annotation again.
            if (!o.applies(a))
                return;
            a.*o.kind = kind;
            fields(a);
            // Runs after the paint is stored and changes the annotation only; the style's default
            // width is never widened.
            if (widen)
                widthRule(o, a, defaultWidth);
        });
}

void setColor(SelectionStyle &s, const Outline &o, const std::optional<Color> &color) {
    // Kind 0 is set even when there is no colour. In that case has_value() turns the widening off,
    // so clearing the colour can't make a hidden outline appear.
    choosePaint(
        s, o, 0, [&](Style &d) { d.*o.defColor = color; },
        [&](Annotation &a) {
            a.*o.color = color;
            (a.*o.meshSpec).reset();
        },
        color.has_value());
}

void setGradient(SelectionStyle &s, const Outline &o, std::int64_t gradient) {
    // Any number, a negative one included, selects kind 1 and applies the width rule. Earlier
    // custom stops are cleared, as they belong to customGradient.
    choosePaint(
        s, o, 1,
        [&](Style &d) {
            d.*o.defGradient = gradient;
            (d.*o.defStops).clear();
        },
        [&](Annotation &a) {
            a.*o.gradient = gradient;
            (a.*o.stops).clear();
        });
}

void setStops(SelectionStyle &s, const Outline &o, const std::vector<GradientStop> &stops) {
    choosePaint(
        s, o, 1,
        [&](Style &d) {
            // The marker number and the stops are written together: setGradient replaces the
            // number and empties the list, so neither is left without the other.
            d.*o.defGradient = customGradient;
            d.*o.defStops = stops;
        },
        [&](Annotation &a) {
            a.*o.gradient = customGradient;
            a.*o.stops = stops;
        });
}

void setMesh(SelectionStyle &s, const Outline &o, std::int64_t mesh) {
    choosePaint(
        s, o, 2,
        [&](Style &d) {
            // The explicit mesh is cleared along with this, so that the preset number is the mesh
            // that counts.
            d.*o.defMesh = mesh;
            (d.*o.defMeshSpec).reset();
        },
        [&](Annotation &a) {
            a.*o.mesh = mesh;
            (a.*o.meshSpec).reset();
        });
}

// An explicit mesh keeps the preset mesh for a later return to it.
void setMeshSpec(SelectionStyle &s, const Outline &o, const std::optional<MeshSpec> &spec) {
    // An empty spec still selects kind 2 and widens a thin outline, leaving the preset number as
    // the mesh.
    choosePaint(
        s, o, 2, [&](Style &d) { d.*o.defMeshSpec = spec; },
        [&](Annotation &a) { a.*o.meshSpec = spec; });
}

void setImage(SelectionStyle &s, const Outline &o, std::int64_t image) {
    // Gradient, stops, mesh and colour stay stored beside the image; the kind tells which paint is
    // in use.
    choosePaint(
        s, o, 3, [&](Style &d) { d.*o.defImage = image; },
        [&](Annotation &a) { a.*o.image = image; });
}

// Returns a reference to one of the two constants, which outlive every call, so the callbacks can
// hold it by reference. A value other than Slot::second gives the first outline.
const Outline &outline(Slot slot) {
    return slot == Slot::second ? second : first;
}

} // namespace

void setOutlineWidth(SelectionStyle &s, Slot slot, double width) {
    const Outline &o = outline(slot);
    // Goes around the width rule, so a width of 0 is stored as 0 and the outline stays that thin
    // until a paint is chosen.
    setNumber(s, o, o.width, o.defWidth, width);
}
void setOutlineColorStyle(SelectionStyle &s, Slot slot, const std::optional<Color> &color) {
    setColor(s, outline(slot), color);
}
void setOutlineGradient(SelectionStyle &s, Slot slot, std::int64_t gradient) {
    setGradient(s, outline(slot), gradient);
}
void setOutlineGradientStops(SelectionStyle &s, Slot slot, const std::vector<GradientStop> &stops) {
    setStops(s, outline(slot), stops);
}
void setOutlineMesh(SelectionStyle &s, Slot slot, std::int64_t mesh) {
    setMesh(s, outline(slot), mesh);
}
void setOutlineMeshSpec(SelectionStyle &s, Slot slot, const std::optional<MeshSpec> &spec) {
    setMeshSpec(s, outline(slot), spec);
}
void setOutlineImage(SelectionStyle &s, Slot slot, std::int64_t image) {
    setImage(s, outline(slot), image);
}
void setOutlineAngle(SelectionStyle &s, Slot slot, double angle) {
    const Outline &o = outline(slot);
    // Stored without wrapping or clamping: 370 stays 370.
    setNumber(s, o, o.angle, o.defAngle, angle);
}
void setOutlineBlur(SelectionStyle &s, Slot slot, double blur) {
    if (SelectionStyle::rejects({blur}))
        return; // before the clamp, which would make an infinity finite
    const Outline &o = outline(slot);
    // Only the lower end is limited: -2 becomes 0, while 500 is kept.
    setNumber(s, o, o.blur, o.defBlur, std::max(blur, 0.0));
}
void setOutlineOpacity(SelectionStyle &s, Slot slot, double opacity) {
    if (SelectionStyle::rejects({opacity}))
        return; // before the clamp, which would make an infinity finite
    const Outline &o = outline(slot);
    // Both sides get the clamped number, so 1.4 is stored as 1 in the style and on the
    // annotations.
    setNumber(s, o, o.opacity, o.defOpacity, std::clamp(opacity, 0.0, 1.0));
}
void setOutlineBrightness(SelectionStyle &s, Slot slot, double brightness) {
    if (SelectionStyle::rejects({brightness}))
        return; // before the clamp, which would make an infinity finite
    const Outline &o = outline(slot);
    // Negative values are valid down to -1, so -0.4 is kept and -1.5 becomes -1.
    setNumber(s, o, o.brightness, o.defBrightness, std::clamp(brightness, -1.0, 1.0));
}

} // namespace pictavo::OutlineSetters
