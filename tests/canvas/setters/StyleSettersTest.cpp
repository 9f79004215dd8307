/*
 * Calls the style setters directly, one table row per behaviour, and checks what they write on
 * annotations, on the defaults for the next annotation, and on the undo stack. A row of cases()
 * holds the call, a tool that accepts it, perhaps one that refuses it, the checks and the state to
 * prepare beforehand. Tests receive the index of a row and look it up; each prepares a fresh
 * canvas, takes a snapshot, makes the call and compares. A selection sends the value to the
 * selected annotations and spares the defaults, while no selection does the reverse. Two further
 * tests cover non-finite numbers and the global light, which belongs to the document and not to an
 * annotation.
 */
#include "StyleTestSupport.h"
#include "canvas/setters/EffectSetters.h"
#include "canvas/setters/FillSetters.h"
#include "canvas/setters/LineSetters.h"
#include "canvas/setters/OutlineSetters.h"
#include "canvas/setters/ShadowSetters.h"
#include "canvas/setters/ShapeSetters.h"
#include "canvas/setters/StrokeSetters.h"
#include "canvas/setters/TransformSetters.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <numbers>
#include <optional>

using namespace pictavo;
using namespace pictavo::test;

namespace {

using Style = NextAnnotationStyle;
using A = const Annotation &;
using D = const Style &;

// Different from the white that setFillPattern puts in, so a row can tell a colour that was passed
// from one that was filled in.
const Color blue = Color::rgba(0, 0, 1);
const Color green = Color::rgba(0, 1, 0);
// A gradient from red to blue. Rows use it both as the value to write and as old data that a
// preset gradient or a plain colour has to clear.
const std::vector<GradientStop> stops{{{1, 0, 0, 1}, 0}, {{0, 0, 1, 1}, 1}};
// Each call builds an equal value, so a row can pass one mesh() to a setter and compare the stored
// one with another.
MeshSpec mesh() {
    MeshSpec m;
    m.swirl = 0.3;
    return m;
}
// For results that come out of arithmetic, such as shadow offsets, mosaic scales and wrapped
// angles. Rows that store the given number or a clamp limit compare exactly.
bool near(double a, double b) {
    return std::abs(a - b) < 1e-9;
}
// The silhouette rows put these bytes into imagePNG before the call, so the object is one that
// holds image data. The length is given explicitly, so the array takes exactly four bytes.
QByteArray somePng() {
    return QByteArray("\x89PNG", 4);
}

// One setter as its tables describe it: what it writes on an annotation of a tool it accepts,
// which tool it leaves alone (none: it applies to every tool), and which default it writes
// while nothing is selected (none: it has no default).
struct SetterCase {
    // Also becomes the test's name. It has to stay unique after each character other than a letter
    // or digit has turned into an underscore.
    const char *name;
    // Wraps the setter with its arguments already chosen, so setters of different signatures fit
    // into one table.
    std::function<void(SelectionStyle &)> call;
    Tool accepted;
    // When empty, the row is left out of the suite that tests refusal. The tool is prepared in the
    // same way as the accepted one, so the refusal can't be blamed on missing data.
    std::optional<Tool> rejected;
    // Runs on the annotation after the call and may also check fields that must have stayed as
    // they were.
    std::function<bool(A)> written;
    // When null, the test asks for more, not less: the defaults as a whole must equal the snapshot
    // taken before the call.
    std::function<bool(D)> defaultWritten;
    // Applied to a fresh annotation before it is put on the canvas. It mostly plants old values,
    // so that clearing or clamping them becomes visible.
    std::function<void(Annotation &)> prepare = {};
    // Applied to the canvas's defaults before their snapshot is taken, so prepared values do not
    // count as changes.
    std::function<void(Style &)> prepareStyle = {};
};

// One function-local table for both suites. Tests refer to rows by index, so a row can be added or
// moved freely as long as its name stays unique. A setter with several outcomes has several rows,
// because a row has one prepared state and one accepted tool: setCounterShape with 5 stores shape
// 3 and sets isSquare on a counter, but on a spotlight it clears isSquare and leaves counterShape
// at 0.
const std::vector<SetterCase> &cases() {
    using namespace FillSetters;
    using namespace StrokeSetters;
    using namespace OutlineSetters;
    using namespace LineSetters;
    using namespace ShadowSetters;
    using namespace EffectSetters;
    using namespace ShapeSetters;
    using namespace TransformSetters;
    // Values out of range show the limits: a counter scale of 0.05 becomes 0.2, a magnification of
    // 0.5 becomes 1, number style 7 becomes 3 and smart-invert sensitivity 400 becomes 300.
    // Rotation wraps instead of stopping: 3/4 pi plus 1/2 pi is 5/4 pi, stored as -3/4 pi.
    // setColorOpacity writes strokeOpacity on a rect and opacity on a text, but with nothing
    // selected it writes both defaults.
    static const std::vector<SetterCase> table{
        // --- fill
        {"setFilled", [](auto &s) { setFilled(s, true); }, Tool::rect, Tool::arrow,
         [](A a) { return a.filled; }, [](D d) { return d.styleFilled; }},
        {"setFillOpacity", [](auto &s) { setFillOpacity(s, 0.3); }, Tool::text, Tool::arrow,
         [](A a) { return a.fillOpacity == 0.3; }, [](D d) { return d.styleFillOpacity == 0.3; }},
        {"setFillPattern fills in white", [](auto &s) { setFillPattern(s, 2); }, Tool::ellipse,
         Tool::text,
         [](A a) { return a.fillPattern == 2 && a.filled && a.fillColor == Color::rgba(1, 1, 1); },
         [](D d) { return d.styleFillPattern == 2 && !d.styleFilled; }},
        {"setPatternScale", [](auto &s) { setPatternScale(s, 40); }, Tool::star, Tool::counter,
         [](A a) { return a.patternScale == 40; }, [](D d) { return d.stylePatternScale == 40; }},
        {"setPatternAngle", [](auto &s) { setPatternAngle(s, 30); }, Tool::heart, Tool::text,
         [](A a) { return a.patternAngle == 30; }, [](D d) { return d.stylePatternAngle == 30; }},
        {"setGrainAmount", [](auto &s) { setGrainAmount(s, 0.4); }, Tool::polygon, Tool::callout,
         [](A a) { return a.grain == 0.4; }, [](D d) { return d.styleGrain == 0.4; }},
        {"setFillColorStyle", [](auto &s) { setFillColorStyle(s, blue); }, Tool::counter,
         Tool::arrow,
         [](A a) {
             // A plain colour must win over the other kinds of fill: the kind goes from 2 back to
             // 0, the gradient from 4 to -1, the mesh is dropped, and the fill is switched on.
             return a.fillColor == blue && a.filled && a.fillKind == 0 && a.fillGradient == -1 &&
                    !a.fillMeshSpec;
         },
         [](D d) {
             // The default's fill is switched on too. That is not so for setFillPattern and
             // setFillImage, whose rows expect styleFilled to stay off.
             return d.styleFillColor == blue && d.styleFilled && d.styleFillKind == 0 &&
                    d.styleFillGradient == -1;
         },
         [](Annotation &a) {
             // Leaves traces of a mesh and of a gradient at once, so a setter that cleared only
             // one of them would fail.
             a.fillKind = 2;
             a.fillGradient = 4;
             a.fillMeshSpec = mesh();
         },
         [](Style &d) { d.styleFillKind = 2; }},
        {"setFillColorStyle none keeps the fill on", [](auto &s) { setFillColorStyle(s, {}); },
         Tool::rect, Tool::line, [](A a) { return !a.fillColor && a.filled && a.fillKind == 0; },
         [](D d) { return !d.styleFillColor && !d.styleFilled; },
         [](Annotation &a) {
             // Starts filled and blue. Passing no colour takes the colour away but leaves the
             // annotation filled.
             a.filled = true;
             a.fillColor = blue;
         },
         [](Style &d) {
             // Starts switched on, because here the default behaves differently from the
             // annotation: without a colour its fill goes off.
             d.styleFilled = true;
             d.styleFillColor = blue;
         }},
        {"setFillGradient", [](auto &s) { setFillGradient(s, 3); }, Tool::callout, Tool::line,
         [](A a) {
             // A gradient chosen by index replaces explicit stops, so the stops planted by the row
             // must be gone. In the next row, index -1 still sets kind 1 but does not switch the
             // fill on.
             return a.fillGradient == 3 && a.fillKind == 1 && a.filled &&
                    a.fillGradientStops.empty();
         },
         [](D d) { return d.styleFillGradient == 3 && d.styleFillKind == 1; },
         [](Annotation &a) { a.fillGradientStops = stops; }},
        {"setFillGradient -1 leaves the fill off",
         [](auto &s) { setFillGradient(s, -1); },
         Tool::rect,
         Tool::arrow,
         [](A a) { return a.fillKind == 1 && !a.filled; },
         [](D d) { return d.styleFillGradient == -1 && d.styleFillKind == 1; },
         {},
         [](Style &d) { d.styleFillGradient = 5; }},
        {"setFillGradientStops", [](auto &s) { setFillGradientStops(s, stops); }, Tool::rect,
         Tool::pencil,
         [](A a) {
             // Explicit stops are stored together with the gradient index 1000000, on the
             // annotation and on the default alike; the index and the list have to change
             // together.
             return a.fillGradient == 1000000 && a.fillGradientStops == stops && a.fillKind == 1 &&
                    a.filled;
         },
         [](D d) {
             return d.styleFillGradient == 1000000 && d.styleFillGradientStops == stops &&
                    d.styleFillKind == 1;
         }},
        {"setFillBlur clamps at 0", [](auto &s) { setFillBlur(s, -3); }, Tool::rect, Tool::arrow,
         [](A a) { return a.fillBlur == 0; }, [](D d) { return d.styleFillBlur == 0; },
         [](Annotation &a) { a.fillBlur = 5; }, [](Style &d) { d.styleFillBlur = 5; }},
        {"setFillBrightness clamps at 1", [](auto &s) { setFillBrightness(s, 1.5); },
         Tool::triangle, Tool::line, [](A a) { return a.fillBrightness == 1; },
         [](D d) { return d.styleFillBrightness == 1; }},
        {"setFillMeshSpec", [](auto &s) { setFillMeshSpec(s, mesh()); }, Tool::rect, Tool::arrow,
         [](A a) {
             // An explicit mesh is stored beside the preset: fillMesh keeps the 4 it was given.
             // The other direction is not symmetrical, as setFillMesh clears the explicit mesh in
             // the following row.
             return a.fillKind == 2 && a.fillMeshSpec == mesh() && a.filled && a.fillMesh == 4;
         },
         [](D d) { return d.styleFillKind == 2 && d.styleFillMeshSpec == mesh(); },
         [](Annotation &a) { a.fillMesh = 4; }},
        {"setFillMesh clears the explicit mesh", [](auto &s) { setFillMesh(s, 3); }, Tool::rect,
         Tool::arrow,
         [](A a) { return a.fillKind == 2 && a.fillMesh == 3 && !a.fillMeshSpec && a.filled; },
         [](D d) { return d.styleFillKind == 2 && d.styleFillMesh == 3 && !d.styleFillMeshSpec; },
         [](Annotation &a) { a.fillMeshSpec = mesh(); },
         [](Style &d) { d.styleFillMeshSpec = mesh(); }},
        {"setFillImage", [](auto &s) { setFillImage(s, 2); }, Tool::counter, Tool::arrow,
         [](A a) { return a.fillKind == 3 && a.fillImage == 2 && a.filled; },
         [](D d) { return d.styleFillKind == 3 && d.styleFillImage == 2 && !d.styleFilled; }},
        {"setGradientAngle", [](auto &s) { setGradientAngle(s, 45); }, Tool::arrow, Tool::object,
         [](A a) { return a.gradientAngle == 45; }, [](D d) { return d.styleGradientAngle == 45; }},
        // --- opacity, dash, stroke paint
        {"setOpacity", [](auto &s) { setOpacity(s, 0.4); }, Tool::object, std::nullopt,
         [](A a) { return a.opacity == 0.4; }, [](D d) { return d.styleOpacity == 0.4; }},
        {"setColorOpacity on a shape", [](auto &s) { setColorOpacity(s, 0.4); }, Tool::rect,
         std::nullopt, [](A a) { return a.strokeOpacity == 0.4 && a.opacity == 1; },
         [](D d) { return d.styleStrokeOpacity == 0.4 && d.styleOpacity == 0.4; }},
        {"setColorOpacity on a text", [](auto &s) { setColorOpacity(s, 0.4); }, Tool::text,
         std::nullopt, [](A a) { return a.opacity == 0.4 && a.strokeOpacity == 1; },
         [](D d) { return d.styleStrokeOpacity == 0.4 && d.styleOpacity == 0.4; }},
        {"setStrokeOpacity", [](auto &s) { setStrokeOpacity(s, 0.6); }, Tool::rect, Tool::text,
         [](A a) { return a.strokeOpacity == 0.6; },
         [](D d) { return d.styleStrokeOpacity == 0.6; }},
        {"setDashed", [](auto &s) { setDashed(s, true); }, Tool::blur, std::nullopt,
         [](A a) { return a.dashed && a.dashStyle == 0; }, [](D d) { return d.styleDashed; }},
        {"setDashStyle taper takes the default end width", [](auto &s) { setDashStyle(s, 3); },
         Tool::arrow, std::nullopt,
         [](A a) { return a.dashStyle == 3 && !a.dashed && a.widthEnd == 12; },
         [](D d) { return d.styleDashStyle == 3 && !d.styleDashed; },
         [](Annotation &a) { a.dashed = true; }, [](Style &d) { d.styleDashed = true; }},
        {"setDashStyle taper keeps a set end width", [](auto &s) { setDashStyle(s, 3); },
         Tool::line, std::nullopt, [](A a) { return a.widthEnd == 2; },
         [](D d) { return d.styleDashStyle == 3; }, [](Annotation &a) { a.widthEnd = 2; }},
        {"setDashStyle dashed", [](auto &s) { setDashStyle(s, 1); }, Tool::text, std::nullopt,
         [](A a) { return a.dashStyle == 1 && a.dashed; },
         [](D d) { return d.styleDashStyle == 1 && d.styleDashed; }},
        {"setDashGap", [](auto &s) { setDashGap(s, 2); }, Tool::highlight, Tool::blur,
         [](A a) { return a.dashGap == 2; }, [](D d) { return d.styleDashGap == 2; }},
        {"setStrokeEnabled off on a line shows its outline",
         [](auto &s) { setStrokeEnabled(s, false); }, Tool::arrow, Tool::counter,
         [](A a) { return !a.strokeEnabled && a.outlineWidth == 4; },
         [](D d) { return !d.styleStrokeEnabled; }, [](Annotation &a) { a.outlineWidth = 0.5; }},
        {"setStrokeEnabled off on a shape", [](auto &s) { setStrokeEnabled(s, false); }, Tool::rect,
         Tool::magnifier, [](A a) { return !a.strokeEnabled && a.outlineWidth == 0.5; },
         [](D d) { return !d.styleStrokeEnabled; }, [](Annotation &a) { a.outlineWidth = 0.5; }},
        {"setStrokeGradient", [](auto &s) { setStrokeGradient(s, -1); }, Tool::arrow, Tool::object,
         [](A a) {
             // Index -1 means something else for a stroke than for a fill: the stroke is switched
             // on all the same, while setFillGradient with -1 leaves the fill off.
             return a.strokeGradient == -1 && a.strokeKind == 1 && a.strokeEnabled &&
                    a.strokeGradientStops.empty();
         },
         [](D d) { return d.styleStrokeKind == 1 && d.styleStrokeGradientStops.empty(); },
         [](Annotation &a) {
             // Starts with the stroke off, another gradient and explicit stops, so each of the
             // four checks above depends on the call.
             a.strokeEnabled = false;
             a.strokeGradient = 3;
             a.strokeGradientStops = stops;
         },
         [](Style &d) { d.styleStrokeGradientStops = stops; }},
        {"setStrokeGradientStops", [](auto &s) { setStrokeGradientStops(s, stops); },
         Tool::magnifier, Tool::object,
         [](A a) {
             return a.strokeGradient == 1000000 && a.strokeGradientStops == stops &&
                    a.strokeKind == 1 && a.strokeEnabled;
         },
         [](D d) {
             // Unlike the annotation, whose kind becomes 1, the default takes the index and the
             // stops and stays at kind 0. setStrokeGradient does move the default to kind 1.
             return d.styleStrokeGradient == 1000000 && d.styleStrokeGradientStops == stops &&
                    d.styleStrokeKind == 0;
         }},
        {"setStrokeBlur clamps at 0", [](auto &s) { setStrokeBlur(s, -3); }, Tool::pencil,
         Tool::spotlight, [](A a) { return a.strokeBlur == 0; },
         [](D d) { return d.styleStrokeBlur == 0; }, [](Annotation &a) { a.strokeBlur = 5; },
         [](Style &d) { d.styleStrokeBlur = 5; }},
        {"setStrokeBrightness clamps at -1", [](auto &s) { setStrokeBrightness(s, -2); },
         Tool::curve, Tool::blur, [](A a) { return a.strokeBrightness == -1; },
         [](D d) { return d.styleStrokeBrightness == -1; }},
        {"setStrokeMeshSpec", [](auto &s) { setStrokeMeshSpec(s, mesh()); }, Tool::arrow,
         Tool::blur,
         [](A a) { return a.strokeKind == 2 && a.strokeMeshSpec == mesh() && a.strokeEnabled; },
         [](D d) { return d.styleStrokeKind == 2 && d.styleStrokeMeshSpec == mesh(); },
         [](Annotation &a) { a.strokeEnabled = false; }},
        {"setStrokeMesh", [](auto &s) { setStrokeMesh(s, 4); }, Tool::line, Tool::object,
         [](A a) { return a.strokeKind == 2 && a.strokeMesh == 4 && !a.strokeMeshSpec; },
         [](D d) { return d.styleStrokeMesh == 4 && !d.styleStrokeMeshSpec; },
         [](Annotation &a) { a.strokeMeshSpec = mesh(); },
         [](Style &d) { d.styleStrokeMeshSpec = mesh(); }},
        {"setStrokeImage", [](auto &s) { setStrokeImage(s, 1); }, Tool::leader, Tool::object,
         [](A a) { return a.strokeKind == 3 && a.strokeImage == 1 && a.strokeEnabled; },
         [](D d) { return d.styleStrokeKind == 3 && d.styleStrokeImage == 1; }},
        {"setLineCapRound", [](auto &s) { setLineCapRound(s, true); }, Tool::pencil, Tool::object,
         [](A a) { return a.lineCapRound; }, [](D d) { return d.styleLineCapRound; }},
        // --- first outline
        {"setOutlineWidth", [](auto &s) { setOutlineWidth(s, OutlineSetters::Slot::first, 5); },
         Tool::object, Tool::spotlight, [](A a) { return a.outlineWidth == 5; },
         [](D d) { return d.styleOutlineWidth == 5; }},
        {"setOutlineColorStyle gives a hidden outline width 4",
         [](auto &s) { setOutlineColorStyle(s, OutlineSetters::Slot::first, green); }, Tool::text,
         Tool::spotlight,
         [](A a) {
             // Picking a colour must make an outline visible. This text has no width of its own
             // and the default of 0.5 is too thin to be taken over, so the width falls back to 4.
             return a.outlineColor == green && a.outlineKind == 0 && !a.outlineMeshSpec &&
                    a.outlineWidth == 4;
         },
         [](D d) {
             // The fallback of 4 goes to annotations only; the default width stays at 0.5.
             return d.styleOutlineColor == green && d.styleOutlineKind == 0 &&
                    d.styleOutlineWidth == 0.5;
         },
         [](Annotation &a) {
             // Another kind and an explicit mesh, both of which a plain colour has to replace.
             a.outlineKind = 2;
             a.outlineMeshSpec = mesh();
         },
         [](Style &d) {
             // At exactly 0.5 this width is not used for the annotation. The next row sets it to
             // 2, and the annotation then gets 2 in place of 4.
             d.styleOutlineKind = 2;
             d.styleOutlineWidth = 0.5;
         }},
        {"setOutlineColorStyle takes a default width above 0.5",
         [](auto &s) { setOutlineColorStyle(s, OutlineSetters::Slot::first, green); },
         Tool::rect,
         Tool::blur,
         [](A a) { return a.outlineWidth == 2; },
         [](D d) { return d.styleOutlineWidth == 2; },
         {},
         [](Style &d) { d.styleOutlineWidth = 2; }},
        {"setOutlineColorStyle none keeps a zero width",
         [](auto &s) { setOutlineColorStyle(s, OutlineSetters::Slot::first, {}); }, Tool::rect,
         Tool::spotlight,
         [](A a) { return !a.outlineColor && a.outlineKind == 0 && a.outlineWidth == 0; },
         [](D d) { return !d.styleOutlineColor && d.styleOutlineKind == 0; },
         [](Annotation &a) {
             // Starts with a colour and kind 3. Passing no colour resets both but must not raise
             // the width from 0, or removing the colour would bring an outline into view.
             a.outlineColor = blue;
             a.outlineKind = 3;
         },
         [](Style &d) {
             // The same start for the defaults, so that their colour and kind are seen to be reset
             // as well.
             d.styleOutlineColor = blue;
             d.styleOutlineKind = 3;
         }},
        {"setOutlineGradient keeps a width of exactly 0.5",
         [](auto &s) { setOutlineGradient(s, OutlineSetters::Slot::first, 3); }, Tool::rect,
         Tool::blur,
         [](A a) {
             // An annotation's own width of 0.5 counts as visible and is kept, whereas a default
             // of 0.5 is not taken over. Switching off the stroke of an arrow draws the line
             // elsewhere: there an outline of 0.5 is raised to 4, while a rect keeps its 0.5.
             return a.outlineKind == 1 && a.outlineGradient == 3 &&
                    a.outlineGradientStops.empty() && a.outlineWidth == 0.5;
         },
         [](D d) {
             return d.styleOutlineKind == 1 && d.styleOutlineGradient == 3 &&
                    d.styleOutlineGradientStops.empty();
         },
         [](Annotation &a) {
             // Old stops for the preset gradient to clear, and the width that lies right on the
             // limit.
             a.outlineGradientStops = stops;
             a.outlineWidth = 0.5;
         },
         [](Style &d) { d.styleOutlineGradientStops = stops; }},
        {"setOutlineGradientStops",
         [](auto &s) { setOutlineGradientStops(s, OutlineSetters::Slot::first, stops); },
         Tool::ellipse, Tool::crop,
         [](A a) {
             // The ellipse starts without an outline width, so explicit stops raise it to 4 just
             // as a colour does.
             return a.outlineKind == 1 && a.outlineGradient == 1000000 &&
                    a.outlineGradientStops == stops && a.outlineWidth == 4;
         },
         [](D d) {
             return d.styleOutlineGradient == 1000000 && d.styleOutlineGradientStops == stops;
         }},
        {"setOutlineMesh", [](auto &s) { setOutlineMesh(s, OutlineSetters::Slot::first, 2); },
         Tool::counter, Tool::blur,
         [](A a) { return a.outlineKind == 2 && a.outlineMesh == 2 && !a.outlineMeshSpec; },
         [](D d) { return d.styleOutlineMesh == 2 && !d.styleOutlineMeshSpec; },
         [](Annotation &a) { a.outlineMeshSpec = mesh(); },
         [](Style &d) { d.styleOutlineMeshSpec = mesh(); }},
        {"setOutlineMeshSpec none keeps the preset mesh",
         [](auto &s) { setOutlineMeshSpec(s, OutlineSetters::Slot::first, std::nullopt); },
         Tool::rect, Tool::blur,
         [](A a) {
             // Passing no mesh still selects kind 2 and still makes the outline visible, unlike
             // passing no colour. The preset 5 is what remains once the explicit mesh is gone.
             return a.outlineKind == 2 && a.outlineMesh == 5 && !a.outlineMeshSpec &&
                    a.outlineWidth == 4;
         },
         [](D d) { return d.styleOutlineKind == 2 && !d.styleOutlineMeshSpec; },
         [](Annotation &a) {
             // Both forms of mesh are present at the start, so the row can tell which one the call
             // removes.
             a.outlineMesh = 5;
             a.outlineMeshSpec = mesh();
         },
         [](Style &d) { d.styleOutlineMeshSpec = mesh(); }},
        {"setOutlineImage", [](auto &s) { setOutlineImage(s, OutlineSetters::Slot::first, 1); },
         Tool::callout, Tool::spotlight,
         [](A a) { return a.outlineKind == 3 && a.outlineImage == 1; },
         [](D d) { return d.styleOutlineKind == 3 && d.styleOutlineImage == 1; }},
        {"setOutlineAngle", [](auto &s) { setOutlineAngle(s, OutlineSetters::Slot::first, 30); },
         Tool::line, Tool::blur, [](A a) { return a.outlineAngle == 30; },
         [](D d) { return d.styleOutlineAngle == 30; }},
        {"setOutlineBlur clamps at 0",
         [](auto &s) { setOutlineBlur(s, OutlineSetters::Slot::first, -3); }, Tool::rect,
         Tool::blur, [](A a) { return a.outlineBlur == 0; },
         [](D d) { return d.styleOutlineBlur == 0; }, [](Annotation &a) { a.outlineBlur = 5; },
         [](Style &d) { d.styleOutlineBlur = 5; }},
        {"setOutlineOpacity clamps at 1",
         [](auto &s) { setOutlineOpacity(s, OutlineSetters::Slot::first, 1.7); }, Tool::rect,
         Tool::blur, [](A a) { return a.outlineOpacity == 1; },
         [](D d) { return d.styleOutlineOpacity == 1; },
         [](Annotation &a) { a.outlineOpacity = 0.2; },
         [](Style &d) { d.styleOutlineOpacity = 0.2; }},
        {"setOutlineBrightness clamps at -1",
         [](auto &s) { setOutlineBrightness(s, OutlineSetters::Slot::first, -2); }, Tool::rect,
         Tool::blur, [](A a) { return a.outlineBrightness == -1; },
         [](D d) { return d.styleOutlineBrightness == -1; }},
        // --- second outline
        {"setOutline2Width", [](auto &s) { setOutlineWidth(s, OutlineSetters::Slot::second, 3); },
         Tool::object, Tool::callout, [](A a) { return a.outline2Width == 3; },
         [](D d) { return d.styleOutline2Width == 3; }},
        {"setOutline2ColorStyle on a scoped magnifier",
         [](auto &s) { setOutlineColorStyle(s, OutlineSetters::Slot::second, green); },
         Tool::magnifier, Tool::arrow,
         [](A a) {
             // A magnifier takes a second outline only while magScope is set. The next row has a
             // magnifier without it in the refused place.
             return a.outline2Color == green && a.outline2Kind == 0 && a.outline2Width == 4;
         },
         [](D d) { return d.styleOutline2Color == green && d.styleOutline2Kind == 0; },
         [](Annotation &a) {
             // The flag has to be in the prepared state, since the setter's tool test depends on
             // it. Kind 1 is there to be replaced by 0.
             a.magScope = true;
             a.outline2Kind = 1;
         }},
        {"setOutline2ColorStyle leaves a magnifier without monitor",
         [](auto &s) { setOutlineColorStyle(s, OutlineSetters::Slot::second, green); }, Tool::rect,
         Tool::magnifier, [](A a) { return a.outline2Color == green; },
         [](D d) { return d.styleOutline2Color == green; }},
        {"setOutline2Gradient",
         [](auto &s) { setOutlineGradient(s, OutlineSetters::Slot::second, 2); }, Tool::star,
         Tool::callout, [](A a) { return a.outline2Kind == 1 && a.outline2Gradient == 2; },
         [](D d) { return d.styleOutline2Kind == 1 && d.styleOutline2Gradient == 2; }},
        {"setOutline2GradientStops",
         [](auto &s) { setOutlineGradientStops(s, OutlineSetters::Slot::second, stops); },
         Tool::heart, Tool::line,
         [](A a) { return a.outline2Gradient == 1000000 && a.outline2GradientStops == stops; },
         [](D d) {
             // The second outline follows the first in pairing the index 1000000 with explicit
             // stops.
             return d.styleOutline2Gradient == 1000000 && d.styleOutline2GradientStops == stops;
         }},
        {"setOutline2Mesh", [](auto &s) { setOutlineMesh(s, OutlineSetters::Slot::second, 1); },
         Tool::text, Tool::callout,
         [](A a) { return a.outline2Kind == 2 && a.outline2Mesh == 1 && !a.outline2MeshSpec; },
         [](D d) { return d.styleOutline2Kind == 2 && d.styleOutline2Mesh == 1; },
         [](Annotation &a) { a.outline2MeshSpec = mesh(); }},
        {"setOutline2MeshSpec keeps the preset mesh",
         [](auto &s) { setOutlineMeshSpec(s, OutlineSetters::Slot::second, mesh()); }, Tool::rect,
         Tool::arrow,
         [](A a) {
             // The preset 5 survives next to the explicit mesh, as it does for fills, and the
             // missing width becomes 4. The row after this one sets a default width of 7, which is
             // taken over instead of 4.
             return a.outline2Kind == 2 && a.outline2Mesh == 5 && a.outline2MeshSpec == mesh() &&
                    a.outline2Width == 4;
         },
         [](D d) { return d.styleOutline2Kind == 2 && d.styleOutline2MeshSpec == mesh(); },
         [](Annotation &a) { a.outline2Mesh = 5; }},
        {"setOutline2Image",
         [](auto &s) { setOutlineImage(s, OutlineSetters::Slot::second, 2); },
         Tool::counter,
         Tool::pencil,
         [](A a) { return a.outline2Kind == 3 && a.outline2Image == 2 && a.outline2Width == 7; },
         [](D d) { return d.styleOutline2Kind == 3 && d.styleOutline2Image == 2; },
         {},
         [](Style &d) { d.styleOutline2Width = 7; }},
        {"setOutline2Angle", [](auto &s) { setOutlineAngle(s, OutlineSetters::Slot::second, 10); },
         Tool::rect, Tool::arrow, [](A a) { return a.outline2Angle == 10; },
         [](D d) { return d.styleOutline2Angle == 10; }},
        {"setOutline2Blur clamps at 0",
         [](auto &s) { setOutlineBlur(s, OutlineSetters::Slot::second, -3); }, Tool::rect,
         Tool::arrow, [](A a) { return a.outline2Blur == 0; },
         [](D d) { return d.styleOutline2Blur == 0; }, [](Annotation &a) { a.outline2Blur = 5; },
         [](Style &d) { d.styleOutline2Blur = 5; }},
        {"setOutline2Opacity clamps at 1",
         [](auto &s) { setOutlineOpacity(s, OutlineSetters::Slot::second, 1.7); }, Tool::rect,
         Tool::arrow, [](A a) { return a.outline2Opacity == 1; },
         [](D d) { return d.styleOutline2Opacity == 1; },
         [](Annotation &a) { a.outline2Opacity = 0.2; },
         [](Style &d) { d.styleOutline2Opacity = 0.2; }},
        {"setOutline2Brightness clamps at 1",
         [](auto &s) { setOutlineBrightness(s, OutlineSetters::Slot::second, 1.5); }, Tool::rect,
         Tool::arrow, [](A a) { return a.outline2Brightness == 1; },
         [](D d) { return d.styleOutline2Brightness == 1; }},
        // --- lines
        {"setHeadStart", [](auto &s) { setHeadStart(s, 3); }, Tool::arrow, Tool::rect,
         [](A a) { return a.headStart == 3; }, nullptr},
        {"setHeadEnd", [](auto &s) { setHeadEnd(s, 4); }, Tool::curve, Tool::text,
         [](A a) { return a.headEnd == 4; }, nullptr},
        {"setHeadStartSize", [](auto &s) { setHeadStartSize(s, 2); }, Tool::line, Tool::rect,
         [](A a) { return a.headStartSize == 2; }, [](D d) { return d.styleHeadStartSize == 2; }},
        {"setHeadEndSize", [](auto &s) { setHeadEndSize(s, 2); }, Tool::leader, Tool::rect,
         [](A a) { return a.headEndSize == 2; }, [](D d) { return d.styleHeadEndSize == 2; }},
        {"setWaveAmplitude", [](auto &s) { setWaveAmplitude(s, 4); }, Tool::arrow, Tool::pencil,
         [](A a) { return a.waveAmplitude == 4; }, [](D d) { return d.styleWaveAmplitude == 4; }},
        {"setLineJump", [](auto &s) { setLineJump(s, false); }, Tool::arrow, Tool::rect,
         [](A a) { return !a.lineJump; }, [](D d) { return !d.styleLineJump; },
         [](Annotation &a) { a.lineJump = true; }},
        {"setWidthEnd without a monitor", [](auto &s) { setWidthEnd(s, 40); }, Tool::magnifier,
         Tool::rect, [](A a) { return a.widthEnd == 40; },
         [](D d) { return d.styleWidthEnd == 40; }},
        {"setSelectedLineKind bends a line into a curve",
         [](auto &s) { setSelectedLineKind(s, Tool::curve); }, Tool::line, Tool::rect,
         [](A a) {
             // A curve needs a point between its ends. It is put at the middle, x = 50, and moved
             // 18 at right angles to the line; the ends themselves do not move.
             return a.tool == Tool::curve && a.points == std::vector<QPointF>{{50, 18}} &&
                    a.start == QPointF(0, 0) && a.end == QPointF(100, 0);
         },
         nullptr,
         [](Annotation &a) {
             // A horizontal line, so the whole sideways shift shows up in y and the middle in x.
             a.start = {0, 0};
             a.end = {100, 0};
         }},
        {"setSelectedLineKind of a zero-length line",
         [](auto &s) { setSelectedLineKind(s, Tool::curve); }, Tool::arrow, Tool::pencil,
         [](A a) {
             // With both ends in one place there is no direction to bend in. The point falls on
             // the ends, and its coordinates must be finite numbers, not the result of a division
             // by zero length.
             return a.points == std::vector<QPointF>{{5, 5}};
         },
         nullptr,
         [](Annotation &a) {
             a.start = a.end = {5, 5};
         }},
        // --- shadows and silhouettes
        {"setShadowList",
         [](auto &s) {
             // The list replaces what was there, on the annotation and on the default, so both end
             // with two layers.
             setShadowList(s, {defaultShadow(), defaultShadow()});
         },
         Tool::spotlight, Tool::blur, [](A a) { return a.shadows.size() == 2; },
         [](D d) { return d.styleShadows.size() == 2; }},
        {"setShadowFull builds on the legacy shadow",
         [](auto &s) { setShadowFull(s, [](ShadowSpec &l) {
                           // The callback changes the colour and nothing else; the offset and blur
                           // checked below therefore come from the layer it was handed.
                           l.color = {0, 0, 1};
                       }); }, Tool::arrow,
         Tool::blur,
         [](A a) {
             // With no layers present, the first one is built from shadowStrength: 0.25 gives an
             // offset of 5 and a blur of 11. The strength itself is kept.
             return a.shadows.size() == 1 && near(a.shadows[0].offsetY, 5) &&
                    near(a.shadows[0].blur, 11) &&
                    a.shadows[0].color == std::vector<double>{0, 0, 1} && a.shadowStrength == 0.25;
         },
         [](D d) {
             // The default list is cut down to its first layer, which keeps its offset of 1 and
             // takes the new colour.
             return d.styleShadows.size() == 1 && d.styleShadows[0].offsetY == 1 &&
                    d.styleShadows[0].color == std::vector<double>{0, 0, 1};
         },
         [](Annotation &a) { a.shadowStrength = 0.25; },
         [](Style &d) {
             // An offset of 1 marks the first layer, so the check can tell it from the two plain
             // ones and from a newly made layer.
             ShadowSpec first = defaultShadow();
             first.offsetY = 1;
             d.styleShadows = {first, defaultShadow(), defaultShadow()};
         }},
        {"setShadowFull edits only the first layer",
         [](auto &s) { setShadowFull(s, [](ShadowSpec &l) { l.spread = 3; }); }, Tool::rect,
         Tool::crop,
         [](A a) {
             // An annotation keeps all its layers, in contrast to the defaults. Only the first
             // gets the spread of 3.
             return a.shadows.size() == 3 && a.shadows[0].spread == 3 && a.shadows[1].spread == 0;
         },
         [](D d) {
             // No default layers are prepared in this row, so the single layer with an offset of 6
             // is made by the call.
             return d.styleShadows.size() == 1 && d.styleShadows[0].spread == 3 &&
                    d.styleShadows[0].offsetY == 6;
         },
         [](Annotation &a) {
             a.shadows = {defaultShadow(), defaultShadow(), defaultShadow()};
         }},
        {"setShadowOpacity without layers", [](auto &s) { setShadowOpacity(s, 0.8); }, Tool::rect,
         Tool::crop, [](A a) { return a.shadowOpacity == 0.8 && a.shadows.empty(); },
         [](D d) { return d.styleShadowOpacity == 0.8; }},
        {"setShadowOpacity on the first layer", [](auto &s) { setShadowOpacity(s, 0.8); },
         Tool::text, Tool::pen,
         [](A a) {
             // Where there are layers, the opacity goes into the first one; the second layer and
             // the annotation's own shadowOpacity stay at 0.5. The row before shows the other
             // case: without layers, shadowOpacity is written and no layer is added.
             return a.shadows[0].opacity == 0.8 && a.shadows[1].opacity == 0.5 &&
                    a.shadowOpacity == 0.5;
         },
         [](D d) { return d.styleShadowOpacity == 0.8; },
         [](Annotation &a) {
             a.shadows = {defaultShadow(), defaultShadow()};
         }},
        {"setShadowStrength keeps the offset's direction",
         [](auto &s) { setShadowStrength(s, 0.5); }, Tool::rect, Tool::blur,
         [](A a) {
             // Strength 0.5 stands for an offset of length 8 and a blur of 18. The old offset (-3,
             // 4) has length 5, so its direction is (-0.6, 0.8) and the new offset is (-4.8, 6.4).
             // The strength is expressed in the layer, and the annotation's shadowStrength stays
             // 0.
             const ShadowSpec &l = a.shadows[0];
             return near(l.blur, 18) && near(l.offsetX, -4.8) && near(l.offsetY, 6.4) &&
                    a.shadowStrength == 0;
         },
         [](D d) { return d.styleShadowStrength == 0.5; },
         [](Annotation &a) {
             // Three, four and five make an exact direction, and the negative x shows that the
             // sign is kept.
             ShadowSpec l = defaultShadow();
             l.offsetX = -3;
             l.offsetY = 4;
             a.shadows = {l};
         }},
        {"setShadowStrength without offset points down", [](auto &s) { setShadowStrength(s, 0.5); },
         Tool::ellipse, Tool::select,
         [](A a) { return near(a.shadows[0].offsetX, 0) && near(a.shadows[0].offsetY, 8); },
         [](D d) { return d.styleShadowStrength == 0.5; },
         [](Annotation &a) {
             // An offset of zero has no direction to keep, so the whole length of 8 goes into y.
             // Dividing by the zero length would give NaN instead.
             ShadowSpec l = defaultShadow();
             l.offsetY = 0;
             a.shadows = {l};
         }},
        {"setShadowStrength without layers", [](auto &s) { setShadowStrength(s, 0.5); },
         Tool::counter, Tool::blur,
         [](A a) { return a.shadowStrength == 0.5 && a.shadows.empty(); },
         [](D d) { return d.styleShadowStrength == 0.5; }},
        {"setShadowsOn adds the default layer", [](auto &s) { setShadowsOn(s, true); }, Tool::arrow,
         Tool::blur,
         [](A a) { return a.shadowsOn && a.shadows == std::vector<ShadowSpec>{defaultShadow()}; },
         [](D d) {
             // The default is switched on through a strength of 0.5 and gets no layer, while the
             // annotation gets one default layer.
             return d.styleShadowsOn && d.styleShadowStrength == 0.5 && d.styleShadows.empty();
         },
         [](Annotation &a) { a.shadowsOn = false; }, [](Style &d) { d.styleShadowsOn = false; }},
        {"setShadowsOn over a legacy shadow adds none", [](auto &s) { setShadowsOn(s, true); },
         Tool::arrow, Tool::crop, [](A a) { return a.shadowsOn && a.shadows.empty(); },
         [](D d) { return d.styleShadowsOn && d.styleShadowStrength == 0.3; },
         [](Annotation &a) {
             // A strength above zero already gives a shadow to show, so switching it on must not
             // add a layer on top.
             a.shadowsOn = false;
             a.shadowStrength = 0.3;
         },
         [](Style &d) {
             // The default keeps its 0.3; the 0.5 seen in the row before is only for a default
             // without a strength.
             d.styleShadowsOn = false;
             d.styleShadowStrength = 0.3;
         }},
        {"setSilhouetteEnabled", [](auto &s) { setSilhouetteEnabled(s, true); }, Tool::object,
         Tool::rect, [](A a) { return a.silhouetteEnabled; }, nullptr,
         [](Annotation &a) { a.imagePNG = somePng(); }},
        {"setSilhouetteSource 5 is 1", [](auto &s) { setSilhouetteSource(s, 5); }, Tool::object,
         Tool::rect, [](A a) { return a.silhouetteSource == 1; }, nullptr,
         [](Annotation &a) { a.imagePNG = somePng(); }},
        {"setSilhouetteSource -1 is 0", [](auto &s) { setSilhouetteSource(s, -1); }, Tool::object,
         Tool::rect, [](A a) { return a.silhouetteSource == 0; }, nullptr,
         [](Annotation &a) {
             // Starts at source 1, so that the 0 expected for an input of -1 must have been
             // written. At the other end, 5 is held at 1.
             a.imagePNG = somePng();
             a.silhouetteSource = 1;
         }},
        {"setSilhouetteColor", [](auto &s) { setSilhouetteColor(s, blue); }, Tool::object,
         Tool::rect,
         [](A a) { return a.silhouetteColor == blue && a.silhouetteGradientStops.empty(); },
         nullptr,
         [](Annotation &a) {
             // A plain silhouette colour has to remove these stops, in the way a plain fill colour
             // resets the fill's gradient.
             a.imagePNG = somePng();
             a.silhouetteGradientStops = stops;
         }},
        // --- halftone, mosaic, smart invert, knockout
        {"setHalftoneOn", [](auto &s) { setHalftoneOn(s, true); }, Tool::rect, Tool::blur,
         [](A a) { return a.halftoneOn; }, [](D d) { return d.styleHalftoneOn; }},
        {"setHalftoneStyle on a blur box", [](auto &s) { setHalftoneStyle(s, 2); }, Tool::blur,
         Tool::counter, [](A a) { return a.halftoneStyle == 2; },
         [](D d) { return d.styleHalftoneStyle == 2; }},
        {"setHalftoneDotSize", [](auto &s) { setHalftoneDotSize(s, 12); }, Tool::text,
         Tool::spotlight, [](A a) { return a.halftoneDotSize == 12; },
         [](D d) { return d.styleHalftoneDotSize == 12; }},
        {"setHalftoneAngle", [](auto &s) { setHalftoneAngle(s, 45); }, Tool::object, Tool::counter,
         [](A a) { return a.halftoneAngle == 45; }, [](D d) { return d.styleHalftoneAngle == 45; }},
        {"setHalftoneSharpness", [](auto &s) { setHalftoneSharpness(s, 0.3); }, Tool::pencil,
         Tool::magnifier, [](A a) { return a.halftoneSharpness == 0.3; },
         [](D d) { return d.styleHalftoneSharpness == 0.3; }},
        {"setHalftoneColorMode", [](auto &s) { setHalftoneColorMode(s, 2); }, Tool::callout,
         Tool::highlight, [](A a) { return a.halftoneColorMode == 2; },
         [](D d) { return d.styleHalftoneColorMode == 2; }},
        {"setHalftoneFg", [](auto &s) { setHalftoneFg(s, blue); }, Tool::star, Tool::counter,
         [](A a) { return a.halftoneFg == blue; }, [](D d) { return d.styleHalftoneFg == blue; }},
        {"setHalftoneBg", [](auto &s) { setHalftoneBg(s, blue); }, Tool::curve, Tool::crop,
         [](A a) { return a.halftoneBg == blue; }, [](D d) { return d.styleHalftoneBg == blue; }},
        {"setHalftoneFade", [](auto &s) { setHalftoneFade(s, 2); }, Tool::leader, Tool::counter,
         [](A a) { return a.halftoneFade == 2; }, [](D d) { return d.styleHalftoneFade == 2; }},
        {"setHalftoneFadeAngle", [](auto &s) { setHalftoneFadeAngle(s, 30); }, Tool::line,
         Tool::spotlight, [](A a) { return a.halftoneFadeAngle == 30; },
         [](D d) { return d.styleHalftoneFadeAngle == 30; }},
        {"setHalftoneFadeInvert", [](auto &s) { setHalftoneFadeInvert(s, true); }, Tool::blur,
         Tool::magnifier, [](A a) { return a.halftoneFadeInvert; },
         [](D d) { return d.styleHalftoneFadeInvert; }},
        {"setMosaicStyle", [](auto &s) { setMosaicStyle(s, 3); }, Tool::blur, Tool::rect,
         [](A a) { return a.mosaicStyle == 3; }, [](D d) { return d.styleMosaicStyle == 3; }},
        {"setMosaicStrength 0 is 6", [](auto &s) { setMosaicStrength(s, 0); }, Tool::blur,
         Tool::rect, [](A a) { return near(a.blurPixelScale, 6); },
         [](D d) { return near(d.styleBlurScale, 6); }},
        {"setMosaicStrength 100 is 90", [](auto &s) { setMosaicStrength(s, 100); }, Tool::blur,
         Tool::rect, [](A a) { return near(a.blurPixelScale, 90); },
         [](D d) { return near(d.styleBlurScale, 90); }},
        {"setMosaicStrength clamps below 0", [](auto &s) { setMosaicStrength(s, -40); }, Tool::blur,
         Tool::rect, [](A a) { return near(a.blurPixelScale, 6); },
         [](D d) { return near(d.styleBlurScale, 6); }},
        {"setMosaicIntensity", [](auto &s) { setMosaicIntensity(s, 20); }, Tool::blur,
         Tool::spotlight, [](A a) { return a.blurPixelScale == 20; },
         [](D d) { return d.styleBlurScale == 20; }},
        {"setSmartInvertMode", [](auto &s) { setSmartInvertMode(s, 1); }, Tool::spotlight,
         std::nullopt, [](A a) { return a.smartInvert.mode == 1; },
         [](D d) { return d.styleSmartInvert.mode == 1; }},
        {"setSmartInvertSensitivity clamps at 300",
         [](auto &s) { setSmartInvertSensitivity(s, 400); }, Tool::rect, std::nullopt,
         [](A a) { return a.smartInvert.sensitivity == 300; },
         [](D d) { return d.styleSmartInvert.sensitivity == 300; }},
        {"setSmartInvertMinRegion clamps at 0", [](auto &s) { setSmartInvertMinRegion(s, -2); },
         Tool::rect, std::nullopt, [](A a) { return a.smartInvert.minRegionWidth == 0; },
         [](D d) { return d.styleSmartInvert.minRegionWidth == 0; }},
        {"setSmartInvertStyle", [](auto &s) { setSmartInvertStyle(s, 2); }, Tool::text,
         std::nullopt, [](A a) { return a.smartInvert.invertStyle == 2; },
         [](D d) { return d.styleSmartInvert.invertStyle == 2; }},
        {"setSmartInvertScope", [](auto &s) { setSmartInvertScope(s, 1); }, Tool::blur,
         std::nullopt, [](A a) { return a.smartInvert.scope == 1; },
         [](D d) { return d.styleSmartInvert.scope == 1; }},
        {"setSmartInvertFixedColor", [](auto &s) { setSmartInvertFixedColor(s, blue); },
         Tool::object, std::nullopt, [](A a) { return a.smartInvert.fixedColor == blue; },
         [](D d) { return d.styleSmartInvert.fixedColor == blue; }},
        {"setKnockout", [](auto &s) { setKnockout(s, true); }, Tool::crop, std::nullopt,
         [](A a) { return a.knockout; }, [](D d) { return d.styleKnockout; }},
        // --- shapes, counters, magnifiers
        {"setCornerRadius", [](auto &s) { setCornerRadius(s, 10); }, Tool::rect, Tool::ellipse,
         [](A a) { return a.cornerRadius == 10; }, [](D d) { return d.styleCornerRadius == 10; }},
        {"setCornerRadius on four live radii", [](auto &s) { setCornerRadius(s, 10); },
         Tool::ellipse, std::nullopt,
         [](A a) {
             // With four separate radii, the value goes into each of them and the single
             // cornerRadius keeps its 3. They also let an ellipse through, which the row before
             // shows being refused without them.
             return a.cornerRadius == 3 && a.cornerRadii == std::vector<double>{10, 10, 10, 10};
         },
         [](D d) { return d.styleCornerRadius == 10; },
         [](Annotation &a) {
             // Four different numbers, so a setter that changed only one or two of them would
             // fail.
             a.cornerRadii = {1, 2, 3, 4};
         }},
        {"setCalloutOval", [](auto &s) { setCalloutOval(s, true); }, Tool::callout, Tool::rect,
         [](A a) { return a.calloutOval; }, [](D d) { return d.styleCalloutOval; }},
        {"setCounterScale has a floor of 0.2", [](auto &s) { setCounterScale(s, 0.05); },
         Tool::counter, Tool::rect, [](A a) { return a.counterScale == 0.2; },
         [](D d) { return d.styleCounterScale == 0.2; }},
        {"setCounterNumberStyle 7 is 3", [](auto &s) { setCounterNumberStyle(s, 7); },
         Tool::counter, Tool::text, [](A a) { return a.counterNumberStyle == 3; },
         [](D d) { return d.styleCounterNumberStyle == 3; }},
        {"setCounterNumberStyle -1 is 0", [](auto &s) { setCounterNumberStyle(s, -1); },
         Tool::counter, Tool::text, [](A a) { return a.counterNumberStyle == 0; },
         [](D d) { return d.styleCounterNumberStyle == 0; },
         [](Annotation &a) { a.counterNumberStyle = 2; },
         [](Style &d) { d.styleCounterNumberStyle = 2; }},
        {"setCounterShape 5 on a counter", [](auto &s) { setCounterShape(s, 5); }, Tool::counter,
         Tool::rect, [](A a) { return a.counterShape == 3 && a.isSquare; },
         [](D d) { return d.styleCounterShape == 3 && d.styleIsSquare; }},
        {"setCounterShape 5 on a spotlight", [](auto &s) { setCounterShape(s, 5); },
         Tool::spotlight, Tool::ellipse, [](A a) { return !a.isSquare && a.counterShape == 0; },
         [](D d) { return d.styleCounterShape == 3; }, [](Annotation &a) { a.isSquare = true; }},
        {"setCounterShape 1 on a magnifier", [](auto &s) { setCounterShape(s, 1); },
         Tool::magnifier, Tool::rect, [](A a) { return a.isSquare; },
         [](D d) { return d.styleCounterShape == 1 && d.styleIsSquare; }},
        {"setMagnifierMagnification has a floor of 1",
         [](auto &s) { setMagnifierMagnification(s, 0.5); }, Tool::magnifier, Tool::rect,
         [](A a) { return a.magnification == 1; }, [](D d) { return d.styleMagnification == 1; }},
        {"setMagnifierScope", [](auto &s) { setMagnifierScope(s, true); }, Tool::magnifier,
         Tool::rect, [](A a) { return a.magScope; }, [](D d) { return d.styleMagnifierScope; }},
        {"setIconStrokeWidth", [](auto &s) { setIconStrokeWidth(s, 2); }, Tool::object,
         Tool::pencil, [](A a) { return a.iconStrokeWidth == 2; },
         [](D d) { return d.styleIconStrokeWidth == 2; }},
        {"setSmoothing", [](auto &s) { setSmoothing(s, 0.8); }, Tool::pencil, Tool::rect,
         [](A a) { return a.smoothing == 0.8; }, [](D d) { return d.styleSmoothing == 0.8; }},
        {"setStarPoints", [](auto &s) { setStarPoints(s, 7); }, Tool::star, Tool::polygon,
         [](A a) { return a.starPoints == 7; }, [](D d) { return d.styleStarPoints == 7; }},
        {"setStarInnerRatio", [](auto &s) { setStarInnerRatio(s, 0.3); }, Tool::star, Tool::polygon,
         [](A a) { return a.starInnerRatio == 0.3; },
         [](D d) { return d.styleStarInnerRatio == 0.3; }},
        {"setPolygonSides", [](auto &s) { setPolygonSides(s, 8); }, Tool::polygon, Tool::star,
         [](A a) { return a.polygonSides == 8; }, [](D d) { return d.stylePolygonSides == 8; }},
        {"setPointRadius", [](auto &s) { setPointRadius(s, 4); }, Tool::triangle, Tool::rect,
         [](A a) { return a.pointRadius == 4; }, [](D d) { return d.stylePointRadius == 4; }},
        {"setArcStart", [](auto &s) { setArcStart(s, 30); }, Tool::ellipse, Tool::rect,
         [](A a) { return a.arcStart == 30; }, [](D d) { return d.styleArcStart == 30; }},
        {"setArcEnd", [](auto &s) { setArcEnd(s, 200); }, Tool::ellipse, Tool::rect,
         [](A a) { return a.arcEnd == 200; }, [](D d) { return d.styleArcEnd == 200; }},
        {"setTriangleDir", [](auto &s) { setTriangleDir(s, 2); }, Tool::triangle, Tool::rect,
         [](A a) { return a.triangleDir == 2; }, [](D d) { return d.styleTriangleDir == 2; }},
        {"setSelectedShape", [](auto &s) { setSelectedShape(s, Tool::star); }, Tool::rect,
         Tool::arrow, [](A a) { return a.tool == Tool::star; }, nullptr},
        {"setSpotlightOpacity", [](auto &s) { setSpotlightOpacity(s, 0.3); }, Tool::spotlight,
         Tool::rect, [](A a) { return a.opacity == 0.3; }, nullptr},
        // --- transforms
        {"setShapeRotation", [](auto &s) { setShapeRotation(s, 1); }, Tool::rect, Tool::blur,
         [](A a) { return a.rotation == 1; }, nullptr},
        {"setShapeYaw", [](auto &s) { setShapeYaw(s, 0.5); }, Tool::text, Tool::pen,
         [](A a) { return a.yaw == 0.5; }, nullptr},
        {"setShapePitch", [](auto &s) { setShapePitch(s, 0.4); }, Tool::spotlight, Tool::crop,
         [](A a) { return a.pitch == 0.4; }, nullptr},
        {"setRotationPivot", [](auto &s) { setRotationPivot(s, 0, 1); }, Tool::rect, Tool::select,
         [](A a) { return a.rotationPivotX == 0 && a.rotationPivotY == 1; }, nullptr},
        {"rotateSelection stays within -pi...pi",
         [](auto &s) { rotateSelection(s, std::numbers::pi / 2); }, Tool::blur, std::nullopt,
         [](A a) { return near(a.rotation, -3 * std::numbers::pi / 4); }, nullptr,
         [](Annotation &a) { a.rotation = 3 * std::numbers::pi / 4; }},
        {"flipSelection", [](auto &s) { flipSelection(s, true); }, Tool::pen, std::nullopt,
         [](A a) { return a.flipH && !a.flipV; }, nullptr},
    };
    return table;
}

// Builds a fresh annotation each time, and applies the row's preparation after the tool is set. It
// serves accepted and refused tools alike, so a preparation must work on both.
Annotation prepared(const SetterCase &c, Tool tool) {
    Annotation a = anno(tool);
    if (c.prepare)
        c.prepare(a);
    return a;
}

// The parameter is an index and not the row itself. GoogleTest creates a new fixture for each
// test, so the canvas and its counters start anew for each row.
class StyleSetters : public ::testing::TestWithParam<std::size_t> {
protected:
    // Returns a reference into the static table, which outlives the tests.
    const SetterCase &row() const { return cases()[GetParam()]; }
    StyleCanvas canvas;
};

TEST_P(StyleSetters, WithNothingSelectedOnlyTheDefaultChanges) {
    const SetterCase &c = row();
    // Comes before the snapshot below; otherwise the prepared defaults would look like a change
    // made by the setter.
    if (c.prepareStyle)
        c.prepareStyle(canvas.style());
    const Style before = canvas.style();
    // The annotation is of the accepted tool but not selected, so only the missing selection
    // protects it from being written.
    canvas.set({prepared(c, c.accepted)});
    const Annotation untouched = canvas.at(0);

    c.call(canvas.styles);

    // A setter without a default must leave the whole style as it was. One with a default is asked
    // only about the fields that its row names.
    if (c.defaultWritten)
        EXPECT_TRUE(c.defaultWritten(canvas.style())) << c.name;
    else
        EXPECT_EQ(canvas.style(), before) << c.name;
    EXPECT_EQ(canvas.at(0), untouched) << c.name;
    // Changing a default is not a change to the document, so it can't be undone and counts as no
    // edit. The inspector is still told once, even by a setter that had nothing to write.
    EXPECT_TRUE(canvas.doc.undoStack.empty()) << c.name;
    EXPECT_EQ(canvas.edits, 0) << c.name;
    EXPECT_EQ(canvas.inspectorRefreshes, 1) << c.name;
}

TEST_P(StyleSetters, WritesTheSelectedAnnotationsItAccepts) {
    const SetterCase &c = row();
    if (c.prepareStyle)
        c.prepareStyle(canvas.style());
    const Style before = canvas.style();
    // The first annotation is an unselected rect, a tool that many setters accept. It catches a
    // setter that writes by tool and ignores the selection, or one that always writes index 0.
    canvas.set({anno(Tool::rect, {200, 200}, {220, 220}), prepared(c, c.accepted)}, {1});
    const Annotation bystander = canvas.at(0);

    c.call(canvas.styles);

    // Index 1 is the selected one; a row's check never sees the bystander.
    EXPECT_TRUE(c.written(canvas.at(1))) << c.name;
    EXPECT_EQ(canvas.at(0), bystander) << c.name;
    // The snapshot includes the row's prepared defaults. Setters may read them, as the outline
    // rows do for the width, but may not write them.
    EXPECT_EQ(canvas.style(), before) << c.name << ": a selection leaves the defaults alone";
    // A setter that changes several fields, such as colour, kind and width, must still record one
    // step and refresh the inspector once.
    EXPECT_EQ(canvas.doc.undoStack.size(), 1u) << c.name;
    EXPECT_EQ(canvas.inspectorRefreshes, 1) << c.name;
}

// GoogleTest accepts only letters, digits and underscores in these names. "setFillBlur clamps at
// 0" becomes setFillBlur_clamps_at_0, and a minus sign turns into an underscore too.
std::string caseName(const ::testing::TestParamInfo<std::size_t> &info) {
    std::string name = cases()[info.param].name;
    // By reference, since the characters are replaced in place. The cast below is needed because
    // isalnum is undefined for negative values other than EOF, which a signed char may hold.
    for (char &ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

// The rows whose setter has a tool test.
std::vector<std::size_t> rowsWithAToolTest() {
    // Holds indices into cases(), not copies of rows, so row() and caseName() work for this suite
    // without change.
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < cases().size(); ++i)
        if (cases()[i].rejected)
            rows.push_back(i);
    return rows;
}

// The range leaves out its end, so the indices run from 0 to the last row, and a new row is picked
// up without an edit here.
INSTANTIATE_TEST_SUITE_P(Table, StyleSetters, ::testing::Range<std::size_t>(0, cases().size()),
                         caseName);

// A class of its own allows a shorter list of parameters. It takes over row() and the canvas, but
// not the tests of the base suite, which GoogleTest ties to the other name.
class StyleSettersWithATest : public StyleSetters {};

TEST_P(StyleSettersWithATest, LeaveOtherToolsUnchangedYetCountTheEdit) {
    const SetterCase &c = row();
    // The optional can be dereferenced because only rows with a refused tool are instantiated
    // here. The row's prepareStyle is not applied in this test.
    canvas.set({prepared(c, *c.rejected)}, {0});
    const Annotation before = canvas.at(0);

    c.call(canvas.styles);

    EXPECT_EQ(canvas.at(0), before) << c.name;
    // The step and the edit are counted although the value is unchanged: the tool test decides
    // what is written for a selected annotation, not whether the action is recorded.
    EXPECT_EQ(canvas.doc.undoStack.size(), 1u) << c.name;
    EXPECT_EQ(canvas.edits, 1) << c.name; // one store, its keyframes in step
    EXPECT_EQ(canvas.inspectorRefreshes, 1) << c.name;
}

// Uses the same prefix as the suite above; the two stay apart by the name of the fixture.
INSTANTIATE_TEST_SUITE_P(Table, StyleSettersWithATest, ::testing::ValuesIn(rowsWithAToolTest()),
                         caseName);

// A number no control can send (NaN, an infinity) changes nothing: no annotation, no default,
// no undo step.
TEST(StyleSettersNonFinite, ChangeNoAnnotationAndNoDefault) {
    using Setter = std::function<void(SelectionStyle &, double)>;
    // Setters that take one number can be listed as they are. Outline setters need a lambda to fix
    // the slot, because their signature has a further argument.
    const std::vector<std::pair<const char *, Setter>> setters{
        {"setFillOpacity", FillSetters::setFillOpacity},
        {"setFillBrightness", FillSetters::setFillBrightness},
        {"setOpacity", StrokeSetters::setOpacity},
        {"setColorOpacity", StrokeSetters::setColorOpacity},
        {"setOutlineWidth",
         [](SelectionStyle &s, double v) {
             // The first and the second outline are both represented among these lambdas, with a
             // setter for width, blur and opacity.
             OutlineSetters::setOutlineWidth(s, OutlineSetters::Slot::first, v);
         }},
        {"setOutlineBlur",
         [](SelectionStyle &s, double v) {
             OutlineSetters::setOutlineBlur(s, OutlineSetters::Slot::first, v);
         }},
        {"setOutline2Opacity",
         [](SelectionStyle &s, double v) {
             OutlineSetters::setOutlineOpacity(s, OutlineSetters::Slot::second, v);
         }},
        {"setWidthEnd", LineSetters::setWidthEnd},
        {"setShadowStrength", ShadowSetters::setShadowStrength},
        {"setHalftoneDotSize", EffectSetters::setHalftoneDotSize},
        {"setMosaicStrength", EffectSetters::setMosaicStrength},
        {"setSmartInvertSensitivity", EffectSetters::setSmartInvertSensitivity},
        {"setCornerRadius", ShapeSetters::setCornerRadius},
        {"setCounterScale", ShapeSetters::setCounterScale},
        {"setMagnifierMagnification", ShapeSetters::setMagnifierMagnification},
        {"setShapeRotation", TransformSetters::setShapeRotation},
        {"rotateSelection", TransformSetters::rotateSelection},
        {"rotateSelectionRigid", TransformSetters::rotateSelectionRigid},
    };
    // Infinities show that the check must come before the clamp: clamped, an infinite sensitivity
    // would be stored as 300, a real change. The casts give the list one element type, since
    // INFINITY is a float.
    for (const double bad : {std::nan(""), double(INFINITY), -double(INFINITY)}) {
        for (const auto &[name, set] : setters) {
            // Both destinations are tried: the defaults when nothing is selected, the annotations
            // when all four are.
            for (const bool selected : {false, true}) {
                // A new canvas for each combination, so a value that slips through can't disturb
                // the following checks.
                StyleCanvas canvas;
                Annotation a = anno(Tool::rect);
                // Gives setShadowStrength a layer to rescale on the rect, while the other three
                // annotations have none prepared.
                a.shadows = {ShadowSetters::defaultShadow()};
                // The tools are mixed so that setters with a tool test meet one they accept: the
                // counter for its scale, the blur for the mosaic, the magnifier for magnification
                // and end width, the rect for corner radius and rotation.
                canvas.set({a, anno(Tool::counter), anno(Tool::blur), anno(Tool::magnifier)},
                           selected ? std::set<std::int64_t>{0, 1, 2, 3}
                                    : std::set<std::int64_t>{});
                // Taken after the canvas is filled and before the call, as the reference for the
                // comparison below.
                const auto list = canvas.doc.annotations();
                const Style before = canvas.style();
                set(canvas.styles, bad);
                EXPECT_EQ(canvas.doc.annotations(), list) << name << " " << bad;
                EXPECT_EQ(canvas.style(), before) << name << " " << bad;
                // Stricter than for a refused tool, where the step is still recorded: a value that
                // is not a finite number must be turned away before the undo step.
                EXPECT_TRUE(canvas.doc.undoStack.empty()) << name << " " << bad;
            }
        }
    }
}

} // namespace

namespace {

TEST(GlobalLight, WritesTheGivenValuesUnderOneUndoStep) {
    StyleCanvas canvas;
    // Written straight into the document, so it leaves no undo step and the stack holds only what
    // the setter adds.
    canvas.doc.framing.globalLight = GlobalLight{false, 90, 8};
    // An empty optional means that this value is kept: the 90 in the middle stays, while the other
    // two change together.
    ShadowSetters::setGlobalLight(canvas.styles, true, std::nullopt, 20);
    // The extra parentheses keep the preprocessor from splitting the braces at their commas into
    // several macro arguments.
    EXPECT_EQ(canvas.doc.framing.globalLight, (GlobalLight{true, 90, 20}));
    EXPECT_EQ(canvas.doc.undoStack.size(), 1u);
    // The light is checked through redraws, not through edits, as no annotation is stored.
    EXPECT_EQ(canvas.redraws, 1);
    // Fatal on failure, because the checks after it start from the restored light and an empty
    // undo stack.
    ASSERT_TRUE(canvas.doc.undo());
    EXPECT_EQ(canvas.doc.framing.globalLight, (GlobalLight{false, 90, 8}));

    // The only value given is NaN, so nothing is left to write. The light must stay as it is and
    // no step may be recorded.
    ShadowSetters::setGlobalLight(canvas.styles, std::nullopt, std::nan(""), std::nullopt);
    EXPECT_EQ(canvas.doc.framing.globalLight, (GlobalLight{false, 90, 8}));
    // Empty because the undo above took away the one step and the second call added none.
    EXPECT_TRUE(canvas.doc.undoStack.empty());
}

} // namespace
