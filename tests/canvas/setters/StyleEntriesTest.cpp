/*
 * Drives the inspector's sliders by control name through StyleEntries::run and checks where each
 * value lands and how many undo steps it costs. The rows of entryCases() feed four parameterised
 * tests: nothing selected, a matching tool selected, a foreign tool selected, and a drag in
 * progress. A value goes from the slider's unit through the row's conversion into either the
 * selected annotation or the next-annotation defaults, and the tests read it back through the
 * accessors stored in the row. Separate tests cover the uniqueness of control names, a whole drag
 * as one undo step, and the number of stores and inspector refreshes on a long list.
 */
#include "canvas/setters/StyleEntries.h"
#include "StyleTestSupport.h"
#include "canvas/setters/PenSetters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <optional>

using namespace pictavo;
using namespace pictavo::test;

namespace {

// A style canvas with the pen settings the slider rows of the stroke width and text size write.
struct EntryCanvas : StyleCanvas {
    Color penColor = Color::rgba(0, 0, 0);
    double penWidth = 3, penTextSize = 24;
    // Has to stay below the pen members: members are initialised in declaration order, and this
    // one is built from them and from the base's styles and model.
    StyleEntries::Targets targets{styles, model, {penColor, penWidth, penTextSize}};

    std::size_t undoDepth() const { return doc.undoStack.size(); }
    // The fatal assertion needs a function returning void and leaves only slide() when it fails.
    // The calling test goes on, so its later expectations may fail as a consequence.
    void slide(std::string_view control, double v) {
        // An empty result means that no row ran, which is what an unknown control name or a NaN
        // gives; without this check a mistyped name in a case would look like a setter that
        // ignores its value.
        ASSERT_TRUE(StyleEntries::run(targets, control, v).has_value()) << control;
    }
};

// One slider as the inspector's table describes it: the value it sends, the field it writes on
// an annotation of a tool it concerns (left alone on `foreign`), and the default it writes while
// nothing is selected (none: it has no default of its own).
struct EntryCase {
    const char *control;
    // In the slider's own unit, which may differ from the stored one: a percentage such as 40 ends
    // up as 0.4, and 90 degrees of rotation as pi / 2.
    double slider;
    // The tool of the annotation that must take the value when it is selected.
    Tool tool;
    // Empty when the row has no tool to leave alone; the foreign-tool test is skipped for it.
    std::optional<Tool> foreign;
    // Returns a double for whole-number fields as well, so that one comparison serves star points
    // and opacities alike.
    std::function<double(const Annotation &)> field;
    // The stored value after conversion and clamping. The same number is expected of the
    // annotation, of the default and, where there is one, of the foreign field.
    double expected;
    // Left empty, it compares as false, and the tests then make no check on a default.
    std::function<double(const NextAnnotationStyle &)> defaultField = {};
    // The field on an annotation of the foreign tool, when the row writes another one there.
    std::function<double(const Annotation &)> foreignField = {};
};

using A = const Annotation &;
using D = const NextAnnotationStyle &;
constexpr double pi = std::numbers::pi;

// Returns a reference to one table built on the first call, so the accessors in it are made once
// for all tests. The order of rows matters only for the test names, which end in the row's index.
const std::vector<EntryCase> &entryCases() {
    // Many inputs lie outside the stored range on purpose, to show conversion first and clamping
    // second: a stroke brightness of 250 is 2.5 and is held at 1, an outline2 brightness of -300
    // is -3 and is held at -1. Whole-number fields drop the fraction, so 7.9 star points become 7.
    // Mosaic strength grows geometrically from 6 to 90: the middle, 50, gives 6 * sqrt(90 / 6) = 6
    // * sqrt(15), about 23.2, not the mean of 48.
    static const std::vector<EntryCase> table{
        {"dashGapLS", 2.5, Tool::rect, Tool::blur, [](A a) { return a.dashGap; }, 2.5,
         [](D d) { return d.styleDashGap; }},
        {"headStartSizeLS", 1.5, Tool::arrow, Tool::rect, [](A a) { return a.headStartSize; }, 1.5,
         [](D d) { return d.styleHeadStartSize; }},
        {"headEndSizeLS", 0.7, Tool::line, Tool::ellipse, [](A a) { return a.headEndSize; }, 0.7,
         [](D d) { return d.styleHeadEndSize; }},
        {"waveLS", 6, Tool::curve, Tool::rect, [](A a) { return a.waveAmplitude; }, 6,
         [](D d) { return d.styleWaveAmplitude; }},
        {"smoothLS", 150, Tool::pencil, Tool::line, [](A a) { return a.smoothing; }, 1,
         [](D d) { return d.styleSmoothing; }},
        {"lineGradAngleLS", 45, Tool::arrow, Tool::blur, [](A a) { return a.gradientAngle; }, 45,
         [](D d) { return d.styleGradientAngle; }},
        {"strokeBrightnessLS", 250, Tool::rect, Tool::blur, [](A a) { return a.strokeBrightness; },
         1, [](D d) { return d.styleStrokeBrightness; }},
        {"strokeBlurLS", -4, Tool::ellipse, Tool::blur, [](A a) { return a.strokeBlur; }, 0,
         [](D d) { return d.styleStrokeBlur; }},
        {"strokeOpacityLS", 40, Tool::star, Tool::arrow, [](A a) { return a.strokeOpacity; }, 0.4,
         [](D d) { return d.styleStrokeOpacity; }},
        // One slider, two fields: the stroke of a shape, the whole of an arrow.
        {"colorOpacityLS", 50, Tool::rect, Tool::arrow, [](A a) { return a.strokeOpacity; }, 0.5,
         [](D d) { return d.styleStrokeOpacity; }, [](A a) { return a.opacity; }},
        {"fillOpacityLS", 30, Tool::text, Tool::arrow, [](A a) { return a.fillOpacity; }, 0.3,
         [](D d) { return d.styleFillOpacity; }},
        {"fillBlurLS", 5, Tool::callout, Tool::line, [](A a) { return a.fillBlur; }, 5,
         [](D d) { return d.styleFillBlur; }},
        {"fillBrightnessLS", -30, Tool::counter, Tool::line, [](A a) { return a.fillBrightness; },
         -0.3, [](D d) { return d.styleFillBrightness; }},
        {"patternScaleLS", 12, Tool::heart, Tool::counter, [](A a) { return a.patternScale; }, 12,
         [](D d) { return d.stylePatternScale; }},
        {"patternAngleLS", 33, Tool::polygon, Tool::text, [](A a) { return a.patternAngle; }, 33,
         [](D d) { return d.stylePatternAngle; }},
        {"grainLS", 25, Tool::triangle, Tool::callout, [](A a) { return a.grain; }, 0.25,
         [](D d) { return d.styleGrain; }},
        {"outlineLS", 3, Tool::object, Tool::blur, [](A a) { return a.outlineWidth; }, 3,
         [](D d) { return d.styleOutlineWidth; }},
        {"outlineGradAngleLS", 90, Tool::pencil, Tool::blur, [](A a) { return a.outlineAngle; }, 90,
         [](D d) { return d.styleOutlineAngle; }},
        {"outlineBlurLS", -1, Tool::rect, Tool::spotlight, [](A a) { return a.outlineBlur; }, 0,
         [](D d) { return d.styleOutlineBlur; }},
        {"outlineOpacityLS", 180, Tool::rect, Tool::blur, [](A a) { return a.outlineOpacity; }, 1,
         [](D d) { return d.styleOutlineOpacity; }},
        {"outlineBrightnessLS", 20, Tool::line, Tool::blur, [](A a) { return a.outlineBrightness; },
         0.2, [](D d) { return d.styleOutlineBrightness; }},
        {"outline2LS", 6, Tool::counter, Tool::arrow, [](A a) { return a.outline2Width; }, 6,
         [](D d) { return d.styleOutline2Width; }},
        {"outline2GradAngleLS", 10, Tool::text, Tool::line, [](A a) { return a.outline2Angle; }, 10,
         [](D d) { return d.styleOutline2Angle; }},
        {"outline2BlurLS", 2, Tool::object, Tool::pencil, [](A a) { return a.outline2Blur; }, 2,
         [](D d) { return d.styleOutline2Blur; }},
        {"outline2OpacityLS", -20, Tool::star, Tool::line, [](A a) { return a.outline2Opacity; }, 0,
         [](D d) { return d.styleOutline2Opacity; }},
        {"outline2BrightnessLS", -300, Tool::ellipse, Tool::arrow,
         [](A a) { return a.outline2Brightness; }, -1,
         [](D d) { return d.styleOutline2Brightness; }},
        {"smartInvertSensLS", 400, Tool::rect, std::nullopt,
         [](A a) { return a.smartInvert.sensitivity; }, 300,
         [](D d) { return d.styleSmartInvert.sensitivity; }},
        {"smartInvertMinSizeLS", -5, Tool::blur, std::nullopt,
         [](A a) { return a.smartInvert.minRegionWidth; }, 0,
         [](D d) { return d.styleSmartInvert.minRegionWidth; }},
        // The angle is stored in degrees as the slider shows it; a counter shows no halftone.
        {"halftoneAngleLS", 135, Tool::rect, Tool::counter, [](A a) { return a.halftoneAngle; },
         135, [](D d) { return d.styleHalftoneAngle; }},
        {"halftoneDotSizeLS", 12, Tool::blur, Tool::spotlight,
         [](A a) { return a.halftoneDotSize; }, 12, [](D d) { return d.styleHalftoneDotSize; }},
        {"halftoneSharpLS", 80, Tool::object, Tool::counter,
         [](A a) { return a.halftoneSharpness; }, 0.8,
         [](D d) { return d.styleHalftoneSharpness; }},
        {"mosaicStrengthLS", 0, Tool::blur, Tool::rect, [](A a) { return a.blurPixelScale; }, 6,
         [](D d) { return d.styleBlurScale; }},
        {"mosaicStrengthLS", 50, Tool::blur, Tool::rect, [](A a) { return a.blurPixelScale; },
         6 * std::sqrt(15.0), [](D d) { return d.styleBlurScale; }},
        {"mosaicStrengthLS", 100, Tool::blur, Tool::rect, [](A a) { return a.blurPixelScale; }, 90,
         [](D d) { return d.styleBlurScale; }},
        {"counterSizeLS", 0.1, Tool::counter, Tool::rect, [](A a) { return a.counterScale; }, 0.2,
         [](D d) { return d.styleCounterScale; }},
        {"magLS", 0.5, Tool::magnifier, Tool::rect, [](A a) { return a.magnification; }, 1,
         [](D d) { return d.styleMagnification; }},
        {"iconStrokeLS", 9, Tool::object, Tool::rect, [](A a) { return a.iconStrokeWidth; }, 6,
         [](D d) { return d.styleIconStrokeWidth; }},
        {"starPointsLS", 7.9, Tool::star, Tool::polygon, [](A a) { return double(a.starPoints); },
         7, [](D d) { return double(d.styleStarPoints); }},
        {"starSharpLS", 60, Tool::star, Tool::rect, [](A a) { return a.starInnerRatio; }, 0.6,
         [](D d) { return d.styleStarInnerRatio; }},
        {"polygonSidesLS", 8.6, Tool::polygon, Tool::star,
         [](A a) { return double(a.polygonSides); }, 8,
         [](D d) { return double(d.stylePolygonSides); }},
        {"pointRadiusLS", 4, Tool::triangle, Tool::rect, [](A a) { return a.pointRadius; }, 4,
         [](D d) { return d.stylePointRadius; }},
        {"arcStartLS", 30, Tool::ellipse, Tool::rect, [](A a) { return a.arcStart; }, 30,
         [](D d) { return d.styleArcStart; }},
        {"arcEndLS", 300, Tool::ellipse, Tool::rect, [](A a) { return a.arcEnd; }, 300,
         [](D d) { return d.styleArcEnd; }},
        {"boxRadiusLS", 14, Tool::text, Tool::ellipse, [](A a) { return a.cornerRadius; }, 14,
         [](D d) { return d.styleCornerRadius; }},
        {"objOpacityLS", 70, Tool::blur, std::nullopt, [](A a) { return a.opacity; }, 0.7,
         [](D d) { return d.styleOpacity; }},
        {"spotOpacityLS", 35, Tool::spotlight, Tool::rect, [](A a) { return a.opacity; }, 0.35},
        {"objRotationLS", 90, Tool::rect, Tool::blur, [](A a) { return a.rotation; }, pi / 2},
        // Yaw and pitch are radians on the annotation and have no default.
        {"objYawLS", 30, Tool::ellipse, Tool::crop, [](A a) { return a.yaw; }, pi / 6},
        {"linePitchLS", -45, Tool::arrow, Tool::pen, [](A a) { return a.pitch; }, -pi / 4},
        {"lineSpacingLS", 1.8, Tool::text, Tool::rect, [](A a) { return a.lineSpacingMul; }, 1.8,
         [](D d) { return d.styleLineSpacingMul; }},
        {"letterSpacingLS", 0.25, Tool::callout, Tool::arrow, [](A a) { return a.letterSpacing; },
         0.25, [](D d) { return d.styleLetterSpacing; }},
        {"boxPadLS", 10, Tool::counter, Tool::line, [](A a) { return a.textBoxPadY; }, 6,
         [](D d) { return d.styleTextBoxPadY; }},
    };
    return table;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// EntryCase. Failure messages then name the control and its value.
void PrintTo(const EntryCase &c, std::ostream *os) {
    *os << c.control << " " << c.slider;
}

// Holds no state; each test builds its own EntryCanvas, so the rows can't influence one another.
class StyleEntryRows : public ::testing::TestWithParam<EntryCase> {};

// The index is what makes the names unique, as GoogleTest demands: mosaicStrengthLS has three
// rows. The first row of the table becomes dashGapLS_0.
std::string entryCaseName(const ::testing::TestParamInfo<EntryCase> &info) {
    return std::string(info.param.control) + "_" + std::to_string(info.index);
}

// The tolerance absorbs the rounding of percentages, radians and the square root in the mosaic
// rows. A NaN on either side compares as false and so fails the test.
bool close(double a, double b) {
    return std::abs(a - b) < 1e-6;
}

TEST_P(StyleEntryRows, NothingSelectedWritesOnlyTheDefault) {
    const EntryCase &c = GetParam();
    EntryCanvas canvas;
    // With no second argument nothing is selected, so the annotation on the canvas is only a
    // witness that must not change, although its tool is one the row would write.
    canvas.set({anno(c.tool)});
    const Annotation before = canvas.at(0);
    canvas.slide(c.control, c.slider);
    EXPECT_EQ(canvas.undoDepth(), 0u);
    EXPECT_EQ(canvas.at(0), before);
    // Rows such as objRotationLS have no default to read; for them the unchanged annotation and
    // the empty undo stack are the whole test.
    if (c.defaultField) {
        EXPECT_TRUE(close(c.defaultField(canvas.style()), c.expected))
            << c.defaultField(canvas.style());
    }
}

TEST_P(StyleEntryRows, AMatchingToolTakesTheConvertedValueInOneStep) {
    const EntryCase &c = GetParam();
    EntryCanvas canvas;
    canvas.set({anno(c.tool)}, {0});
    // A copy taken before the slide, to compare with the live defaults afterwards.
    const NextAnnotationStyle defaults = canvas.style();
    canvas.slide(c.control, c.slider);
    EXPECT_EQ(canvas.undoDepth(), 1u);
    EXPECT_TRUE(close(c.field(canvas.at(0)), c.expected)) << c.field(canvas.at(0));
    if (c.defaultField) {
        // Compared exactly, without a tolerance: a selection must keep the value away from the
        // default altogether.
        EXPECT_EQ(c.defaultField(canvas.style()), c.defaultField(defaults));
    }
    canvas.doc.undo();
    // Relies on anno() building equal annotations for equal tools, so a fresh one stands for the
    // state before the slide.
    EXPECT_EQ(canvas.at(0), anno(c.tool));
}

// The counterpart of the matching test: the same value sent to a selected annotation whose tool
// the row does not concern.
TEST_P(StyleEntryRows, AForeignToolIsLeftAlone) {
    const EntryCase &c = GetParam();
    if (!c.foreign)
        GTEST_SKIP() << "the row writes every tool";
    EntryCanvas canvas;
    canvas.set({anno(*c.foreign)}, {0});
    const Annotation before = canvas.at(0);
    canvas.slide(c.control, c.slider);
    // Only colorOpacityLS fills this in. On a rect it writes strokeOpacity, on an arrow opacity,
    // so the arrow is expected to change, to 0.5, in that other field.
    if (c.foreignField)
        EXPECT_TRUE(close(c.foreignField(canvas.at(0)), c.expected));
    else
        EXPECT_EQ(canvas.at(0), before);
}

// The flag is raised here without a step recorded first, so the depth of 0 shows that the slide
// itself adds none. The value must still reach the annotation.
TEST_P(StyleEntryRows, ADragInProgressRecordsNoFurtherStep) {
    const EntryCase &c = GetParam();
    EntryCanvas canvas;
    canvas.set({anno(c.tool)}, {0});
    canvas.doc.coalescingEdit = true;
    canvas.slide(c.control, c.slider);
    canvas.doc.coalescingEdit = false;
    EXPECT_EQ(canvas.undoDepth(), 0u);
    EXPECT_TRUE(close(c.field(canvas.at(0)), c.expected));
}

// Each row runs through all four tests of the suite, under names such as
// Sliders/StyleEntryRows.AForeignToolIsLeftAlone/dashGapLS_0.
INSTANTIATE_TEST_SUITE_P(Sliders, StyleEntryRows, ::testing::ValuesIn(entryCases()), entryCaseName);

TEST(StyleEntryTable, EveryControlBelongsToOneRowAndUnknownOnesDoNothing) {
    // Compares the text of the names, not their addresses, so the same name spelled out in two
    // rows is caught: its second insert reports false.
    std::set<std::string_view> seen;
    for (const auto &e : StyleEntries::table())
        for (auto control : e.controls)
            EXPECT_TRUE(seen.insert(control).second) << control << " has two rows";
    EntryCanvas canvas;
    canvas.set({anno(Tool::rect)}, {0});
    // Two ways to get no result: a name without a row, and a known name with a NaN. Neither may
    // leave an undo step behind, even with a rect selected.
    EXPECT_FALSE(StyleEntries::run(canvas.targets, "noSuchLS", 5).has_value());
    EXPECT_FALSE(StyleEntries::run(canvas.targets, "strokeLS", std::nan("")).has_value());
    EXPECT_EQ(canvas.undoDepth(), 0u);
    // Both names have to be in the table, because the result is dereferenced at once. The two
    // controls ask for different follow-ups once the value is written.
    EXPECT_EQ(StyleEntries::entryForControl("outlineLS")->followUp,
              StyleEntries::FollowUp::objectRows);
    EXPECT_EQ(StyleEntries::entryForControl("controlPtsLS")->followUp,
              StyleEntries::FollowUp::inspector);
}

TEST(StyleEntryDrag, FiftyValuesOfOneDragAreOneUndoStep) {
    struct Row {
        const char *control;
        // The text rows need an annotation made with textAnnotation; the opacity row does with a
        // plain rect.
        Annotation annotation;
        std::function<double(const Annotation &)> field;
    } rows[] = {
        {"objOpacityLS", anno(Tool::rect), [](A a) { return a.opacity; }},
        {"fontSizeLS", textAnnotation("abc"), [](A a) { return a.fontSize; }},
        {"lineSpacingLS", textAnnotation("abc"), [](A a) { return a.lineSpacingMul; }},
    };
    for (const Row &r : rows) {
        EntryCanvas canvas;
        canvas.set({r.annotation}, {0});
        const double before = r.field(canvas.at(0));
        // The slider's press records the step and opens the bracket; its release closes it.
        canvas.doc.recordUndo();
        // While this is up, the fifty slides add no steps, so the one recorded at the press stays
        // the only one.
        canvas.doc.coalescingEdit = true;
        // Runs from 1.5 to 26 in steps of 0.5. For objOpacityLS these are percentages, so the drag
        // ends at an opacity of 0.26.
        for (int i = 1; i <= 50; ++i)
            canvas.slide(r.control, 1 + i * 0.5);
        canvas.doc.coalescingEdit = false;
        EXPECT_EQ(canvas.undoDepth(), 1u) << r.control;
        EXPECT_NE(r.field(canvas.at(0)), before) << r.control;
        // One undo must go back past all fifty values to the one before the press, not to the
        // forty-ninth.
        canvas.doc.undo();
        EXPECT_EQ(r.field(canvas.at(0)), before) << r.control;
    }
}

} // namespace

// A slider step stores each selected annotation once and tells the inspector once: on 1 of
// 1,000 annotations it replaces that one alone, whichever family of setter the row runs (the
// pen's width and text size, the selection styles).
TEST(StyleEntryCounts, AStepStoresEachSelectedAnnotationOnceAndTellsTheInspectorOnce) {
    struct Row {
        const char *control;
        double slider;
        Tool tool;
    } rows[] = {{"strokeLS", 7, Tool::rect},          {"fontSizeLS", 30, Tool::text},
                {"objOpacityLS", 40, Tool::ellipse},  {"outlineLS", 3, Tool::rect},
                {"mosaicStrengthLS", 60, Tool::blur}, {"starPointsLS", 7, Tool::star}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.control);
        EntryCanvas canvas;
        // Text comes from its own helper, as in the drag test; the other tools use the plain one.
        const Annotation one = r.tool == Tool::text ? textAnnotation("a") : anno(r.tool);
        canvas.set(std::vector<Annotation>(1000, one), {500});
        // Entry by entry, this is compared with the same range after the slide, which shows what
        // places in the list got a new entry.
        const auto before = canvas.doc.sharedEntries(0, 1000);
        // Cleared after the canvas is set up, so that the count below belongs to the slide alone.
        canvas.inspectorRefreshes = 0;
        canvas.slide(r.control, r.slider);
        EXPECT_EQ(canvas.edits, 1);
        EXPECT_EQ(canvas.inspectorRefreshes, 1);
        const auto after = canvas.doc.sharedEntries(0, 1000);
        std::vector<std::size_t> stored;
        // Collects the index of each replaced entry. A setter that rewrote the whole list with
        // equal values would be missed by a check on values, but not by one on stores, which is
        // why edits is tested as well.
        for (std::size_t i = 0; i < after.size(); ++i)
            if (after[i] != before[i])
                stored.push_back(i);
        EXPECT_EQ(stored, std::vector<std::size_t>{500});

        // Three selected: three stores, still one word to the inspector.
        canvas.doc.setSelection({10, 20, 30});
        canvas.edits = 0;
        canvas.inspectorRefreshes = 0;
        // The value is one higher than in the first round, for example 8 for strokeLS, and goes to
        // annotations that the first round did not select.
        canvas.slide(r.control, r.slider + 1);
        EXPECT_EQ(canvas.edits, 3);
        EXPECT_EQ(canvas.inspectorRefreshes, 1);
    }
}
