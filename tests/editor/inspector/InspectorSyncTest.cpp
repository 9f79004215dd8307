// The value passes as plans: the object controls from the shown annotation, and the framing
// controls from the card's framing.
#include "document/payload/DeviceFrameColor.h"
#include "editor/inspector/decision/BackgroundSync.h"
#include "editor/inspector/decision/ObjectSync.h"

#include <gtest/gtest.h>

namespace pictavo {
namespace {

Annotation shapeOf(Tool t) {
    return Annotation(t, QPointF(10, 10), QPointF(60, 50), Color::rgba(1, 0, 0));
}

InspectorFacts showing(const Annotation &a) {
    InspectorFacts f;
    f.selectionCount = 1;
    f.selected = a;
    f.representative = a;
    f.canvasSize = QSizeF(600, 400);
    return f;
}

double value(const ControlPlan &p, const char *name) {
    return p.values.at(name);
}

TEST(ObjectSync, WeightAndPivotTitles) {
    const std::pair<double, const char *> weights[] = {
        {0.42, "太"}, {0.52, "極太"}, {0.5, "太"}, {-0.37, "細"}, {0.0, "標準"}, {0.31, "やや太"}};
    for (auto [w, t] : weights)
        EXPECT_EQ(ObjectSync::weightTitle(w), QString::fromUtf8(t)) << w;
    EXPECT_EQ(ObjectSync::pivotTitle(0.505, 0.495), QStringLiteral("中央"));
    EXPECT_EQ(ObjectSync::pivotTitle(0.3, 0.3), QStringLiteral("中央"));
    EXPECT_EQ(ObjectSync::pivotTitle(1, 0.995), QStringLiteral("右下"));
    EXPECT_EQ(ObjectSync::pivotTitle(0.5, 0), QStringLiteral("上"));
}

TEST(ObjectSync, MaximaFollowTheCanvas) {
    ControlPlan p = ObjectSync::sliderMaxima(QSizeF(600, 400), 1);
    EXPECT_DOUBLE_EQ(p.maxima.at("strokeLS").max, 60);
    EXPECT_DOUBLE_EQ(p.maxima.at("fontSizeLS").max, 1000);
    EXPECT_DOUBLE_EQ(p.maxima.at("shadowDistanceLS").max, 200);
    EXPECT_DOUBLE_EQ(p.maxima.at("widthEndLS").max, 60);
    EXPECT_TRUE(p.maxima.at("strokeLS").allowOverflow);
    EXPECT_EQ(p.maxima.size(), 15u);
    // A content scale of 0 counts as 0.01: 400 / 0.01 × 0.15.
    p = ObjectSync::sliderMaxima(QSizeF(600, 400), 0);
    EXPECT_DOUBLE_EQ(p.maxima.at("strokeLS").max, 6000);
}

TEST(ObjectSync, WhatIsShown) {
    // The select tool with nothing selected: only the maxima.
    InspectorFacts none;
    none.canvasSize = QSizeF(600, 400);
    ControlPlan p = ObjectSync::decide(none);
    EXPECT_TRUE(p.values.empty());
    EXPECT_FALSE(p.maxima.empty());
    // Two selected without an override read as nothing selected (the facts hold no selected).
    none.selectionCount = 2;
    none.representative = shapeOf(Tool::rect);
    EXPECT_TRUE(ObjectSync::decide(none).values.empty());
    // The pen with nothing selected shows the polygon's next style.
    InspectorFacts pen;
    pen.currentTool = Tool::pen;
    Annotation polygon = shapeOf(Tool::polygon);
    polygon.polygonSides = 8;
    pen.nextStyleProxy = polygon;
    EXPECT_EQ(ObjectSync::fallbackTool(Tool::pen), Tool::polygon);
    EXPECT_FALSE(ObjectSync::fallbackTool(Tool::object));
    EXPECT_DOUBLE_EQ(value(ObjectSync::decide(pen), "polygonSidesLS"), 8);
    // The start number is the shown counter's group's (clamped), else the style's group's.
    Annotation counter = shapeOf(Tool::counter);
    counter.counterGroup = 7;
    InspectorFacts counted = showing(counter);
    counted.counterStartNumbers = {1, 5, 9};
    EXPECT_DOUBLE_EQ(value(ObjectSync::decide(counted), "counterStartLS"), 9);
    counted.selected.reset();
    counted.currentTool = Tool::counter;
    counted.nextStyleProxy = shapeOf(Tool::counter);
    counted.style.styleCounterGroup = 1;
    EXPECT_DOUBLE_EQ(value(ObjectSync::decide(counted), "counterStartLS"), 5);
}

// A text open for typing has left the selection: the rows show it, not the text tool's next
// text, and a selection (the callout editor keeps its callout selected) still comes first.
TEST(ObjectSync, TheTextBeingTypedIsShown) {
    Annotation next = shapeOf(Tool::text);
    next.fontSize = 57;
    next.lineSpacingMul = 1.9;
    next.fontWeight = 0.4;
    Annotation typed = shapeOf(Tool::text);
    typed.fontSize = 22;
    typed.lineSpacingMul = 1;
    typed.fontWeight = 0;
    for (Tool tool : {Tool::select, Tool::text}) {
        InspectorFacts f;
        f.canvasSize = QSizeF(600, 400);
        f.contentScale = 2;
        f.currentTool = tool;
        f.textEditing = true;
        f.nextStyleProxy = next;
        f.editedText = typed;
        const ControlPlan p = ObjectSync::decide(f);
        EXPECT_DOUBLE_EQ(value(p, "fontSizeLS"), 44) << int(tool);
        EXPECT_DOUBLE_EQ(value(p, "lineSpacingLS"), 1) << int(tool);
        EXPECT_EQ(p.titles.at("fontWeightPill"), QStringLiteral("標準")) << int(tool);
    }
    Annotation callout = shapeOf(Tool::callout);
    callout.fontSize = 30;
    InspectorFacts f = showing(callout);
    f.editedText = typed;
    EXPECT_DOUBLE_EQ(value(ObjectSync::decide(f), "fontSizeLS"), 30);
}

TEST(ObjectSync, PaintSections) {
    Annotation a = shapeOf(Tool::rect);
    a.strokeEnabled = false;
    a.filled = true;
    a.fillKind = 1;
    a.fillGradient = 1'000'000;
    a.outlineKind = 2;
    a.outlineMesh = 4;
    a.outlineMeshSpec = MeshSpec{};
    a.outline2Kind = 2;
    a.outline2Mesh = 3;
    ControlPlan p = ObjectSync::decide(showing(a));
    using Swatch = ControlPlan::SwatchShow;
    // Stroke off: tab 1, "なし", the colour grid on its automatic entry.
    EXPECT_EQ(p.selected.at("objStrokeFillTabs"), 1);
    EXPECT_EQ(p.wells.at("strokeWell").mode, QStringLiteral("なし"));
    EXPECT_EQ(p.swatches.at("objColorControl"), (Swatch{Swatch::Kind::color, std::nullopt}));
    // The custom gradient: no index, the custom entry.
    EXPECT_EQ(p.swatches.at("objFillGradControl"),
              (Swatch{Swatch::Kind::gradient, std::nullopt, std::nullopt, true}));
    EXPECT_EQ(p.selected.at("fillFillTabs"), 2);
    EXPECT_EQ(p.wells.at("fillWell").mode, QStringLiteral("グラデ"));
    EXPECT_EQ(p.wells.at("counterBadgeWell"), p.wells.at("fillWell"));
    // Art with a custom mesh marks no button; without one, the mesh number's.
    EXPECT_EQ(p.borderedTag.at("outlineArtGrid"), std::nullopt);
    EXPECT_EQ(p.borderedTag.at("outline2ArtGrid"), 3);
    EXPECT_EQ(p.selected.at("objOutlineFillTabs"), 0);
    // A negative gradient number: no index and no custom entry.
    a.fillGradient = -4;
    p = ObjectSync::decide(showing(a));
    EXPECT_EQ(p.swatches.at("objFillGradControl"),
              (Swatch{Swatch::Kind::gradient, std::nullopt, std::nullopt, false}));
    // An outline of kind 0 without a colour reads "自動".
    a.outlineKind = 0;
    a.outlineColor.reset();
    p = ObjectSync::decide(showing(a));
    EXPECT_EQ(p.wells.at("outlineWell").mode, QStringLiteral("自動"));
    EXPECT_EQ(p.swatches.at("objOutlineColorControl"), (Swatch{Swatch::Kind::color, std::nullopt}));
    // The colour dots: the fill (stroke off), no outline.
    EXPECT_EQ(p.colorTabDots->size(), 1u);
}

TEST(ObjectSync, ShadowsLinesAndCorners) {
    Annotation a = shapeOf(Tool::rect);
    a.shadows = {ShadowSpec{}};
    a.shadows[0].offsetY = -6;
    a.shadows[0].opacity = 0.3;
    ControlPlan p = ObjectSync::decide(showing(a));
    EXPECT_DOUBLE_EQ(value(p, "shadowDistanceLS"), 6);
    EXPECT_DOUBLE_EQ(value(p, "shadowAngleLS"), 270);
    EXPECT_DOUBLE_EQ(value(p, "shadowOpacityDetailLS"), 30);
    EXPECT_EQ(p.wells.at("shadowDetailRow").mode, QStringLiteral("自動"));
    // The true distance beyond the old 200 cap: a cap showed a wrong value and the next drag
    // wrote it back.
    a.shadows[0].offsetX = 300;
    a.shadows[0].offsetY = 400;
    EXPECT_DOUBLE_EQ(value(ObjectSync::decide(showing(a)), "shadowDistanceLS"), 500);
    // No list and a strength under 0.01: the default drop shadow, the annotation's opacity.
    a.shadows.clear();
    a.shadowStrength = 0.005;
    a.shadowOpacity = 0.7;
    p = ObjectSync::decide(showing(a));
    EXPECT_DOUBLE_EQ(value(p, "shadowBlurLS"), 8);
    EXPECT_DOUBLE_EQ(value(p, "shadowDistanceLS"), 6);
    EXPECT_DOUBLE_EQ(value(p, "shadowOpacityDetailLS"), 70);
    EXPECT_FALSE(p.checked.at("shadowOnToggle"));
    EXPECT_EQ(p.titles.at("shadowTypePill"), QStringLiteral("ドロップ"));

    // Control points of a curve and a leader of one point each.
    Annotation curve = shapeOf(Tool::curve);
    curve.points = {QPointF(1, 1)};
    EXPECT_DOUBLE_EQ(value(ObjectSync::decide(showing(curve)), "controlPtsLS"), 1);
    Annotation leader = shapeOf(Tool::leader);
    leader.points = {QPointF(1, 1)};
    EXPECT_DOUBLE_EQ(value(ObjectSync::decide(showing(leader)), "controlPtsLS"), 0);

    // A 10 × 10 rectangle of radius 40: the corner slider's maximum follows the shape without
    // a clamp, and the slider shows the rectangle's own radius.
    Annotation small(Tool::rect, QPointF(0, 0), QPointF(10, 10), Color::rgba(0, 0, 1));
    small.cornerRadius = 40;
    p = ObjectSync::decide(showing(small));
    EXPECT_DOUBLE_EQ(p.maxima.at("objCornerLS").max, 5);
    EXPECT_FALSE(p.maxima.at("objCornerLS").allowOverflow);
    EXPECT_DOUBLE_EQ(value(p, "objCornerLS"), 40);
}

// --- The framing controls

BackgroundSync::Inputs inputsFor(const CanvasFraming &f, QSizeF canvas = {800, 600}) {
    BackgroundSync::Inputs in;
    in.framing = &f;
    in.layout.canvas = canvas;
    in.layout.card = QRectF(QPointF(0, 0), canvas);
    return in;
}

TEST(BackgroundSync, Shadows) {
    CanvasFraming f;
    f.bgShadowSpecs.clear();
    ControlPlan p = BackgroundSync::decide(inputsFor(f));
    EXPECT_DOUBLE_EQ(p.values.at("fgShadowOpacityLS"), 0);
    EXPECT_DOUBLE_EQ(p.values.at("fgShadowBlurLS"), 8);
    EXPECT_DOUBLE_EQ(p.values.at("fgShadowDistLS"), 6);
    EXPECT_DOUBLE_EQ(p.values.at("fgShadowAngleLS"), 90);
    EXPECT_FALSE(p.checked.at("fgShadowOnToggle"));
    // Switched on, every shadow at opacity 0: off and collapsed, the first one in the details.
    ShadowSpec clear;
    clear.opacity = 0;
    clear.blur = 21;
    f.bgShadowsOn = true;
    f.bgShadowSpecs = {clear, clear};
    p = BackgroundSync::decide(inputsFor(f));
    EXPECT_FALSE(p.checked.at("fgShadowOnToggle"));
    EXPECT_FALSE(p.expanded.at("fgShadowBody"));
    EXPECT_DOUBLE_EQ(p.values.at("fgShadowBlurLS"), 21);
    // The true distance on a large canvas.
    f.bgShadowSpecs[0].opacity = 0.4;
    f.bgShadowSpecs[0].offsetX = 0;
    f.bgShadowSpecs[0].offsetY = 350;
    p = BackgroundSync::decide(inputsFor(f, {2000, 1600}));
    EXPECT_TRUE(p.checked.at("fgShadowOnToggle"));
    EXPECT_DOUBLE_EQ(p.values.at("fgShadowDistLS"), 350);
    EXPECT_DOUBLE_EQ(p.maxima.at("fgShadowDistLS").max, 800);
}

TEST(BackgroundSync, CellsFramesAndGradients) {
    EXPECT_EQ(BackgroundSync::alignCell({0.5, 0.5}), 4);
    EXPECT_EQ(BackgroundSync::alignCell({0.0, 1.0}), 6);
    // A 3-point offset moves the alignment by 3 / free: kept above 300 points, lost below.
    EXPECT_EQ(BackgroundSync::alignCell({0.5 + 3.0 / 320, 0.5}), 4);
    EXPECT_EQ(BackgroundSync::alignCell({0.5 + 3.0 / 280, 0.5}), std::nullopt);
    EXPECT_EQ(BackgroundSync::alignCell({std::nullopt, 0.5}), std::nullopt);
    EXPECT_EQ(BackgroundSync::alignCell({1.02, 0.5}), std::nullopt);

    CanvasFraming f;
    f.bgFrame = FrameStyle::iphone;
    f.bgFrameColor = 7;
    ControlPlan p = BackgroundSync::decide(inputsFor(f));
    EXPECT_TRUE(p.shown.at("frameColorRow"));
    EXPECT_EQ(p.titles.at("frameColorPill"), QStringLiteral("ディープブルー"));
    EXPECT_EQ(p.borderedTag.at("frameButtons"), 5);
    EXPECT_FALSE(p.enabled.at("insetLS"));
    EXPECT_TRUE(p.enabled.at("panLS"));

    using Swatch = ControlPlan::SwatchShow;
    f.bgFrame = FrameStyle::none;
    f.bgKind = BGKind::linearGradient;
    f.bgLinearGradient = 3;
    f.bgLinearStops = {GradientStop{}};
    p = BackgroundSync::decide(inputsFor(f));
    EXPECT_FALSE(p.shown.at("frameColorRow"));
    EXPECT_EQ(p.swatches.at("bgGradControl"),
              (Swatch{Swatch::Kind::gradient, std::nullopt, 3, false}));
    EXPECT_EQ(p.selected.at("bgFillTabs"), 2);
    EXPECT_EQ(p.wells.at("bgWell").mode, QStringLiteral("グラデ"));
    f.bgLinearStops.push_back(GradientStop{});
    p = BackgroundSync::decide(inputsFor(f));
    EXPECT_EQ(p.swatches.at("bgGradControl"),
              (Swatch{Swatch::Kind::gradient, std::nullopt, std::nullopt, true}));

    // The edited inset is the second one when the target is 2.
    f.bgInset2Kind = InsetKind::mesh;
    f.bgInset2Mesh = 6;
    BackgroundSync::Inputs in = inputsFor(f);
    in.outlineEditTarget = 2;
    p = BackgroundSync::decide(in);
    EXPECT_EQ(p.borderedTag.at("insetArtButtons"), 6);
    EXPECT_EQ(p.selected.at("insetFillTabs"), 0);
    EXPECT_EQ(p.wells.at("insetWell").mode, QStringLiteral("アート"));

    // A ratio that matches no segment leaves the control alone.
    in.ratioValues = {0, 1, 1.5};
    f.bgRatio = 1.2;
    EXPECT_FALSE(BackgroundSync::decide(in).selected.count("ratioSeg"));
    f.bgRatio = 1.5004;
    EXPECT_EQ(BackgroundSync::decide(in).selected.at("ratioSeg"), 2);
}

TEST(BackgroundSync, FramingDumpHasItsEighteenKeys) {
    CanvasFraming f;
    f.bgFrame = FrameStyle::iphone;
    f.bgFrameColor = 2;
    BackgroundSync::DumpView view;
    view.selectedCardCorners = {3, 0};
    const nlohmann::json j = BackgroundSync::framingDump(f, view);
    EXPECT_EQ(j.size(), 18u);
    EXPECT_EQ(j["cornerSliderValue"], -1);
    EXPECT_EQ(j["selectedCardCorners"], nlohmann::json::array({0, 3}));
    EXPECT_EQ(j["frame"], 5);
    EXPECT_EQ(j["frameColorName"], DeviceFrameColors::iphone()[2].name.toStdString());
    EXPECT_EQ(j["cornerRadii"], nlohmann::json::array());
}

} // namespace
} // namespace pictavo
