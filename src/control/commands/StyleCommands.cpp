/*
 * Turns style requests into calls on the canvas setters and registers one body per command name.
 * Commands that read a single key are rows of a table and share one generic body, while the rest
 * have handlers of their own that read several keys. Every body is wrapped by styleBody, which
 * asks for a redraw afterwards. Many setters receive only the canvas's SelectionStyle and no
 * index, so a handler that accepts an "index" for them selects that annotation before calling
 * them. The gradient command checks its request completely before it touches the selection, then
 * reports the values read back from the annotations.
 */
#include "control/commands/StyleCommands.h"

#include "canvas/CanvasView.h"
#include "canvas/automation/BulkConfig.h"
#include "canvas/automation/ObjectOps.h"
#include "canvas/automation/OptionReaders.h"
#include "canvas/automation/SelectionOps.h"
#include "canvas/automation/StyleCommands.h"
#include "canvas/interaction/text/InCanvasTextEditor.h"
#include "canvas/setters/CornerStyleSetter.h"
#include "canvas/setters/EffectSetters.h"
#include "canvas/setters/FillSetters.h"
#include "canvas/setters/OutlineSetters.h"
#include "canvas/setters/PenSetters.h"
#include "canvas/setters/SelectionStyle.h"
#include "canvas/setters/ShadowSetters.h"
#include "canvas/setters/ShapeSetters.h"
#include "canvas/setters/StrokeSetters.h"
#include "canvas/setters/StyleToolSets.h"
#include "canvas/setters/TransformSetters.h"
#include "control/args/FailureReply.h"
#include "control/args/JsonDescribe.h"
#include "control/args/ShadowArgs.h"
#include "control/args/StopListCheck.h"
#include "control/commands/CommandHost.h"
#include "control/commands/EditorBody.h"
#include "control/commands/ReplyDecorations.h"
#include "editor/inspector/StyleControlBinding.h"

#include <QString>
#include <cmath>
#include <numbers>

namespace pictavo::StyleCommands {

namespace {

using json = nlohmann::json;
namespace A = OptionReaders;

// Shared by the handlers and returned by copy, so a handler that decorates its reply does not
// alter this object.
const json styleOk = {{"ok", true}};

// The one place that fixes what happens after a style command. Registering a body without it would
// lose the redraw request.
template <class F> CommandBody styleBody(F body) {
    return onEditor(body, AfterBody::redraw);
}

// How a single-value setter reads its one key.
enum class ValueKind { number, integer, wholeNumber, boolean };

// Folds every kind into a double so that all table rows can share one function pointer type.
// Booleans travel as 1 or 0 and the row's function turns them back with x != 0. Integers survive
// the trip exactly up to 2^53.
double readValue(const json &r, const char *key, ValueKind kind, double fallback) {
    switch (kind) {
    case ValueKind::number:
        return A::number(r, key, fallback);
    case ValueKind::integer:
        return static_cast<double>(A::integer(r, key, static_cast<std::int64_t>(fallback)));
    case ValueKind::wholeNumber:
        return static_cast<double>(A::wholeNumber(r, key).value_or(std::int64_t(fallback)));
    case ValueKind::boolean:
        return A::boolean(r, key, fallback != 0) ? 1 : 0;
    }
    return fallback;
}

// Undoes the widening done by readValue for the integer kinds. The cast would drop a fraction, but
// rows using it read integers, so there is none to drop.
std::int64_t whole(double v) {
    return static_cast<std::int64_t>(v);
}

// One setter command that reads one key and calls one canvas setter with it.
struct SingleSetter {
    // Also the name under which add registers the row, so two rows with the same command would
    // leave only the later one in place.
    const char *command;
    const char *key;
    ValueKind kind;
    // Handed to the reader as its default, in the double form used for every kind: 1 stands for
    // true in a boolean row.
    double fallback;
    // A plain function pointer, so the lambdas in the table must not capture anything; whatever
    // they need has to come from the view.
    void (*apply)(CanvasView &view, double value);
};

// To add a command that reads one key, add a row; add picks it up without further code. A
// "setStroke" request without "on" takes the fallback 1, which becomes true and switches the
// stroke on. The array must keep static storage, because the registered bodies hold references to
// its rows.
const SingleSetter singleSetters[] = {
    {"setOpacity", "v", ValueKind::number, 1,
     [](CanvasView &v, double x) { StrokeSetters::setOpacity(v.styles(), x); }},
    {"setFillOpacity", "o", ValueKind::number, 1,
     [](CanvasView &v, double x) { FillSetters::setFillOpacity(v.styles(), x); }},
    {"setBoxPad", "v", ValueKind::number, 0,
     [](CanvasView &v, double x) { v.textEditor().model().setTextBoxPad(x); }},
    {"setLineSpacing", "v", ValueKind::number, 0,
     [](CanvasView &v, double x) { v.textEditor().model().setLineSpacingMul(x); }},
    {"setTextBox", "mode", ValueKind::integer, 0,
     [](CanvasView &v, double x) { v.textEditor().model().setTextBoxMode(whole(x)); }},
    {"textBoxMode", "mode", ValueKind::wholeNumber, 0,
     [](CanvasView &v, double x) { v.textEditor().model().setTextBoxMode(whole(x)); }},
    {"setStroke", "on", ValueKind::boolean, 1,
     [](CanvasView &v, double x) { StrokeSetters::setStrokeEnabled(v.styles(), x != 0); }},
    {"setVAlign", "v", ValueKind::integer, 1,
     [](CanvasView &v, double x) { v.textEditor().model().setTextVAlign(whole(x)); }},
    {"setFontSize", "s", ValueKind::number, 24,
     [](CanvasView &v, double x) {
         // The pen target is worked out from the view at each call, so it follows the state of the
         // view when the command runs and not when it was registered.
         PenSetters::setTextSize(v.styles(), StyleControlBinding::targetsFor(v).pen, x);
     }},
    {"setCalloutOval", "oval", ValueKind::boolean, 0,
     [](CanvasView &v, double x) { ShapeSetters::setCalloutOval(v.styles(), x != 0); }},
    {"setStrokeBright", "v", ValueKind::number, 0,
     [](CanvasView &v, double x) { StrokeSetters::setStrokeBrightness(v.styles(), x); }},
    {"setCorner", "r", ValueKind::number, 3,
     [](CanvasView &v, double x) { ShapeSetters::setCornerRadius(v.styles(), x); }},
    {"setCounterGroup", "g", ValueKind::integer, 0,
     [](CanvasView &v, double x) { ShapeSetters::setCounterGroup(v.styles(), whole(x)); }},
    {"setCounterScale", "v", ValueKind::number, 1,
     [](CanvasView &v, double x) { ShapeSetters::setCounterScale(v.styles(), x); }},
    {"setCounterNumStyle", "s", ValueKind::integer, 0,
     [](CanvasView &v, double x) { ShapeSetters::setCounterNumberStyle(v.styles(), whole(x)); }},
};

// Requests give angles in degrees while the yaw and pitch setters are passed radians: 90 becomes
// about 1.5708.
double degreesToRadians(double degrees) {
    return (degrees * std::numbers::pi) / 180;
}

// The two axes are independent: a request with only "yaw" leaves the pitch setter uncalled, and a
// request with neither still succeeds.
json setYawPitch(CommandEditor &e, const json &r) {
    if (const auto yaw = A::optionalNumber(r, "yaw"))
        TransformSetters::setShapeYaw(e.canvas().styles(), degreesToRadians(*yaw));
    if (const auto pitch = A::optionalNumber(r, "pitch"))
        TransformSetters::setShapePitch(e.canvas().styles(), degreesToRadians(*pitch));
    return styleOk;
}

json setMosaic(CommandEditor &e, const json &r) {
    SelectionStyle &s = e.canvas().styles();
    // The number test keeps a "style" that is no number from falling through to the default 0,
    // which would change the style to 0 instead of leaving it alone.
    if (const json *style = A::find(r, "style"); style && A::boundedNumber(*style))
        EffectSetters::setMosaicStyle(s, A::integer(r, "style", 0));
    if (const auto scale = A::optionalNumber(r, "s"))
        EffectSetters::setMosaicIntensity(s, *scale);
    // Only the strength is limited here, so 150 becomes 100 and -5 becomes 0; the intensity from
    // "s" is passed on as given.
    if (const auto strength = A::optionalNumber(r, "t"))
        EffectSetters::setMosaicStrength(s, std::clamp(*strength, 0.0, 100.0));
    return styleOk;
}

json setShadowsOn(CommandEditor &e, const json &r) {
    const bool on = A::boolean(r, "on", true);
    // "bg" picks one target or the other: with it the canvas's own bg setting changes and the
    // annotation styles are not touched.
    if (A::boolean(r, "bg", false))
        e.canvas().setBgShadowsOn(on, true);
    else
        ShadowSetters::setShadowsOn(e.canvas().styles(), on);
    return styleOk;
}

json setOutline2(CommandEditor &e, const json &r) {
    // The width is written on every call, so a request that carries only a color also sets the
    // width to 0. The color, in contrast, is left alone when it is missing or unreadable.
    e.canvas().setBgInset2(A::number(r, "w", 0));
    if (const auto color = A::colorArray(A::find(r, "color"), false))
        e.canvas().setBgInset2Color(*color);
    return styleOk;
}

// The own "index" of setShadow, setShadowFull and setOutlines: it becomes the only selected
// annotation; an index outside the list leaves the selection.
void selectOwnIndex(CommandEditor &e, const json &r) {
    // Without a whole "index" the current selection stays, and the setters that follow work on it.
    if (const auto index = A::wholeNumber(r, "index"))
        SelectionOps::selectForTimeline(e.canvas(), *index);
}

json setShadow(CommandEditor &e, const json &r) {
    // Has to run before the setter, which is given the styles but no index.
    selectOwnIndex(e, r);
    ShadowSetters::setShadowStrength(e.canvas().styles(), A::number(r, "v", 0));
    return styleOk;
}

// Takes the reply by value, so passing styleOk adds the warning to a copy only.
json withGlobalLightWarning(json reply, bool warn) {
    if (warn)
        reply["warnings"] = json::array({ShadowArgs::globalLightWarning});
    return reply;
}

json setShadowFull(CommandEditor &e, const json &r) {
    selectOwnIndex(e, r);
    const json *shadows = A::find(r, "shadows");
    // A readable "shadows" list wins, and the single-shadow keys of the request are then not read.
    // The dereference of shadows below relies on shadowList giving nothing for a null pointer.
    // "count" is the length of the list as parsed.
    if (const auto list = ShadowArgs::shadowList(shadows)) {
        ShadowSetters::setShadowList(e.canvas().styles(), *list);
        return withGlobalLightWarning({{"ok", true}, {"count", list->size()}},
                                      ShadowArgs::anyUsesGlobalLight(*shadows));
    }
    // The single form: the shadow's keys sit directly in the request, so the global-light flag is
    // read from there too.
    ShadowSetters::setShadowFull(e.canvas().styles(), ShadowArgs::shadowMutation(r));
    return withGlobalLightWarning(styleOk, A::boolean(r, "useGlobalLight", false));
}

json setOutlines(CommandEditor &e, const json &r) {
    selectOwnIndex(e, r);
    SelectionStyle &s = e.canvas().styles();
    // Both widths are written on every call, so a request with only "w1" sets the second outline's
    // width to 0. Colors and opacities change only when their keys can be read.
    OutlineSetters::setOutlineWidth(s, OutlineSetters::Slot::first, A::number(r, "w1", 0));
    // "auto1" beats "c1": when both are given, the empty color style is passed and the color is
    // not looked at.
    if (A::boolean(r, "auto1", false))
        OutlineSetters::setOutlineColorStyle(s, OutlineSetters::Slot::first, std::nullopt);
    else if (const auto c1 = A::colorArray(A::find(r, "c1"), false))
        OutlineSetters::setOutlineColorStyle(s, OutlineSetters::Slot::first, *c1);
    OutlineSetters::setOutlineWidth(s, OutlineSetters::Slot::second, A::number(r, "w2", 0));
    if (A::boolean(r, "auto2", false))
        OutlineSetters::setOutlineColorStyle(s, OutlineSetters::Slot::second, std::nullopt);
    else if (const auto c2 = A::colorArray(A::find(r, "c2"), false))
        OutlineSetters::setOutlineColorStyle(s, OutlineSetters::Slot::second, *c2);
    if (const auto o1 = A::optionalNumber(r, "o1"))
        OutlineSetters::setOutlineOpacity(s, OutlineSetters::Slot::first, *o1);
    if (const auto o2 = A::optionalNumber(r, "o2"))
        OutlineSetters::setOutlineOpacity(s, OutlineSetters::Slot::second, *o2);
    return styleOk;
}

// A halftone setting given as a number (fraction dropped) or as one of its names (any case,
// compared whole).
std::optional<std::int64_t> namedSetting(const json &r, const char *key,
                                         const std::vector<std::pair<const char *, int>> &names) {
    const json *v = A::find(r, key);
    if (!v)
        return std::nullopt;
    // Numbers are taken before names and are not checked against the list, so 7 is returned as 7
    // even if no name stands for it.
    if (A::boundedNumber(*v))
        return A::integer(r, key, 0);
    if (!v->is_string())
        return std::nullopt;
    const QString name = QString::fromStdString(v->get<std::string>());
    // With the style names, "Dot" gives 0 and "do" gives none, which leaves the setting unset in
    // the caller's change.
    for (const auto &[candidate, value] : names)
        if (name.compare(QLatin1String(candidate), Qt::CaseInsensitive) == 0)
            return value;
    return std::nullopt;
}

json setHalftone(CommandEditor &e, const json &r) {
    // Collects only what the request names. Members left empty tell debugSetHalftone apart from
    // values given as 0 or false, so defaults must not be filled in here.
    EffectSetters::HalftoneChange change;
    change.style = namedSetting(
        r, "style", {{"dot", 0}, {"line", 1}, {"circular", 2}, {"hatched", 3}, {"cmyk", 4}});
    change.dotSize = A::optionalNumber(r, "dotSize");
    change.angle = A::optionalNumber(r, "angle");
    change.sharpness = A::optionalNumber(r, "sharpness");
    // Three names share the value 2, so "cmyk", "cmyk-color" and "color" have the same effect
    // here. Under "style", "cmyk" is 4 instead.
    change.colorMode =
        namedSetting(r, "colorMode",
                     {{"mono", 0}, {"duotone", 1}, {"cmyk-color", 2}, {"cmyk", 2}, {"color", 2}});
    // Presence is recorded apart from the parsed color, so that a key that is there but holds no
    // readable color (hasFg true, fg empty) differs from a missing key.
    change.hasFg = A::find(r, "fgColor") != nullptr;
    change.fg = A::colorArray(A::find(r, "fgColor"), true);
    change.hasBg = A::find(r, "bgColor") != nullptr;
    change.bg = A::colorArray(A::find(r, "bgColor"), true);
    if (const json *v = A::find(r, "enabled"); v && v->is_boolean())
        change.enabled = v->get<bool>();
    // The test comes first because A::integer alone would yield its default 0 for a missing "fade"
    // and so look like a real request for 0.
    if (A::optionalNumber(r, "fade"))
        change.fade = A::integer(r, "fade", 0);
    change.fadeAngle = A::optionalNumber(r, "fadeAngle");
    if (const json *v = A::find(r, "fadeInvert"); v && v->is_boolean())
        change.fadeInvert = v->get<bool>();
    // Passed along as it is, with no selection made here, unlike the handlers that call
    // selectOwnIndex.
    std::optional<std::int64_t> index;
    if (A::optionalNumber(r, "index"))
        index = A::integer(r, "index", 0);
    StyleCommands::debugSetHalftone(e.canvas().styles(), index, change);
    return styleOk;
}

json setCornerStyle(CommandEditor &e, const json &r) {
    SelectionStyle &s = e.canvas().styles();
    // The raw request goes to debugSetCornerStyle, and the callback is the way a change comes back
    // to the setter. It holds s by reference, so it must not outlive this call.
    StyleCommands::debugSetCornerStyle(
        s, r,
        [&s](std::int64_t corner, std::int64_t style, double radius,
             const std::optional<std::vector<std::int64_t>> &indices) {
            CornerStyleSetter::setLiveCornerStyle(s, corner, style, radius, indices);
        });
    return styleOk;
}

json setGlobalLight(CommandEditor &e, const json &r) {
    // Three states are needed: true, false, and empty when "enabled" is missing or not a boolean.
    // 1 counts as empty.
    std::optional<bool> enabled;
    if (const json *v = A::find(r, "enabled"); v && v->is_boolean())
        enabled = v->get<bool>();
    ShadowSetters::setGlobalLight(e.canvas().styles(), enabled, A::optionalNumber(r, "angle"),
                                  A::optionalNumber(r, "distance"));
    // The warning is attached on every call, whatever was changed. The list must name each key
    // read above, so extend it when adding one.
    return ReplyDecorations::withIgnored(withGlobalLightWarning(styleOk, true), r,
                                         {"enabled", "angle", "distance"});
}

json setCounterStart(CommandEditor &e, const json &r) {
    CanvasView &view = e.canvas();
    // Sets the group first, since the start number setter below is given no group. The range is 0
    // to 2: a "g" of 7 becomes 2 and -1 becomes 0.
    ShapeSetters::setCounterGroup(view.styles(),
                                  std::clamp<std::int64_t>(A::integer(r, "g", 0), 0, 2));
    PenSetters::setCounterStartNumber(view.styles(), view.queries().selectedAnnotation(),
                                      A::integer(r, "n", 1));
    return styleOk;
}

// Changes nothing and takes no arguments. Fractions are reported as rounded integers, with the
// factor at the end of the key: a scale of 1.25 is "scale100" 125 and an outline width of 2.5 is
// "outlineW10" 25. A document without counters replies an empty array.
json counterState(CommandEditor &e, const json &) {
    const CanvasDocument &doc = e.canvas().document();
    json counters = json::array();
    for (const Annotation &a : doc.annotations())
        if (a.tool == Tool::counter)
            counters.push_back({{"group", a.counterGroup},
                                {"number", a.number},
                                {"scale100", std::lround(a.counterScale * 100)},
                                {"outlineW10", std::lround(a.outlineWidth * 10)},
                                {"shadow100", std::lround(a.shadowStrength * 100)}});
    return {{"ok", true}, {"counters", counters}, {"starts", doc.counterStartNumbers}};
}

// Reads the annotation itself, so the reply shows what is really stored after the change and not
// what was asked for. "stops" is the number of stops, and only the fill form has "filled".
json gradientApplied(const Annotation &a, std::int64_t index, bool fill) {
    if (fill)
        return {{"index", index},
                {"fillKind", a.fillKind},
                {"fillGradient", a.fillGradient},
                {"stops", a.fillGradientStops.size()},
                {"filled", a.filled},
                {"gradientAngle", a.gradientAngle}};
    return {{"index", index},
            {"strokeKind", a.strokeKind},
            {"strokeGradient", a.strokeGradient},
            {"stops", a.strokeGradientStops.size()},
            {"gradientAngle", a.gradientAngle}};
}

// Joins the refusals in key order, as the map is sorted: a with reason x and b with reason y give
// "a: x; b: y".
std::string invalidEntries(const std::map<std::string, std::string> &invalid) {
    std::string text;
    for (const auto &[key, reason] : invalid)
        text += (text.empty() ? "" : "; ") + key + ": " + reason;
    return text;
}

} // namespace

// Applies either custom stops or a numbered preset to the fill or the stroke of the targets, which
// are the annotation at "index" or else the current selection. It runs in three stages: checks,
// change, then a report built from the changed annotations.
json applyGradientCommand(const json &r, CommandEditor &editor, bool fill) {
    static const ArgTables::KeySet known{"index", "id", "idx", "gradient", "stops", "angle"};
    CanvasView &view = editor.canvas();
    const auto count = static_cast<std::int64_t>(view.document().annotations().size());
    const auto index = A::wholeNumber(r, "index");
    // With three annotations, 0 to 2 are accepted and 3 is refused. The check matters because the
    // reply later uses the targets as positions in the list.
    if (index && (*index < 0 || *index >= count))
        return failureReply("bad index " + std::to_string(*index));
    if (!index && view.document().selection().empty())
        return failureReply("pass index (or id) \xE2\x80\x94 nothing is selected, so there is no "
                            "target to apply the gradient to");
    // Every refusal comes before the index is selected, so that a refused request changes
    // nothing.
    const json *stops = A::find(r, "stops");
    // "idx" is preferred and "gradient" is read only when it is missing.
    const json *preset = A::find(r, "idx");
    if (!preset)
        preset = A::find(r, "gradient");
    const char *stopsKey = fill ? "fillGradientStops" : "strokeGradientStops";
    // Stops win over a preset: when both are given, the preset is neither checked nor used.
    if (stops) {
        if (!isStopListShaped(*stops))
            return failureReply("stops: expected [[loc, r, g, b(, a)], \xE2\x80\xA6] with 2+ "
                                "entries (loc and colors 0..1)");
        if (!BulkConfig::gradientStopsAcceptable(stops)) {
            // Only names an annotation in the message. Taking begin() is valid because an empty
            // selection without an index was refused above.
            const std::int64_t first = index ? *index : *view.document().selection().begin();
            return failureReply("index " + std::to_string(first) + ": " + stopsKey + ": " +
                                BulkConfig::gradientStopsReason);
        }
    } else if (!preset) {
        return failureReply("pass idx (preset number) or stops:[[loc,r,g,b(,a)],\xE2\x80\xA6] "
                            "(+ angle in degrees)");
    } else if (!A::boundedNumber(*preset)) {
        return failureReply("idx/gradient: expected a preset number (got " + describe(*preset) +
                            ")");
    }
    // From here on the request has passed the checks. The targets are read after this selection,
    // so a given index becomes the target in place of what was selected before.
    if (index)
        SelectionOps::selectForTimeline(view, *index);
    const std::vector<std::int64_t> targets = SelectionOps::debugSelectionIndices(view);
    const auto angle = A::optionalNumber(r, "angle");
    if (stops) {
        json config{{stopsKey, *stops}};
        // In the stops form the angle travels in the same config as the stops, so both reach a
        // target in one call.
        if (angle)
            config["gradientAngle"] = *angle;
        // Targets are changed one by one: a target refused later leaves the earlier ones changed.
        for (std::int64_t target : targets) {
            const auto audit = BulkConfig::debugConfigAnnoAudited(view, target, config);
            if (audit && !audit->invalid.empty())
                return failureReply("index " + std::to_string(target) + ": " +
                                    invalidEntries(audit->invalid));
        }
    } else {
        // The fraction is dropped, so preset 2.9 is applied as 2. The dereference is valid because
        // the checks above refused a preset that is not a bounded number.
        const auto n = static_cast<std::int64_t>(std::trunc(*A::boundedNumber(*preset)));
        if (fill)
            FillSetters::setFillGradient(view.styles(), n);
        else
            StrokeSetters::setStrokeGradient(view.styles(), n);
        // The angle is written after the preset, target by target, because the preset setters take
        // only the number.
        if (angle)
            for (std::int64_t target : targets)
                BulkConfig::debugConfigAnnoAudited(view, target, {{"gradientAngle", *angle}});
    }
    json applied = json::array();
    std::string paintless;
    const auto &list = view.document().annotations();
    for (std::int64_t target : targets) {
        const Annotation &a = list[static_cast<std::size_t>(target)];
        applied.push_back(gradientApplied(a, target, fill));
        // Collects targets whose tool has no such paint. Targets 1 and 4 give the warning "index
        // 1,4: ..." and the command still replies "ok" true.
        if (!(fill ? StyleToolSets::fill(a.tool) : StyleToolSets::strokePaint(a.tool)))
            paintless += (paintless.empty() ? "" : ",") + std::to_string(target);
    }
    json reply{{"ok", true}, {"applied", applied}};
    if (!paintless.empty())
        reply["warnings"] =
            json::array({"index " + paintless + ": this tool has no " + (fill ? "fill" : "stroke") +
                         " paint \xE2\x80\x94 nothing changed there"});
    return ReplyDecorations::withIgnored(std::move(reply), r, known);
}

void add(CommandBodies &bodies) {
    // Each body keeps a reference to its row, which stays valid after the loop because the table
    // has static storage. A copy of a local would not.
    for (const SingleSetter &setter : singleSetters)
        bodies[setter.command] = styleBody([&setter](CommandEditor &e, const json &r) {
            setter.apply(e.canvas(), readValue(r, setter.key, setter.kind, setter.fallback));
            return styleOk;
        });
    bodies["setYawPitch"] = styleBody(setYawPitch);
    bodies["setMosaic"] = styleBody(setMosaic);
    bodies["setShadowsOn"] = styleBody(setShadowsOn);
    bodies["setOutline2"] = styleBody(setOutline2);
    bodies["setShadow"] = styleBody(setShadow);
    bodies["setShadowFull"] = styleBody(setShadowFull);
    bodies["setOutlines"] = styleBody(setOutlines);
    // Here "ok" carries the operation's own result and can be false. A missing "index" means 0,
    // not the selection. The return type is spelled out because a lambda cannot deduce one from a
    // braced list.
    bodies["setKnockout"] = styleBody([](CommandEditor &e, const json &r) -> json {
        return {
            {"ok", ObjectOps::debugSetKnockout(e.canvas(), A::wholeNumber(r, "index").value_or(0),
                                               A::boolean(r, "on", true))}};
    });
    bodies["setColor"] = styleBody([](CommandEditor &e, const json &r) -> json {
        return {{"ok", ObjectOps::debugSetColor(e.canvas(), A::wholeNumber(r, "index").value_or(0),
                                                A::string(r, "color", "black"))}};
    });
    bodies["smartInvert"] = styleBody([](CommandEditor &e, const json &r) -> json {
        return {
            {"ok", ObjectOps::debugSetSmartInvert(
                       e.canvas(), A::wholeNumber(r, "index").value_or(0),
                       A::wholeNumber(r, "mode").value_or(0), A::number(r, "sensitivity", 50),
                       A::wholeNumber(r, "invertStyle").value_or(1), A::string(r, "fixed", ""))}};
    });
    bodies["setHalftone"] = styleBody(setHalftone);
    bodies["setCornerStyle"] = styleBody(setCornerStyle);
    // Reads the same shadow keys as the single form of setShadowFull but applies them to the
    // canvas's bg shadow, so no annotation is selected.
    bodies["setCardShadow"] = styleBody([](CommandEditor &e, const json &r) {
        e.canvas().setBgShadowFull(ShadowArgs::shadowMutation(r));
        return styleOk;
    });
    bodies["setGlobalLight"] = styleBody(setGlobalLight);
    // Fill and stroke share one implementation, and the last argument alone tells them apart.
    bodies["setFillGrad"] =
        styleBody([](CommandEditor &e, const json &r) { return applyGradientCommand(r, e, true); });
    bodies["setStrokeGrad"] = styleBody(
        [](CommandEditor &e, const json &r) { return applyGradientCommand(r, e, false); });
    bodies["setCounterStart"] = styleBody(setCounterStart);
    bodies["counterState"] = styleBody(counterState);
}

} // namespace pictavo::StyleCommands
