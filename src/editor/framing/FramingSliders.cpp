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

CanvasFraming &framingSliderFields(CanvasView &c) {
    return c.document().framing;
}

void framingSliderRedraw(CanvasView &c) {
    c.refreshCard(CardRefresh::redraw);
}

// The fields of the outline the controls edit.
struct FramingSliderOutline {
    double *angle, *opacity, *brightness;
};
FramingSliderOutline framingSliderOutline(FramingInspector &in, CanvasView &c) {
    CanvasFraming &f = framingSliderFields(c);
    if (in.outlineEditTarget() == 2)
        return {&f.bgInset2Angle, &f.bgInset2Opacity, &f.bgInset2Brightness};
    return {&f.bgInsetAngle, &f.bgInsetOpacity, &f.bgInsetBrightness};
}

double framingSliderRadians(double degrees) {
    return degrees * std::numbers::pi / 180;
}

void framingSliderShadow(CanvasView &c, const std::function<void(ShadowSpec &)> &m) {
    c.setBgShadowFull(m);
}

void framingSliderHalftone(CanvasView &c, const std::function<void(HalftoneSpec &)> &m) {
    c.setBgHalftone(m);
}

const std::vector<double> framingAngleDetents{0, 45, 90, 135, 180, 225, 270, 315, 360};
const std::vector<double> framingRollDetents{-180, -90, -45, 0, 45, 90, 180};
const std::vector<double> framingZeroDetent{0};

} // namespace

const std::vector<Row> &table() {
    static const std::vector<Row> rows{
        // Canvas card: size and background.
        {"paddingLS",
         "余白",
         0,
         1000,
         L::px,
         244,
         {},
         0,
         false,
         {},
         Undo::perGesture,
         "setBgPadding",
         [](FramingInspector &, CanvasView &c, double v) { c.setBgPadding(v); }},
        {"widthLS",
         "幅",
         10,
         4000,
         L::px,
         244,
         {},
         0,
         true,
         {},
         Undo::perGesture,
         "bgCanvasSize.width",
         [](FramingInspector &in, CanvasView &, double v) { in.widthTyped(v); }},
        {"heightLS",
         "高さ",
         10,
         4000,
         L::px,
         244,
         {},
         0,
         true,
         {},
         Undo::perGesture,
         "bgCanvasSize.height",
         [](FramingInspector &in, CanvasView &, double v) { in.heightTyped(v); }},
        {"bgGradAngleLS",
         "グラデーションの方向",
         0,
         360,
         L::degrees,
         244,
         {},
         0,
         false,
         {},
         Undo::perGesture,
         "bgLinearAngle",
         [](FramingInspector &, CanvasView &c, double v) {
             framingSliderFields(c).bgLinearAngle = v;
             framingSliderRedraw(c);
         }},
        {"blurLS",
         "ぼかし",
         0,
         60,
         L::kitDefault,
         244,
         {},
         0,
         false,
         {},
         Undo::perGesture,
         "bgBlur",
         [](FramingInspector &, CanvasView &c, double v) {
             framingSliderFields(c).bgBlur = std::max(v, 0.0);
             framingSliderRedraw(c);
         }},
        {"brightnessLS",
         "明度",
         -100,
         100,
         L::kitDefault,
         244,
         {},
         0,
         false,
         0,
         Undo::perGesture,
         "bgBrightness",
         [](FramingInspector &, CanvasView &c, double v) {
             framingSliderFields(c).bgBrightness = std::clamp(v * 0.006, -1.0, 1.0);
             framingSliderRedraw(c);
         }},
        // Outlines (the edited one).
        {"insetLS",
         "太さ",
         0,
         60,
         L::kitDefault,
         244,
         {},
         0,
         false,
         {},
         Undo::perGesture,
         "setBgInsetWidth",
         [](FramingInspector &in, CanvasView &c, double v) {
             c.setBgInsetWidth(in.editedOutline(), v);
         }},
        {"insetGradAngleLS",
         "グラデーションの方向",
         0,
         360,
         L::degrees,
         244,
         {},
         0,
         false,
         {},
         Undo::perGesture,
         "bgInsetAngle",
         [](FramingInspector &in, CanvasView &c, double v) {
             *framingSliderOutline(in, c).angle = v;
             framingSliderRedraw(c);
         }},
        {"insetBlurLS",
         "ぼかし",
         0,
         60,
         L::kitDefault,
         244,
         {},
         0,
         false,
         {},
         Undo::perGesture,
         "setBgInsetBlur",
         [](FramingInspector &in, CanvasView &c, double v) {
             FramingFills::tgSetInsetBlur(c, in.outlineEditTarget(), v);
         }},
        {"insetOpacityLS",
         "不透明度",
         0,
         100,
         L::percentSign,
         244,
         {},
         0,
         false,
         100,
         Undo::perGesture,
         "bgInsetOpacity",
         [](FramingInspector &in, CanvasView &c, double v) {
             *framingSliderOutline(in, c).opacity = std::clamp(v / 100, 0.0, 1.0);
             framingSliderRedraw(c);
         }},
        {"insetBrightnessLS",
         "明度",
         -100,
         100,
         L::kitDefault,
         244,
         {},
         0,
         false,
         0,
         Undo::perGesture,
         "bgInsetBrightness",
         [](FramingInspector &in, CanvasView &c, double v) {
             *framingSliderOutline(in, c).brightness = std::clamp(v * 0.006, -1.0, 1.0);
             framingSliderRedraw(c);
         }},
        // Crop (the edges move together when linked) and placement.
        {"cropTopLS",
         "上",
         0,
         90,
         L::kitDefault,
         99,
         {},
         0,
         false,
         {},
         Undo::crop,
         "bgCropTop",
         [](FramingInspector &in, CanvasView &, double v) { in.cropChanged(0, v); }},
        {"cropBottomLS",
         "下",
         0,
         90,
         L::kitDefault,
         99,
         {},
         0,
         false,
         {},
         Undo::crop,
         "bgCropBottom",
         [](FramingInspector &in, CanvasView &, double v) { in.cropChanged(1, v); }},
        {"cropLeftLS",
         "左",
         0,
         90,
         L::kitDefault,
         99,
         {},
         0,
         false,
         {},
         Undo::crop,
         "bgCropLeft",
         [](FramingInspector &in, CanvasView &, double v) { in.cropChanged(2, v); }},
        {"cropRightLS",
         "右",
         0,
         90,
         L::kitDefault,
         99,
         {},
         0,
         false,
         {},
         Undo::crop,
         "bgCropRight",
         [](FramingInspector &in, CanvasView &, double v) { in.cropChanged(3, v); }},
        {"edgeMarginLS",
         "配置の余白",
         -500,
         500,
         L::px,
         134,
         {},
         0,
         false,
         {},
         Undo::perGesture,
         "bgEdgeMargin",
         [](FramingInspector &, CanvasView &c, double v) {
             framingSliderFields(c).bgEdgeMargin = v;
             framingSliderRedraw(c);
         }},
        // Card shadow: the first layer.
        {"fgShadowOpacityLS",
         "濃さ",
         0,
         100,
         L::kitDefault,
         244,
         {},
         0,
         false,
         {},
         Undo::perGesture,
         "setBgShadowFull.opacity",
         [](FramingInspector &, CanvasView &c, double v) {
             framingSliderShadow(c, [v](ShadowSpec &s) { s.opacity = v / 100; });
         }},
        {"fgShadowAngleLS",
         "角度",
         0,
         360,
         L::degrees,
         244,
         framingAngleDetents,
         5,
         false,
         {},
         Undo::perGesture,
         "setBgShadowFull.angle",
         [](FramingInspector &, CanvasView &c, double v) {
             framingSliderShadow(c, [v](ShadowSpec &s) { CardShadows::setShadowAngle(s, v); });
         }},
        {"fgShadowDistLS",
         "距離",
         0,
         200,
         L::kitDefault,
         244,
         {},
         0,
         false,
         {},
         Undo::perGesture,
         "setBgShadowFull.distance",
         [](FramingInspector &in, CanvasView &c, double v) {
             const LabeledSlider *angle = in.rows().slider("fgShadowAngleLS");
             // A shadow without offset has no direction of its own: the angle slider's.
             const double fallback = angle ? angle->value() : std::nan("");
             framingSliderShadow(c, [v, fallback](ShadowSpec &s) {
                 CardShadows::setShadowDistance(s, v, fallback);
             });
         }},
        {"fgShadowBlurLS",
         "ぼかし",
         0,
         100,
         L::kitDefault,
         244,
         {},
         0,
         false,
         {},
         Undo::perGesture,
         "setBgShadowFull.blur",
         [](FramingInspector &, CanvasView &c, double v) {
             framingSliderShadow(c, [v](ShadowSpec &s) { s.blur = v; });
         }},
        {"fgShadowSpreadLS",
         "広がり",
         -40,
         60,
         L::kitDefault,
         244,
         {},
         0,
         false,
         {},
         Undo::perGesture,
         "setBgShadowFull.spread",
         [](FramingInspector &, CanvasView &c, double v) {
             framingSliderShadow(c, [v](ShadowSpec &s) { s.spread = v; });
         }},
        {"fgShadowTaperLS",
         "先細り",
         0,
         100,
         L::kitDefault,
         115,
         {},
         0,
         false,
         {},
         Undo::perGesture,
         "setBgShadowFull.taper",
         [](FramingInspector &, CanvasView &c, double v) {
             framingSliderShadow(c, [v](ShadowSpec &s) { s.taper = v / 100; });
         }},
        {"fgShadowGrainLS",
         "粒子",
         0,
         100,
         L::kitDefault,
         115,
         {},
         0,
         false,
         {},
         Undo::perGesture,
         "setBgShadowFull.grain",
         [](FramingInspector &, CanvasView &c, double v) {
             framingSliderShadow(c, [v](ShadowSpec &s) { s.grain = v / 100; });
         }},
        // Corners, rotation.
        {"cornerLS",
         "大きさ",
         0,
         48,
         L::kitDefault,
         244,
         {},
         0,
         false,
         {},
         Undo::perGesture,
         "bgCorner",
         [](FramingInspector &, CanvasView &c, double v) {
             framingSliderFields(c).bgCorner = std::max(v, 0.0);
             framingSliderFields(c).bgCornerRadii.reset();
             framingSliderRedraw(c);
         }},
        {"rotationLS",
         "ロール",
         -180,
         180,
         L::degrees,
         244,
         framingRollDetents,
         5,
         false,
         {},
         Undo::perGesture,
         "setBgRotation",
         [](FramingInspector &, CanvasView &c, double v) {
             c.setBgRotation(framingSliderRadians(v));
         }},
        {"yawLS",
         "ヨー",
         -180,
         180,
         L::degrees,
         244,
         framingZeroDetent,
         4,
         false,
         {},
         Undo::perGesture,
         "setBgYaw",
         [](FramingInspector &, CanvasView &c, double v) { c.setBgYaw(framingSliderRadians(v)); }},
        {"pitchLS",
         "ピッチ",
         -180,
         180,
         L::degrees,
         244,
         framingZeroDetent,
         4,
         false,
         {},
         Undo::perGesture,
         "setBgPitch",
         [](FramingInspector &, CanvasView &c, double v) {
             c.setBgPitch(framingSliderRadians(v));
         }},
        // Frames.
        {"depthLS",
         "フレームの厚み",
         0,
         120,
         L::kitDefault,
         244,
         {},
         0,
         false,
         {},
         Undo::perGesture,
         "setBgDepth",
         [](FramingInspector &, CanvasView &c, double v) { c.setBgDepth(v); }},
        {"brightLS",
         "ライトの明るさ",
         -100,
         100,
         L::kitDefault,
         244,
         {},
         0,
         false,
         {},
         Undo::none,
         "lightBrightness",
         [](FramingInspector &, CanvasView &c, double v) {
             c.lightBrightness = v / 100;
             c.refresh();
         }},
        {"roughLS",
         "光沢",
         -100,
         100,
         L::kitDefault,
         244,
         {},
         0,
         false,
         {},
         Undo::none,
         "glossiness",
         [](FramingInspector &, CanvasView &c, double v) {
             c.glossiness = v / 100;
             c.refresh();
         }},
        {"panLS",
         "コンテンツ位置",
         -100,
         100,
         L::kitDefault,
         244,
         {},
         0,
         false,
         {},
         Undo::perGesture,
         "bgPanX, bgPanY",
         [](FramingInspector &, CanvasView &c, double v) {
             const double pan = std::clamp(v / 200 + 0.5, 0.0, 1.0);
             framingSliderFields(c).bgPanX = pan;
             framingSliderFields(c).bgPanY = pan;
             framingSliderRedraw(c);
         }},
        // Card opacity.
        {"bgOpacityLS",
         "不透明度",
         0,
         1,
         L::percent,
         244,
         {},
         0,
         false,
         1,
         Undo::perGesture,
         "setBgOpacity",
         [](FramingInspector &, CanvasView &c, double v) { c.setBgOpacity(v); }},
        // Card halftone.
        {"fgHtDotLS",
         "網点サイズ",
         2,
         40,
         L::kitDefault,
         244,
         {},
         0,
         false,
         8,
         Undo::perGesture,
         "setBgHalftone.dotSize",
         [](FramingInspector &, CanvasView &c, double v) {
             framingSliderHalftone(c, [v](HalftoneSpec &h) { h.dotSize = v; });
         }},
        {"fgHtAngleLS",
         "角度",
         0,
         180,
         L::degrees,
         244,
         {},
         0,
         false,
         {},
         Undo::perGesture,
         "setBgHalftone.angle",
         [](FramingInspector &, CanvasView &c, double v) {
             framingSliderHalftone(c, [v](HalftoneSpec &h) { h.angle = v; });
         }},
        {"fgHtSharpLS",
         "シャープ",
         0,
         100,
         L::kitDefault,
         244,
         {},
         0,
         false,
         70,
         Undo::perGesture,
         "setBgHalftone.sharpness",
         [](FramingInspector &, CanvasView &c, double v) {
             framingSliderHalftone(c, [v](HalftoneSpec &h) { h.sharpness = v / 100; });
         }},
        {"fgHtFadeAngleLS",
         "フェード角度",
         0,
         360,
         L::degrees,
         244,
         {},
         0,
         false,
         90,
         Undo::perGesture,
         "setBgHalftone.fadeAngle",
         [](FramingInspector &, CanvasView &c, double v) {
             framingSliderHalftone(c, [v](HalftoneSpec &h) { h.fadeAngle = v; });
         }},
    };
    return rows;
}

const Row *find(std::string_view field) {
    for (const Row &r : table())
        if (r.field == field)
            return &r;
    return nullptr;
}

LabeledSlider *make(const Row &row) {
    InspectorSliders::Spec spec;
    spec.field = row.field;
    spec.title = row.title;
    spec.lower = row.lower;
    spec.upper = row.upper;
    spec.label = row.label;
    spec.detents = row.detents;
    spec.detentRadius = row.detentRadius;
    spec.width = row.width;
    spec.allowOverflow = row.allowOverflow;
    spec.initial = row.initial;
    return InspectorSliders::make(spec);
}

nlohmann::ordered_json dump(const InspectorRowRegistry &rows) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const Row &r : table()) {
        const LabeledSlider *s = rows.slider(r.field);
        if (!s)
            continue;
        const SliderCore &core = s->core();
        nlohmann::ordered_json j;
        j["field"] = std::string(r.field);
        j["title"] = r.title;
        j["min"] = core.sliderMin();
        j["max"] = core.sliderMax();
        j["minLabel"] = core.displayString(core.sliderMin()).toStdString();
        j["maxLabel"] = core.displayString(core.sliderMax()).toStdString();
        j["detents"] = core.detentRadius > 0 ? core.detents : std::vector<double>{};
        j["detentRadius"] = core.detentRadius;
        j["width"] = s->width();
        j["allowOverflow"] = core.allowOverflow;
        j["undo"] = r.undo == Undo::none ? "none" : "gesture";
        j["setter"] = r.setter;
        out.push_back(std::move(j));
    }
    return out;
}

} // namespace pictavo::FramingSliders
