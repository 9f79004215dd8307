/*
 * Describes the framing inspector's sliders in one table, each row pairing a slider's range and
 * label with the function that puts its value on the canvas. Depending on the row, that function
 * writes a field and redraws, calls a setter or helper, or hands the value to the inspector. The
 * field name is the key that joins everything: find() looks rows up by it, and dump() uses it to
 * reach the live slider in the registry. The rows also convert between slider units and stored
 * units.
 */
#include "editor/framing/FramingSliders.h"

#include "canvas/CanvasView.h"
#include "canvas/layout/CardShadows.h"
#include "editor/framing/FramingFills.h"
#include "editor/framing/FramingInspector.h"
#include "editor/inspector/InspectorRowRegistry.h"
#include "kit/slider/LabeledSlider.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pictavo::FramingSliders {

namespace {

using L = InspectorSliders::Label;

// Gives direct access to the document's framing. A write through it changes the document at once
// but shows nothing, so a row that uses it calls framingSliderRedraw() after its last write.
CanvasFraming &framingSliderFields(CanvasView &c) {
    return c.document().framing;
}

// Needed after bare field writes. The rows that go through a setter of the canvas leave any
// updating to that setter and do not call this.
void framingSliderRedraw(CanvasView &c) {
    c.refreshCard(CardRefresh::redraw);
}

// The fields of the outline the controls edit.
struct FramingSliderOutline {
    // The pointers lead into the document's framing, so they are fetched again for each value and
    // not kept: the edited outline can change between two moves of a slider.
    double *angle, *opacity, *brightness;
};
FramingSliderOutline framingSliderOutline(FramingInspector &in, CanvasView &c) {
    CanvasFraming &f = framingSliderFields(c);
    // Target 2 is the second outline; any other value falls to the first. The angle, opacity and
    // brightness rows of the outlines share this choice, so one slider serves both outlines.
    if (in.outlineEditTarget() == 2)
        return {&f.bgInset2Angle, &f.bgInset2Opacity, &f.bgInset2Brightness};
    return {&f.bgInsetAngle, &f.bgInsetOpacity, &f.bgInsetBrightness};
}

// Roll, yaw and pitch are shown in degrees but passed on in radians: 90 becomes about 1.571 and
// -180 becomes about -3.142. The gradient, shadow and halftone angles skip this and stay in
// degrees.
double framingSliderRadians(double degrees) {
    return degrees * std::numbers::pi / 180;
}

// The mutator gets the whole spec and each row changes just its own part, so the other settings of
// the shadow are left as they are.
void framingSliderShadow(CanvasView &c, const std::function<void(ShadowSpec &)> &m) {
    c.setBgShadowFull(m);
}

// Works like framingSliderShadow(), with the halftone's spec: one row changes one field and leaves
// the rest.
void framingSliderHalftone(CanvasView &c, const std::function<void(HalftoneSpec &)> &m) {
    c.setBgHalftone(m);
}

// Multiples of 45, with both 0 and 360 listed so that the slider has a detent at each end. The
// table reads these lists when it is built, so they have to be initialised before table() first
// runs.
const std::vector<double> framingAngleDetents{0, 45, 90, 135, 180, 225, 270, 315, 360};
// Covers a range centred on zero, again with both ends listed. There is no detent at 135 or -135,
// so those angles are reached without snapping.
const std::vector<double> framingRollDetents{-180, -90, -45, 0, 45, 90, 180};
// Yaw and pitch have a detent just at zero, which makes the untilted position easy to find again.
const std::vector<double> framingZeroDetent{0};

} // namespace

// The order of the rows is also the order of dump()'s output. Field names have to be unique,
// because find() stops at the first match, and they have to equal the names under which the
// sliders are registered. The designated initialisers must follow the order in which the members
// are declared, or the code does not compile.
const std::vector<Row> &table() {
    // Built on the first call and kept until the program ends, so a reference to the table or a
    // pointer from find() stays valid.
    static const std::vector<Row> rows{
        // Canvas card: size and background.
        {.slider =
             {.field = "paddingLS", .title = "余白", .lower = 0, .upper = 1000, .label = L::px},
         .setter = "setBgPadding",
         .apply = [](FramingInspector &, CanvasView &c, double v) { c.setBgPadding(v); }},
        {.slider = {.field = "widthLS",
                    .title = "幅",
                    .lower = 10,
                    .upper = 4000,
                    .label = L::px,
                    .allowOverflow = true},
         .setter = "bgCanvasSize.width",
         .apply = [](FramingInspector &in, CanvasView &, double v) { in.widthTyped(v); }},
        {.slider = {.field = "heightLS",
                    .title = "高さ",
                    .lower = 10,
                    .upper = 4000,
                    .label = L::px,
                    .allowOverflow = true},
         .setter = "bgCanvasSize.height",
         .apply = [](FramingInspector &in, CanvasView &, double v) { in.heightTyped(v); }},
        {.slider = {.field = "bgGradAngleLS",
                    .title = "グラデーションの方向",
                    .lower = 0,
                    .upper = 360,
                    .label = L::degrees},
         .setter = "bgLinearAngle",
         .apply =
             [](FramingInspector &, CanvasView &c, double v) {
                 // Stored in degrees exactly as shown: 360 stays 360 and is not wrapped to 0.
                 framingSliderFields(c).bgLinearAngle = v;
                 framingSliderRedraw(c);
             }},
        {.slider = {.field = "blurLS",
                    .title = "ぼかし",
                    .lower = 0,
                    .upper = 60,
                    .label = L::kitDefault},
         .setter = "bgBlur",
         .apply =
             [](FramingInspector &, CanvasView &c, double v) {
                 // The slider already starts at 0; the lower limit here also holds for a value
                 // that reaches this function some other way. No upper limit is applied.
                 framingSliderFields(c).bgBlur = std::max(v, 0.0);
                 framingSliderRedraw(c);
             }},
        {.slider = {.field = "brightnessLS",
                    .title = "明度",
                    .lower = -100,
                    .upper = 100,
                    .label = L::kitDefault,
                    .initial = 0},
         .setter = "bgBrightness",
         .apply =
             [](FramingInspector &, CanvasView &c, double v) {
                 // The factor keeps the slider's ends well inside the stored range: 100 gives 0.6
                 // and -50 gives -0.3. The clamp to ±1 acts only on values beyond about ±167,
                 // which the slider's own range does not contain.
                 framingSliderFields(c).bgBrightness = std::clamp(v * 0.006, -1.0, 1.0);
                 framingSliderRedraw(c);
             }},
        // Outlines (the edited one).
        {.slider =
             {.field = "insetLS", .title = "太さ", .lower = 0, .upper = 60, .label = L::kitDefault},
         .setter = "setBgInsetWidth",
         .apply = [](FramingInspector &in, CanvasView &c,
                     double v) { c.setBgInsetWidth(in.editedOutline(), v); }},
        {.slider = {.field = "insetGradAngleLS",
                    .title = "グラデーションの方向",
                    .lower = 0,
                    .upper = 360,
                    .label = L::degrees},
         .setter = "bgInsetAngle",
         .apply =
             [](FramingInspector &in, CanvasView &c, double v) {
                 *framingSliderOutline(in, c).angle = v;
                 // The angle went into whichever outline is being edited, and the same redraw
                 // serves both.
                 framingSliderRedraw(c);
             }},
        {.slider = {.field = "insetBlurLS",
                    .title = "ぼかし",
                    .lower = 0,
                    .upper = 60,
                    .label = L::kitDefault},
         .setter = "setBgInsetBlur",
         .apply = [](FramingInspector &in, CanvasView &c,
                     double v) { FramingFills::tgSetInsetBlur(c, in.outlineEditTarget(), v); }},
        {.slider = {.field = "insetOpacityLS",
                    .title = "不透明度",
                    .lower = 0,
                    .upper = 100,
                    .label = L::percentSign,
                    .initial = 100},
         .setter = "bgInsetOpacity",
         .apply =
             [](FramingInspector &in, CanvasView &c, double v) {
                 *framingSliderOutline(in, c).opacity = std::clamp(v / 100, 0.0, 1.0);
                 // The opacity was stored as a fraction held within 0 and 1, so 45 percent became
                 // 0.45; the starting value of 100 stands for fully opaque.
                 framingSliderRedraw(c);
             }},
        {.slider = {.field = "insetBrightnessLS",
                    .title = "明度",
                    .lower = -100,
                    .upper = 100,
                    .label = L::kitDefault,
                    .initial = 0},
         .setter = "bgInsetBrightness",
         .apply =
             [](FramingInspector &in, CanvasView &c, double v) {
                 *framingSliderOutline(in, c).brightness = std::clamp(v * 0.006, -1.0, 1.0);
                 // Uses the same scale as the background's brightness, so equal slider positions
                 // give equal stored numbers: 50 became 0.3.
                 framingSliderRedraw(c);
             }},
        // Crop (the edges move together when linked) and placement.
        {.slider = {.field = "cropTopLS",
                    .title = "上",
                    .lower = 0,
                    .upper = 90,
                    .label = L::kitDefault,
                    .width = 99},
         .undo = Undo::crop,
         .setter = "bgCropTop",
         .apply = [](FramingInspector &in, CanvasView &, double v) { in.cropChanged(0, v); }},
        {.slider = {.field = "cropBottomLS",
                    .title = "下",
                    .lower = 0,
                    .upper = 90,
                    .label = L::kitDefault,
                    .width = 99},
         .undo = Undo::crop,
         .setter = "bgCropBottom",
         .apply = [](FramingInspector &in, CanvasView &, double v) { in.cropChanged(1, v); }},
        {.slider = {.field = "cropLeftLS",
                    .title = "左",
                    .lower = 0,
                    .upper = 90,
                    .label = L::kitDefault,
                    .width = 99},
         .undo = Undo::crop,
         .setter = "bgCropLeft",
         .apply = [](FramingInspector &in, CanvasView &, double v) { in.cropChanged(2, v); }},
        {.slider = {.field = "cropRightLS",
                    .title = "右",
                    .lower = 0,
                    .upper = 90,
                    .label = L::kitDefault,
                    .width = 99},
         .undo = Undo::crop,
         .setter = "bgCropRight",
         .apply = [](FramingInspector &in, CanvasView &, double v) { in.cropChanged(3, v); }},
        {.slider = {.field = "edgeMarginLS",
                    .title = "配置の余白",
                    .lower = -500,
                    .upper = 500,
                    .label = L::px,
                    .width = 134},
         .setter = "bgEdgeMargin",
         .apply =
             [](FramingInspector &, CanvasView &c, double v) {
                 // Negative margins are allowed down to the slider's -500, so this value is stored
                 // without a lower limit at zero.
                 framingSliderFields(c).bgEdgeMargin = v;
                 framingSliderRedraw(c);
             }},
        // Card shadow: the first layer.
        {.slider = {.field = "fgShadowOpacityLS",
                    .title = "濃さ",
                    .lower = 0,
                    .upper = 100,
                    .label = L::kitDefault},
         .setter = "setBgShadowFull.opacity",
         .apply =
             [](FramingInspector &, CanvasView &c, double v) {
                 // Percent to fraction: 35 becomes 0.35. The shadow's colour well writes the same
                 // field from its colour's alpha, so whichever was used last decides the opacity.
                 framingSliderShadow(c, [v](ShadowSpec &s) { s.opacity = v / 100; });
             }},
        {.slider = {.field = "fgShadowAngleLS",
                    .title = "角度",
                    .lower = 0,
                    .upper = 360,
                    .label = L::degrees,
                    .detents = framingAngleDetents,
                    .detentRadius = 5},
         .setter = "setBgShadowFull.angle",
         .apply =
             [](FramingInspector &, CanvasView &c, double v) {
                 // Angle and distance both go through CardShadows and not to a field of their own.
                 // They depend on each other, which is why the distance row below has to supply an
                 // angle.
                 framingSliderShadow(c, [v](ShadowSpec &s) { CardShadows::setShadowAngle(s, v); });
             }},
        {.slider = {.field = "fgShadowDistLS",
                    .title = "距離",
                    .lower = 0,
                    .upper = 200,
                    .label = L::kitDefault},
         .setter = "setBgShadowFull.distance",
         .apply =
             [](FramingInspector &in, CanvasView &c, double v) {
                 // Found through the registry by its field name, so this row depends on the angle
                 // row keeping the name "fgShadowAngleLS".
                 const LabeledSlider *angle = in.rows().slider("fgShadowAngleLS");
                 // A shadow without offset has no direction of its own: the angle slider's.
                 const double fallback = angle ? angle->value() : std::nan("");
                 // The angle was read before the change and is copied into the mutator. With the
                 // angle slider at 90 and a shadow at distance 0, a move to 20 passes v = 20 and
                 // fallback = 90. With no angle slider registered the fallback is NaN, which
                 // stands for no known angle.
                 framingSliderShadow(c, [v, fallback](ShadowSpec &s) {
                     CardShadows::setShadowDistance(s, v, fallback);
                 });
             }},
        {.slider = {.field = "fgShadowBlurLS",
                    .title = "ぼかし",
                    .lower = 0,
                    .upper = 100,
                    .label = L::kitDefault},
         .setter = "setBgShadowFull.blur",
         .apply = [](FramingInspector &, CanvasView &c,
                     double v) { framingSliderShadow(c, [v](ShadowSpec &s) { s.blur = v; }); }},
        {.slider = {.field = "fgShadowSpreadLS",
                    .title = "広がり",
                    .lower = -40,
                    .upper = 60,
                    .label = L::kitDefault},
         .setter = "setBgShadowFull.spread",
         .apply = [](FramingInspector &, CanvasView &c,
                     double v) { framingSliderShadow(c, [v](ShadowSpec &s) { s.spread = v; }); }},
        {.slider = {.field = "fgShadowTaperLS",
                    .title = "先細り",
                    .lower = 0,
                    .upper = 100,
                    .label = L::kitDefault,
                    .width = 115},
         .setter = "setBgShadowFull.taper",
         .apply =
             [](FramingInspector &, CanvasView &c, double v) {
                 // Stored as a fraction: 25 becomes 0.25 and the slider's end, 100, becomes 1.
                 framingSliderShadow(c, [v](ShadowSpec &s) { s.taper = v / 100; });
             }},
        {.slider = {.field = "fgShadowGrainLS",
                    .title = "粒子",
                    .lower = 0,
                    .upper = 100,
                    .label = L::kitDefault,
                    .width = 115},
         .setter = "setBgShadowFull.grain",
         .apply =
             [](FramingInspector &, CanvasView &c, double v) {
                 // The same scale as the taper. Both sliders are 115 wide because they sit beside
                 // the 115-wide pills in the shadow's detail column.
                 framingSliderShadow(c, [v](ShadowSpec &s) { s.grain = v / 100; });
             }},
        // Corners, rotation.
        {.slider = {.field = "cornerLS",
                    .title = "大きさ",
                    .lower = 0,
                    .upper = 48,
                    .label = L::kitDefault},
         .setter = "bgCorner",
         .apply =
             [](FramingInspector &, CanvasView &c, double v) {
                 // Sets one size for the corners, with negative values held at 0.
                 framingSliderFields(c).bgCorner = std::max(v, 0.0);
                 // Drops the separately stored radii, so that the framing holds just the single
                 // size set above. Without this, radii from an earlier edit would remain next to
                 // the new value.
                 framingSliderFields(c).bgCornerRadii.reset();
                 // One redraw after both writes, so the card is not refreshed with the new size
                 // and the old radii together.
                 framingSliderRedraw(c);
             }},
        {.slider = {.field = "rotationLS",
                    .title = "ロール",
                    .lower = -180,
                    .upper = 180,
                    .label = L::degrees,
                    .detents = framingRollDetents,
                    .detentRadius = 5},
         .setter = "setBgRotation",
         .apply = [](FramingInspector &, CanvasView &c,
                     double v) { c.setBgRotation(framingSliderRadians(v)); }},
        {.slider = {.field = "yawLS",
                    .title = "ヨー",
                    .lower = -180,
                    .upper = 180,
                    .label = L::degrees,
                    .detents = framingZeroDetent,
                    .detentRadius = 4},
         .setter = "setBgYaw",
         .apply = [](FramingInspector &, CanvasView &c,
                     double v) { c.setBgYaw(framingSliderRadians(v)); }},
        {.slider = {.field = "pitchLS",
                    .title = "ピッチ",
                    .lower = -180,
                    .upper = 180,
                    .label = L::degrees,
                    .detents = framingZeroDetent,
                    .detentRadius = 4},
         .setter = "setBgPitch",
         .apply = [](FramingInspector &, CanvasView &c,
                     double v) { c.setBgPitch(framingSliderRadians(v)); }},
        // Frames.
        {.slider = {.field = "depthLS",
                    .title = "フレームの厚み",
                    .lower = 0,
                    .upper = 120,
                    .label = L::kitDefault},
         .setter = "setBgDepth",
         .apply = [](FramingInspector &, CanvasView &c, double v) { c.setBgDepth(v); }},
        {.slider = {.field = "brightLS",
                    .title = "ライトの明るさ",
                    .lower = -100,
                    .upper = 100,
                    .label = L::kitDefault},
         .undo = Undo::none,
         .setter = "lightBrightness",
         .apply =
             [](FramingInspector &, CanvasView &c, double v) {
                 // Written to a member of the canvas view and not to the document's framing, which
                 // goes with the row's Undo::none. The range of -100 to 100 becomes -1 to 1, with
                 // 0 in the middle.
                 c.lightBrightness = v / 100;
                 // Refreshes through the view's general call, where the rows that write the
                 // framing use refreshCard().
                 c.refresh();
             }},
        {.slider = {.field = "roughLS",
                    .title = "光沢",
                    .lower = -100,
                    .upper = 100,
                    .label = L::kitDefault},
         .undo = Undo::none,
         .setter = "glossiness",
         .apply =
             [](FramingInspector &, CanvasView &c, double v) {
                 // Handled like the light's brightness: a value of the view, from -1 to 1, outside
                 // the document's framing and with no undo. A slider at -40 gives -0.4.
                 c.glossiness = v / 100;
                 c.refresh();
             }},
        {.slider = {.field = "panLS",
                    .title = "コンテンツ位置",
                    .lower = -100,
                    .upper = 100,
                    .label = L::kitDefault},
         .setter = "bgPanX, bgPanY",
         .apply =
             [](FramingInspector &, CanvasView &c, double v) {
                 // Moves the slider's centred scale to a position from 0 to 1: -100 gives 0, 0
                 // gives 0.5, 50 gives 0.75 and 100 gives 1. Dividing by 200 makes the full travel
                 // of 200 come to exactly 1.
                 const double pan = std::clamp(v / 200 + 0.5, 0.0, 1.0);
                 // One slider drives both axes, so a framing whose two positions differed has them
                 // equal after the first move.
                 framingSliderFields(c).bgPanX = pan;
                 framingSliderFields(c).bgPanY = pan;
                 // Comes after both axes are written, so the card is redrawn once with a matching
                 // pair.
                 framingSliderRedraw(c);
             }},
        // Card opacity.
        {.slider = {.field = "bgOpacityLS",
                    .title = "不透明度",
                    .lower = 0,
                    .upper = 1,
                    .label = L::percent,
                    .initial = 1},
         .setter = "setBgOpacity",
         .apply = [](FramingInspector &, CanvasView &c, double v) { c.setBgOpacity(v); }},
        // Card halftone.
        {.slider = {.field = "fgHtDotLS",
                    .title = "網点サイズ",
                    .lower = 2,
                    .upper = 40,
                    .label = L::kitDefault,
                    .initial = 8},
         .setter = "setBgHalftone.dotSize",
         .apply =
             [](FramingInspector &, CanvasView &c, double v) {
                 // Stored in the slider's own units, with no conversion. The range starts at 2, so
                 // the slider cannot ask for a dot size of zero.
                 framingSliderHalftone(c, [v](HalftoneSpec &h) { h.dotSize = v; });
             }},
        {.slider = {.field = "fgHtAngleLS",
                    .title = "角度",
                    .lower = 0,
                    .upper = 180,
                    .label = L::degrees},
         .setter = "setBgHalftone.angle",
         .apply =
             [](FramingInspector &, CanvasView &c, double v) {
                 // Kept in degrees, like the shadow's angle and unlike the card's rotations.
                 framingSliderHalftone(c, [v](HalftoneSpec &h) { h.angle = v; });
             }},
        {.slider = {.field = "fgHtSharpLS",
                    .title = "シャープ",
                    .lower = 0,
                    .upper = 100,
                    .label = L::kitDefault,
                    .initial = 70},
         .setter = "setBgHalftone.sharpness",
         .apply =
             [](FramingInspector &, CanvasView &c, double v) {
                 // Percent to fraction: the slider's starting value of 70 stands for a stored 0.7.
                 framingSliderHalftone(c, [v](HalftoneSpec &h) { h.sharpness = v / 100; });
             }},
        {.slider = {.field = "fgHtFadeAngleLS",
                    .title = "フェード角度",
                    .lower = 0,
                    .upper = 360,
                    .label = L::degrees,
                    .initial = 90},
         .setter = "setBgHalftone.fadeAngle",
         .apply =
             [](FramingInspector &, CanvasView &c, double v) {
                 // Kept in degrees without wrapping; the slider covers the full turn, while the
                 // dot angle above covers half of one.
                 framingSliderHalftone(c, [v](HalftoneSpec &h) { h.fadeAngle = v; });
             }},
    };
    return rows;
}

// Searches the table from the start for an exact match of the name. The answer is null for an
// unknown name, so a caller has to test it before use.
const Row *find(std::string_view field) {
    for (const Row &r : table())
        if (r.slider.field == field)
            return &r;
    return nullptr;
}

// Builds the slider from the row's looks alone. The row's undo kind and apply function are not
// connected here, so a slider made this way changes nothing on the canvas until its caller
// connects it.
LabeledSlider *make(const Row &row) {
    return InspectorSliders::make(row.slider);
}

// Describes the sliders that exist in the given registry. It walks the table and not the registry,
// so the output follows the table's order and leaves out sliders that have no row. The ordered
// JSON type keeps the keys in the order they are written below.
nlohmann::ordered_json dump(const InspectorRowRegistry &rows) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const Row &r : table()) {
        // A row whose slider has not been registered is skipped, so the result can have fewer
        // entries than the table.
        const LabeledSlider *s = rows.slider(r.slider.field);
        if (!s)
            continue;
        // Range, detents and overflow are read from the live slider, so the output shows what the
        // control uses now. Field, title, undo and setter come from the table's row.
        const SliderCore &core = s->core();
        nlohmann::ordered_json j;
        j["field"] = std::string(r.slider.field);
        j["title"] = r.slider.title;
        j["min"] = core.sliderMin();
        j["max"] = core.sliderMax();
        // The end labels go through the slider's own formatting, so they read as they would in the
        // inspector and not as bare numbers.
        j["minLabel"] = core.displayString(core.sliderMin()).toStdString();
        j["maxLabel"] = core.displayString(core.sliderMax()).toStdString();
        // Detents without a positive radius cannot catch the knob, so they are reported as an
        // empty list; the radius itself is written either way.
        j["detents"] = core.detentRadius > 0 ? core.detents : std::vector<double>{};
        j["detentRadius"] = core.detentRadius;
        // The widget's width at the time of the call, which need not equal the width given in the
        // row.
        j["width"] = s->width();
        j["allowOverflow"] = core.allowOverflow;
        // Only two answers are told apart: the light and gloss rows give "none", while the crop
        // rows with Undo::crop and the rows that leave undo at its default value give "gesture",
        // unless that default is Undo::none.
        j["undo"] = r.undo == Undo::none ? "none" : "gesture";
        j["setter"] = r.setter;
        out.push_back(std::move(j));
    }
    return out;
}

} // namespace pictavo::FramingSliders
