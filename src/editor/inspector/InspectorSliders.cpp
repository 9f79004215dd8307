/*
 * Turns rows of a fixed table into configured sliders. A caller takes a row from table or find and
 * hands it to make, which builds the widget, copies the row's settings into its SliderCore and
 * gives it a starting value. Two functions keyed by the row's Label translate between stored value
 * and text: formatFor for display, fromTextFor for typed numbers. Their scales must stay inverse,
 * or a number typed as shown would store a different value. The wiring column is only carried
 * here; make does not read it.
 */
#include "editor/inspector/InspectorSliders.h"

#include "document/ValueRanges.h"
#include "kit/slider/LabeledSlider.h"

#include <cmath>

namespace pictavo::InspectorSliders {

namespace {

QString sliderTruncatedText(double v) {
    return SliderCore::defaultFormat(v);
}

// table() reads these when it is first called, so that call must not come from another file's
// static initialiser, where they could still be empty.
const std::vector<double> sliderRollDetents{-180, -90, -45, 0, 45, 90, 180};
const std::vector<double> sliderZeroDetent{0};

} // namespace

// Built on the first call and never changed afterwards, so the reference, and the row pointers
// find returns, stay valid. Each field should appear once: find stops at the first match and would
// never reach a second row.
const std::vector<Spec> &table() {
    using L = Label;
    using W = Wiring;
    namespace R = ValueRanges; // the ranges annotations are held to
    // Rows are positional, so one that needs a late column writes out those before it: the opacity
    // rows repeat 0, 1, {}, 0, 244, false just to reach their initial 100. An initial left out, or
    // given as {} as in controlPtsLS, lets make derive the start. Bounds are in the stored unit,
    // which for percent and headSize is not the number shown. Bounds from ValueRanges follow that
    // header; literal ones, such as 0 to 360 for the gradient angles, are set here.
    static const std::vector<Spec> specs{
        // Smart invert, mosaic, halftone.
        {"smartInvertSensLS", "色差", 0, 300, L::whole},
        {"smartInvertMinSizeLS", "最小サイズ", 0, 500, L::whole},
        {"mosaicStrengthLS", "強さ", 0, 100, L::whole},
        {"halftoneDotSizeLS", "網点サイズ", R::halftoneDot.lower, R::halftoneDot.upper,
         L::kitDefault},
        {"halftoneAngleLS", "角度", 0, 180, L::degrees},
        {"halftoneSharpLS", "シャープ", 0, 100, L::kitDefault},
        // The object section's halftone.
        {"htDotLS", "網点サイズ", R::halftoneDot.lower, R::halftoneDot.upper, L::px},
        {"htAngleLS", "角度", 0, 180, L::degrees},
        {"htSharpLS", "シャープ", 0, 100, L::percentSign},
        {"htFadeAngleLS", "フェード角度", 0, 360, L::degrees},
        // Lines, first stretch.
        {"controlPtsLS",
         "アンカーポイント",
         0,
         6,
         L::whole,
         0,
         1,
         {0, 1, 2, 3, 4, 5, 6},
         4,
         244,
         false,
         {},
         W::anchorPoints},
        {"strokeLS", "太さ", R::stroke.lower, R::stroke.upper, L::px},
        {"dashGapLS", "隙間", R::dashGap.lower, R::dashGap.upper, L::percent},
        // Text.
        {"fontSizeLS",
         "サイズ",
         R::fontSize.lower,
         R::fontSize.upper,
         L::px,
         0,
         1,
         {},
         0,
         244,
         true},
        {"lineSpacingLS", "行間", R::lineSpacing.lower, R::lineSpacing.upper, L::oneDecimal, 0.1,
         0.1},
        {"letterSpacingLS", "字送り", R::letterSpacing.lower, R::letterSpacing.upper,
         L::twoDecimals, 0.01, 0.01},
        {"pathCurvatureLS", "曲率", -360, 360, L::degrees, 5, 5},
        {"pathPointsLS", "アンカーポイント", 1, 8, L::whole, 1, 1},
        {"boxPadLS", "ボックス余白", R::boxPad.lower, R::boxPad.upper, L::whole},
        {"boxRadiusLS", "ボックス角丸", R::boxRadius.lower, R::boxRadius.upper, L::whole},
        // Counter and magnifier.
        {"counterSizeLS", "サイズ", R::counterSize.lower, R::counterSize.upper, L::percent},
        {"magLS", "拡大率", R::magnification.lower, R::magnification.upper, L::factor},
        {"iconStrokeLS", "線の太さ", R::iconStroke.lower, R::iconStroke.upper, L::oneDecimal},
        {"counterStartLS", "開始番号", 0, 50, L::whole},
        // Lines, second stretch, and shapes.
        {"headStartSizeLS", "始点の大きさ", R::headSize.lower, R::headSize.upper, L::headSize},
        {"headEndSizeLS", "終点の大きさ", R::headSize.lower, R::headSize.upper, L::headSize},
        {"waveLS", "波", R::wave.lower, R::wave.upper, L::whole},
        {"smoothLS", "なめらかさ", 0, 100, L::percentSign},
        {"fillGradAngleLS", "グラデの向き", 0, 360, L::degrees},
        {"lineGradAngleLS", "グラデの向き", 0, 360, L::degrees},
        {"widthStartLS",
         "始点の太さ",
         R::widthStart.lower,
         R::widthStart.upper,
         L::px,
         0,
         1,
         {},
         0,
         115},
        {"widthEndLS", "終点の太さ", R::widthEnd.lower, R::widthEnd.upper, L::px, 0, 1, {}, 0, 115},
        {"objCornerLS", "大きさ", R::objectCorner.lower, R::objectCorner.upper, L::whole},
        {"starPointsLS", "頂点数", R::starPoints.lower, R::starPoints.upper, L::whole},
        {"starSharpLS", "尖り", 15, 80, L::percentSign},
        {"polygonSidesLS", "辺数", R::polygonSides.lower, R::polygonSides.upper, L::whole},
        {"pointRadiusLS", "頂点丸め", R::pointRadius.lower, R::pointRadius.upper, L::whole},
        {"patternScaleLS", "間隔", R::patternScale.lower, R::patternScale.upper, L::whole},
        {"patternAngleLS", "角度", 0, 180, L::degrees},
        {"grainLS", "粒子の強さ", 0, 100, L::percentSign},
        {"arcStartLS", "弧の開始", 0, 360, L::degrees},
        {"arcEndLS", "弧の終了", 0, 360, L::degrees},
        // Colour adjustment of the document and of video clips.
        {"colorBrightLS",
         "明るさ",
         -100,
         100,
         L::whole,
         0,
         1,
         {},
         0,
         244,
         false,
         0,
         W::documentColor},
        {"colorContrastLS",
         "コントラスト",
         0,
         200,
         L::whole,
         0,
         1,
         {},
         0,
         244,
         false,
         100,
         W::documentColor},
        {"colorSaturLS", "彩度", 0, 200, L::whole, 0, 1, {}, 0, 244, false, 100, W::documentColor},
        {"colorTempLS",
         "色温度",
         -100,
         100,
         L::whole,
         0,
         1,
         {},
         0,
         244,
         false,
         0,
         W::documentColor},
        {"clipColorBrightLS",
         "明るさ",
         -100,
         100,
         L::whole,
         0,
         1,
         {},
         0,
         244,
         false,
         0,
         W::clipColor},
        {"clipColorContrastLS",
         "コントラスト",
         0,
         200,
         L::whole,
         0,
         1,
         {},
         0,
         244,
         false,
         100,
         W::clipColor},
        {"clipColorSaturLS", "彩度", 0, 200, L::whole, 0, 1, {}, 0, 244, false, 100, W::clipColor},
        {"clipColorTempLS",
         "色温度",
         -100,
         100,
         L::whole,
         0,
         1,
         {},
         0,
         244,
         false,
         0,
         W::clipColor},
        // The four paint editors.
        {"fillBlurLS", "ぼかし", R::paintBlur.lower, R::paintBlur.upper, L::kitDefault},
        {"fillOpacityLS", "不透明度", 0, 100, L::percentSign, 0, 1, {}, 0, 244, false, 100},
        {"fillBrightnessLS", "明度", -100, 100, L::kitDefault, 0, 1, {}, 0, 244, false, 0},
        {"outlineLS", "アウトライン", R::outline.lower, R::outline.upper, L::wholeOrOneDecimal, 0.5,
         0.5},
        {"outlineGradAngleLS", "グラデの向き", 0, 360, L::degrees},
        {"outlineBlurLS", "ぼかし", R::paintBlur.lower, R::paintBlur.upper, L::kitDefault},
        {"outlineOpacityLS", "不透明度", 0, 100, L::percentSign, 0, 1, {}, 0, 244, false, 100},
        {"outlineBrightnessLS", "明度", -100, 100, L::kitDefault, 0, 1, {}, 0, 244, false, 0},
        {"outline2LS", "アウトライン", R::outline.lower, R::outline.upper, L::wholeOrOneDecimal,
         0.5, 0.5},
        {"outline2GradAngleLS", "グラデの向き", 0, 360, L::degrees},
        {"outline2BlurLS", "ぼかし", R::paintBlur.lower, R::paintBlur.upper, L::kitDefault},
        {"outline2OpacityLS", "不透明度", 0, 100, L::percentSign, 0, 1, {}, 0, 244, false, 100},
        {"outline2BrightnessLS", "明度", -100, 100, L::kitDefault, 0, 1, {}, 0, 244, false, 0},
        {"strokeBlurLS", "ぼかし", R::paintBlur.lower, R::paintBlur.upper, L::kitDefault},
        {"colorOpacityLS", "不透明度", 0, 100, L::percentSign, 0, 1, {}, 0, 244, false, 100},
        {"strokeBrightnessLS", "明度", -100, 100, L::kitDefault, 0, 1, {}, 0, 244, false, 0},
        {"objOpacityLS", "不透明度", 0, 100, L::percentSign, 0, 1, {}, 0, 244, false, 100},
        {"strokeOpacityLS", "枠線の不透明度", 0, 100, L::percentSign, 0, 1, {}, 0, 244, false, 100},
        // Rotation and 3D, spotlight.
        {"objRotationLS", "ロール", -180, 180, L::degrees, 0, 1, sliderRollDetents, 5},
        {"objYawLS", "ヨー", -80, 80, L::degrees, 0, 1, sliderZeroDetent, 4},
        {"objPitchLS", "ピッチ", -80, 80, L::degrees, 0, 1, sliderZeroDetent, 4},
        {"spotOpacityLS", "周囲の暗さ", 0, 100, L::percentSign},
        {"spotCornerLS", "角丸", 0, 80, L::kitDefault},
        {"spotRotationLS", "ロール", -180, 180, L::degrees},
        {"spotYawLS", "ヨー", -80, 80, L::degrees, 0, 1, sliderZeroDetent, 4},
        {"spotPitchLS", "ピッチ", -80, 80, L::degrees, 0, 1, sliderZeroDetent, 4},
        {"lineRotationLS", "ロール", -180, 180, L::degrees, 0, 1, sliderRollDetents, 5},
        {"lineYawLS", "ヨー", -80, 80, L::degrees, 0, 1, sliderZeroDetent, 4},
        {"linePitchLS", "ピッチ", -80, 80, L::degrees, 0, 1, sliderZeroDetent, 4},
    };
    return specs;
}

// An unknown field answers null, which has to be checked before the row is passed on to make.
const Spec *find(std::string_view field) {
    for (const Spec &s : table())
        if (s.field == field)
            return &s;
    return nullptr;
}

// The label also fixes the stored unit: percent holds a fraction, so 0.5 reads as 50%, while
// percentSign holds the shown number, so 50 reads as 50%. Swapping the two is off by a factor of
// 100. kitDefault and whole give the same text.
std::function<QString(double)> formatFor(Label label) {
    switch (label) {
    case Label::kitDefault:
    case Label::whole:
        return sliderTruncatedText;
    case Label::px:
        return [](double v) { return sliderTruncatedText(v) + QStringLiteral("px"); };
    case Label::degrees:
        return [](double v) { return sliderTruncatedText(v) + QStringLiteral("°"); };
    // Rounding comes first because the product can fall just short of a whole number: 0.29 * 100
    // is 28.999999999999996 in doubles and becomes 29.
    case Label::percent:
        return
            [](double v) { return sliderTruncatedText(std::round(v * 100)) + QStringLiteral("%"); };
    case Label::percentSign:
        return [](double v) { return sliderTruncatedText(v) + QStringLiteral("%"); };
    case Label::oneDecimal:
        return [](double v) { return QString::asprintf("%.1f", v); };
    case Label::twoDecimals:
        return [](double v) { return QString::asprintf("%.2f", v); };
    case Label::factor:
        return [](double v) { return QString::asprintf("%.1f×", v); };
    // The factor must match the one in fromTextFor. A value of 2 reads as 63px; 0.5 gives 15.75
    // and reads as 16px.
    case Label::headSize:
        return [](double v) {
            return sliderTruncatedText(std::round(v * 31.5)) + QStringLiteral("px");
        };
    // A value with any fraction takes the decimal form: 2 goes through the plain format, 2.5 reads
    // as 2.5, and 2.04 reads as 2.0.
    case Label::wholeOrOneDecimal:
        return [](double v) {
            return v == std::floor(v) ? sliderTruncatedText(v) : QString::asprintf("%.1f", v);
        };
    }
    // Reached only by a value that matches no case. Having no default label lets compilers warn
    // when a new Label is not handled above.
    return sliderTruncatedText;
}

// Takes a number already parsed from text. Only labels that scale need a case: 150 in a percent
// slider becomes 1.5, 63 in a head size slider becomes 2. A new label that scales in formatFor
// needs one here too, since the default passes the number through. Display rounding is not undone:
// 0.5 shows as 16px, and typing 16 stores about 0.508.
std::function<double(double)> fromTextFor(Label label) {
    switch (label) {
    case Label::percent:
        return [](double x) { return x / 100; };
    case Label::headSize:
        return [](double x) { return x / 31.5; };
    default:
        return [](double x) { return x; };
    }
}

// No parent is passed to the new slider, so the caller has to place it in a widget or delete it.
LabeledSlider *make(const Spec &spec) {
    auto *slider =
        new LabeledSlider(QString::fromUtf8(spec.title), spec.lower, spec.upper, spec.width);
    slider->setObjectName(QString::fromUtf8(spec.field.data(), int(spec.field.size())));
    // A reference, so the assignments reach the slider's own core. They and the format come before
    // setValue, so that the first value meets this row's settings and not the defaults.
    SliderCore &core = slider->core();
    core.fromText = fromTextFor(spec.label);
    core.snap = spec.snap;
    core.displayStep = spec.displayStep;
    core.detents = spec.detents;
    core.detentRadius = spec.detentRadius;
    core.allowOverflow = spec.allowOverflow;
    slider->setFormat(formatFor(spec.label));
    // A range across zero starts at zero (no turn, no change), any other at its minimum.
    const double start = spec.lower < 0 && spec.upper > 0 ? 0 : spec.lower;
    // A given initial wins, and 0 counts as given. Contrast, 0 to 200, starts at 100 though the
    // range alone would give 0; star sharpness, 15 to 80, has no initial and starts at 15; yaw,
    // -80 to 80, has none either and starts at 0.
    slider->setValue(spec.initial.value_or(start));
    return slider;
}

} // namespace pictavo::InspectorSliders
