/*
 * Drives a fully built annotation inspector against a real canvas and checks what reaches the
 * document, the style kept for the next annotation and the undo stack. Controls are looked up by
 * name through rows(), then either dragged or triggered through their callbacks. Annotation edits
 * go to the selection, and the blur scale goes to the canvas style when nothing is selected, while
 * the image's colour adjustments go to the document's framing. Through its hooks the inspector
 * asks its host for the canvas, tool switches, mode updates, header placement and scrolling.
 */
#include "editor/inspector/AnnotationInspector.h"
#include "EditorTestSupport.h"
#include "LookGrab.h"
#include "canvas/setters/SelectionStyle.h"
#include "document/paint/GradientStore.h"
#include "document/presets/NextAnnotationStyle.h"
#include "editor/inspector/GradientEditing.h"
#include "editor/inspector/InspectorColorPopover.h"
#include "kit/choosers/BubbleTabPanel.h"
#include "kit/color/swatches/ColorWellRow.h"
#include "kit/color/swatches/SwatchColorControl.h"
#include "kit/curves/ToneCurveView.h"
#include "kit/inspector/IV2PanelBuilder.h"
#include "kit/slider/LabeledSlider.h"
#include "kit/tabs/FramingFillTabs.h"
#include "kit/tabs/InspectorTabBar.h"
#include "kit/tabs/TabPanelContainer.h"
#include "platform/Defaults.h"

#include <QApplication>
#include <QFile>
#include <QLayout>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <numbers>

namespace pictavo {
namespace {

// An inspector over one canvas, with the tool switches and follow-ups it asked for recorded.
struct InspectorFixture {
    // Members are destroyed in reverse order, so the inspector declared below goes first, while
    // the canvas its hooks return still exists.
    std::unique_ptr<CanvasView> canvas = test::openCanvas(test::plainCapture());
    std::vector<Tool> toolsSet;
    int modeUpdates = 0;
    std::unique_ptr<AnnotationInspector> inspector;

    // The hooks capture this, so a fixture has to stay at the address where it was constructed.
    InspectorFixture() {
        AnnotationInspector::Hooks hooks;
        hooks.canvas = [this] { return canvas.get(); };
        // The switch is recorded and also passed on to the canvas, so the canvas is in the same
        // tool that the inspector asked for.
        hooks.setActiveTool = [this](Tool t) {
            toolsSet.push_back(t);
            canvas->pointer().setTool(t);
        };
        hooks.updateInspectorMode = [this] { ++modeUpdates; };
        inspector = std::make_unique<AnnotationInspector>(std::move(hooks), nullptr);
        inspector->build();
    }
    CanvasDocument &doc() { return canvas->document(); }
    LabeledSlider *slider(const char *name) { return inspector->rows().slider(name); }
    // The drag passes through intermediate values, 20 steps unless told otherwise. This is what
    // gives the undo tests meaning, since a slider that recorded each change would leave many
    // steps instead of one.
    void drag(const char *name, double from, double to, int steps = 20) {
        test::dragSlider(slider(name), from, to, steps);
    }
};

Annotation inspectedShape(Tool tool, QPointF a = {10, 10}, QPointF b = {60, 50}) {
    return Annotation(tool, a, b, Color::rgba(1, 0, 0));
}

TEST(AnnotationInspector, TheSliderDumpEqualsTheControlTables) {
    InspectorFixture f;
    const auto dump = InspectorDump::json(*f.inspector);
    // The directory comes from a macro set at build time, so the fixture is found whatever the
    // working directory is.
    std::ifstream in(std::string(PICTAVO_EDITOR_TESTS_DIR) +
                     "/../fixtures/editor/inspector-sliders.json");
    ASSERT_TRUE(in.good());
    const auto expected = nlohmann::json::parse(in);
    // Rows are keyed by field, so their order in the dump does not matter. Two rows with the same
    // field would collapse into one entry and show up in the size comparison.
    std::map<std::string, nlohmann::json> got;
    for (const auto &row : dump)
        got[row["field"].get<std::string>()] = nlohmann::json(row);
    ASSERT_EQ(got.size(), expected.size());
    for (const auto &want : expected) {
        const std::string field = want["field"];
        ASSERT_TRUE(got.count(field)) << field;
        const auto &row = got[field];
        // Texts, flags, widths and detents must match exactly. The ranges and steps in the loop
        // after this one are compared with a tolerance, because they are floating-point numbers.
        for (const char *key :
             {"title", "minLabel", "maxLabel", "setter", "width", "allowOverflow", "detents"})
            EXPECT_EQ(row[key], want[key]) << field << " " << key;
        for (const char *key : {"min", "max", "snap", "displayStep", "detentRadius"})
            EXPECT_NEAR(row[key].get<double>(), want[key].get<double>(), 1e-9)
                << field << " " << key;
    }
}

TEST(AnnotationInspector, TypedValuesGoThroughTheLabelsConversion) {
    InspectorFixture f;
    // Typed text is in the unit that the label shows, and the slider holds the converted value:
    // 150 typed as a percentage becomes 1.5. The last case shows that value and label can differ,
    // as 7.9 is kept in full while the label reads 7.
    struct Case {
        const char *slider;
        const char *typed;
        double value;
        const char *label;
    } cases[] = {{"headStartSizeLS", "63", 2, "63px"},
                 {"dashGapLS", "150", 1.5, "150%"},
                 {"counterSizeLS", "250", 2.5, "250%"},
                 {"counterStartLS", "7.9", 7.9, "7"}};
    for (const Case &c : cases) {
        SliderCore &core = f.slider(c.slider)->core();
        core.fieldCommitted(QString::fromUtf8(c.typed));
        EXPECT_NEAR(core.currentValue(), c.value, 1e-9) << c.slider;
        EXPECT_EQ(core.fieldText(), QString::fromUtf8(c.label)) << c.slider;
    }
    // The anchor-point slider only holds whole numbers: every position catches a detent.
    for (double v : {0.4, 2.6, 5.51})
        EXPECT_EQ(SliderCore::detentFor(v, f.slider("controlPtsLS")->core().detents, 4),
                  std::round(v));
}

TEST(AnnotationInspector, OneDragIsOneUndoStep) {
    InspectorFixture f;
    // Mosaic strength with two blurs selected: one step, both blurs at the strongest scale.
    f.doc().setAnnotations(
        {inspectedShape(Tool::blur), inspectedShape(Tool::blur, {70, 70}, {120, 120})});
    f.doc().setSelection({0, 1});
    // The end of the slider, 100, corresponds to a pixel scale of 90. The second annotation is the
    // one checked, which shows that the drag reaches the whole selection and not just its first
    // member.
    f.drag("mosaicStrengthLS", 0, 100);
    EXPECT_EQ(f.doc().undoStack.size(), 1u);
    EXPECT_NEAR(f.doc().annotations()[1].blurPixelScale, 90, 1e-9);
    // The drag also has to end its coalescing, not merely record a single step.
    EXPECT_FALSE(f.doc().coalescingEdit);

    // Nothing selected: no step, the next blur's scale changes.
    f.doc().undoStack.clear();
    f.doc().setSelection({});
    // Taken by value before the drag, because with no selection the style is the only place where
    // the change can be seen.
    const double before = f.canvas->styles().style().styleBlurScale;
    f.drag("mosaicStrengthLS", 100, 0);
    EXPECT_TRUE(f.doc().undoStack.empty());
    EXPECT_NE(f.canvas->styles().style().styleBlurScale, before);

    // A document colour slider records its step even with nothing selected.
    f.drag("colorBrightLS", 0, 40);
    // The stack was cleared above and the drag without a selection added nothing, so this one step
    // belongs to the brightness drag. The slider counts in percent, hence 40 is stored as 0.4.
    EXPECT_EQ(f.doc().undoStack.size(), 1u);
    EXPECT_NEAR(f.doc().framing.imageColor.brightness, 0.4, 1e-9);

    // The outline blur (a style slider of the paint editors) brackets its drag too.
    f.doc().undoStack.clear();
    f.doc().setAnnotations({inspectedShape(Tool::rect)});
    f.doc().setSelection({0});
    f.drag("outlineBlurLS", 0, 30);
    EXPECT_EQ(f.doc().undoStack.size(), 1u);
    EXPECT_NEAR(f.doc().annotations()[0].outlineBlur, 30, 1e-9);
    // One undo must return to the value of a fresh shape. Landing on some value from the middle of
    // the drag would mean that it had been recorded in pieces.
    f.canvas->undo();
    EXPECT_EQ(f.doc().annotations()[0].outlineBlur, inspectedShape(Tool::rect).outlineBlur);
}

TEST(AnnotationInspector, TransformsTakeRadiansAndSnap) {
    InspectorFixture f;
    f.doc().setAnnotations({inspectedShape(Tool::rect), inspectedShape(Tool::spotlight)});
    f.doc().setSelection({0});
    // These call the callback directly, so no detent or slider limit comes between the number and
    // the annotation. The sliders speak degrees and the annotation stores radians: 180 becomes pi,
    // 45 becomes pi / 4 and -30 becomes -pi / 6.
    f.slider("objRotationLS")->core().onChange(180);
    f.slider("objYawLS")->core().onChange(45);
    f.slider("objPitchLS")->core().onChange(-30);
    const Annotation &a = f.doc().annotations()[0];
    EXPECT_NEAR(a.rotation, std::numbers::pi, 1e-9);
    EXPECT_NEAR(a.yaw, std::numbers::pi / 4, 1e-9);
    EXPECT_NEAR(a.pitch, -std::numbers::pi / 6, 1e-9);

    // The rows probe the edge of the catch range. For rotation, -95 is exactly 5 away from -90 and
    // is caught, while -84.9 is 5.1 away and is not. The spotlight's rotation slider does not
    // catch -88 although it is only 2 away, so it does not share the behaviour of the other two.
    struct Snap {
        const char *slider;
        double at;
        std::optional<double> caught;
    } snaps[] = {{"objRotationLS", -85.5, -90},
                 {"lineRotationLS", -95, -90},
                 {"objRotationLS", -84.9, std::nullopt},
                 {"spotRotationLS", -88, std::nullopt},
                 {"objYawLS", 3.9, 0},
                 {"linePitchLS", -4, 0},
                 {"spotYawLS", 4.5, std::nullopt}};
    for (const Snap &s : snaps) {
        const SliderCore &core = f.slider(s.slider)->core();
        // Each slider brings its own detents and radius, so a change to one slider's setup fails
        // only its own rows.
        EXPECT_EQ(SliderCore::detentFor(s.at, core.detents, core.detentRadius), s.caught)
            << s.slider << " " << s.at;
    }
    EXPECT_EQ(f.slider("objYawLS")->core().sliderMax(), 80);

    f.doc().setSelection({1});
    f.slider("spotOpacityLS")->core().onChange(100);
    EXPECT_DOUBLE_EQ(f.doc().annotations()[1].opacity, 1);
}

TEST(AnnotationInspector, ColourComponentsAreStoredClamped) {
    InspectorFixture f;
    // An object annotation with a video path is what the clip sliders act on. The rect next to it
    // has no video and serves as the control.
    Annotation clip = inspectedShape(Tool::object);
    clip.videoObjectPath = QStringLiteral("/tmp/clip.mov");
    f.doc().setAnnotations({clip, inspectedShape(Tool::rect)});
    // Some values lie beyond the stored range on purpose. Calling onChange directly bypasses the
    // slider's own limits, so the clamping has to happen on the way into the document: -250 would
    // be -2.5 and is held at -1.
    struct Case {
        const char *slider;
        double value;
        double stored;
    } cases[] = {{"colorBrightLS", -100, -1}, {"colorBrightLS", -250, -1},
                 {"colorContrastLS", 200, 2}, {"colorContrastLS", 260, 2},
                 {"colorSaturLS", -10, 0},    {"colorTempLS", 130, 1}};
    for (const Case &c : cases)
        f.slider(c.slider)->core().onChange(c.value);
    const ColorAdjustment &adj = f.doc().framing.imageColor;
    EXPECT_EQ(adj.brightness, -1);
    EXPECT_EQ(adj.contrast, 2);
    EXPECT_EQ(adj.saturation, 0);
    EXPECT_EQ(adj.temperature, 1);

    f.doc().setSelection({0, 1});
    // 350 would be 3.5 and is held at 2 for the clip. The rect is selected as well but has to keep
    // its contrast of 1.
    f.slider("clipColorContrastLS")->core().onChange(350);
    EXPECT_EQ(f.doc().annotations()[0].clipColorContrast, 2);
    EXPECT_EQ(f.doc().annotations()[1].clipColorContrast, 1); // not a clip

    // A clip curve is no curve only as exactly the straight diagonal.
    auto *curve = f.inspector->rows().as<ToneCurveView>("clipToneCurve");
    curve->model().onChanged({{0, 0}, {1, 1}});
    EXPECT_TRUE(f.doc().annotations()[0].clipColorCurve.empty());
    // The middle point lies on the diagonal, so the curve has the same shape as before, yet all
    // three points are kept. Only the two end points alone are stored as an empty curve.
    curve->model().onChanged({{0, 0}, {0.5, 0.5}, {1, 1}});
    EXPECT_EQ(f.doc().annotations()[0].clipColorCurve.size(), 3u);
}

TEST(AnnotationInspector, KindPickers) {
    InspectorFixture f;
    auto shapes = f.inspector->rows().as<BubbleTabPanel>("shapeSeg");
    ASSERT_NE(shapes, nullptr);
    // Valid indices are therefore 0 to 6. Index 6 is the pen, and 7 is the first one past the
    // table, which is why both are picked below.
    EXPECT_EQ(shapes->segmentCount(), 7);

    // Ellipse with a rect selected turns it into an ellipse.
    f.doc().setAnnotations({inspectedShape(Tool::rect), inspectedShape(Tool::arrow)});
    f.doc().setSelection({0});
    f.inspector->shapeKindPicked(1);
    EXPECT_EQ(f.doc().annotations()[0].tool, Tool::ellipse);
    // Converting the selected annotation is the whole effect of the pick. The drawing tool must
    // not change with it.
    EXPECT_TRUE(f.toolsSet.empty());

    // With the arrow selected the drawing tool switches and the arrow stays.
    f.doc().setSelection({1});
    f.inspector->shapeKindPicked(1);
    EXPECT_EQ(f.doc().annotations()[1].tool, Tool::arrow);
    ASSERT_EQ(f.toolsSet.size(), 1u);
    EXPECT_EQ(f.toolsSet.back(), Tool::ellipse);

    // Pen never changes the selection; indices past the tables change nothing.
    f.doc().setSelection({0});
    // auto makes a copy here, so the later comparisons are against the state before the picks and
    // not against the live list.
    const auto before = f.doc().annotations();
    f.inspector->shapeKindPicked(6);
    EXPECT_EQ(f.toolsSet.back(), Tool::pen);
    EXPECT_EQ(f.doc().annotations(), before);
    const std::size_t switches = f.toolsSet.size();
    f.inspector->shapeKindPicked(7);
    f.inspector->lineKindPicked(3);
    EXPECT_EQ(f.toolsSet.size(), switches);
    EXPECT_EQ(f.doc().annotations(), before);

    // Curve on a selected leader keeps its end points.
    Annotation leader = inspectedShape(Tool::leader, {5, 5}, {200, 100});
    // The leader has a bend between its ends. The conversion is checked through start and end,
    // which must still equal the first and last of these points.
    leader.points = {{5, 5}, {80, 20}, {200, 100}};
    f.doc().setAnnotations({leader});
    f.doc().setSelection({0});
    f.inspector->lineKindPicked(1);
    const Annotation &curve = f.doc().annotations()[0];
    EXPECT_EQ(curve.tool, Tool::curve);
    EXPECT_EQ(curve.start, QPointF(5, 5));
    EXPECT_EQ(curve.end, QPointF(200, 100));
}

TEST(AnnotationInspector, ACornerStyleNeedsARadius) {
    InspectorFixture f;
    // With a radius of 0 no corner style could be seen, so picking one also raises the radius to
    // 24. The slider and its text have to follow, since the change did not come from them.
    f.canvas->styles().style().styleCornerRadius = 0;
    f.inspector->cornerStylePicked(1);
    EXPECT_EQ(f.canvas->styles().style().styleCornerRadius, 24);
    EXPECT_EQ(f.slider("objCornerLS")->value(), 24);
    EXPECT_EQ(f.slider("objCornerLS")->core().fieldText(), QStringLiteral("24px"));
    // A radius that shows already is kept.
    f.canvas->styles().style().styleCornerRadius = 10;
    f.inspector->cornerStylePicked(0);
    EXPECT_EQ(f.canvas->styles().style().styleCornerRadius, 10);
}

TEST(AnnotationInspector, TheBadgeAndTheFillOpenOnePopoverThatRefits) {
    InspectorFixture f;
    QScrollArea area;
    area.setWidget(f.inspector->column());
    area.resize(296, 800);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    auto *fill = f.inspector->rows().as<ColorWellRow>("fillWell");
    auto *badge = f.inspector->rows().as<ColorWellRow>("counterBadgeWell");
    // onOpen is called in place of a click on the well. The fill goes first, so that the badge
    // then finds the popover already open with the editor in it.
    fill->onOpen();
    InspectorColorPopover &popover = f.inspector->colorPopover();
    QWidget *content = popover.content();
    ASSERT_NE(content, nullptr);
    // This is the very widget registered under that name. Comparing the pointer again after the
    // badge opens proves that both wells share one editor instead of each having its own.
    EXPECT_EQ(content, f.inspector->rows().get("fillFillTabs"));
    EXPECT_TRUE(fill->isActive());
    badge->onOpen();
    EXPECT_EQ(popover.content(), content);
    EXPECT_EQ(popover.activeWell(), badge);
    // Only one well is marked active at a time, so opening the badge has to release the fill.
    EXPECT_FALSE(fill->isActive());

    // A tab change of the hosted editor refits the popover to its content.
    auto *tabs = f.inspector->rows().as<FramingFillTabs>("fillFillTabs");
    const int before = popover.height();
    tabs->tabBar()->onSelect(2);
    // The refit need not be finished when onSelect returns, so the event loop runs for a while
    // before the heights are compared.
    QTest::qWait(400);
    // Both heights are whole pixels, so a limit of 0.5 allows no difference at all.
    EXPECT_LE(std::abs(popover.height() - popover.sizeHint().height()), 0.5);
    EXPECT_NE(popover.height(), before);
    popover.hide();
}

TEST(AnnotationInspector, AGradientSessionIsOneStepAndSavesToTheLibrary) {
    InspectorFixture f;
    Annotation rect = inspectedShape(Tool::rect);
    // The number is an index into GradientStore::all(), as the comparison of the starting stops
    // below shows.
    rect.fillGradient = 2;
    rect.filled = true;
    f.doc().setAnnotations({rect});
    f.doc().setSelection({0});

    // Opening changes nothing; closing without a change leaves the gradient.
    GradientEditing idle(GradientEditing::Paint::fill, std::nullopt);
    const auto stops = GradientEditing::startingStops(*f.canvas, idle.paint(), std::nullopt);
    EXPECT_EQ(stops, GradientStore::all()[2].stops);
    EXPECT_EQ(f.doc().annotations()[0].fillGradient, 2);
    EXPECT_TRUE(f.doc().undoStack.empty());

    // Two changes of one session: one undo step takes both back.
    GradientEditing session(GradientEditing::Paint::fill, std::nullopt);
    auto changed = stops;
    changed.front().loc = 0.2;
    session.change(*f.canvas, changed);
    changed.front().loc = 0.3;
    // The second change replaces the stops of the first within the same step. Undoing it therefore
    // goes straight back to gradient 2 and does not stop at the state with 0.2.
    session.change(*f.canvas, changed);
    EXPECT_EQ(f.doc().annotations()[0].fillGradient, 1000000);
    EXPECT_EQ(f.doc().annotations()[0].fillGradientStops, changed);
    EXPECT_EQ(f.doc().undoStack.size(), 1u);
    f.canvas->undo();
    EXPECT_EQ(f.doc().annotations()[0].fillGradient, 2);

    // Saving a new gradient grows the library by one; both swatch rows show it.
    auto *fillGrads = f.inspector->rows().as<SwatchColorControl>("objFillGradControl");
    auto *strokeGrads = f.inspector->rows().as<SwatchColorControl>("objStrokeGradControl");
    // The counts are compared with their starting values, not with fixed numbers, so the test does
    // not depend on how many gradients the library already holds.
    const std::size_t count = GradientStore::all().size();
    const std::size_t shown = fillGrads->gradientButtons().size();
    session.save(changed);
    // The call names the fill as its target, yet the stroke row must gain the new swatch too,
    // because both rows show the same library.
    f.inspector->rebuildGradientSwatches(false, AnnotationInspector::GradientTarget::fill);
    EXPECT_EQ(GradientStore::all().size(), count + 1);
    EXPECT_EQ(fillGrads->gradientButtons().size(), shown + 1);
    EXPECT_EQ(strokeGrads->gradientButtons().size(), shown + 1);
}

TEST(AnnotationInspector, BuildsWithoutWarningsAndIsRegistered) {
    // A message handler is a plain function pointer, so the lambda cannot capture anything, and a
    // static variable is the way to reach the list. It outlives the test body, hence the clear()
    // for repeated runs.
    static QStringList warnings;
    warnings.clear();
    const auto previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &msg) {
            if (type != QtDebugMsg && type != QtInfoMsg)
                warnings << msg;
        });
    {
        // The inner scope destroys the fixture while the handler is still installed, so warnings
        // from tearing the inspector down count as well as those from building it.
        InspectorFixture f;
        for (const char *name :
             {"rowSmartInvertDivider", "rowMosaicStyle",      "rowHalftoneColors",
              "videoColorSection",     "rowClipColor",        "rowControlPts",
              "rowFontWeight",         "rowUnderline",        "rowCounterPos",
              "rowLineEnds",           "rowWidthPair",        "rowCornerStyle",
              "rowTriangleDir",        "rowCounterShape",     "rowFillColor",
              "rowOutlineSeg",         "rowOutline2Color",    "rowColorSection",
              "rowShapeKind",          "rowLinePreset",       "rowStrokeOpacity",
              "rowShapeRotGrid",       "rowSpotDecor",        "rowRotationPivot",
              "rowSilhouetteOpts",     "rowObjectFrameColor", "objectLeadZone",
              "rowEasingCurve",        "rowShadowOn"})
            EXPECT_TRUE(f.inspector->rows().contains(name)) << name;
        // The image object's rows, in their order, the frame buttons among them.
        std::vector<std::string> imageRows;
        // The names are filtered in the order in which rows() lists them, so the comparison checks
        // the order and not just the presence of the rows.
        for (const std::string &name : f.inspector->rows().names())
            if (name == "rowImageAuto" || name == "rowSilhouette" || name == "rowSilhouetteOpts" ||
                name == "rowObjectFrame" || name == "rowObjectFrameColor")
                imageRows.push_back(name);
        EXPECT_EQ(imageRows,
                  (std::vector<std::string>{"rowImageAuto", "rowSilhouette", "rowSilhouetteOpts",
                                            "rowObjectFrame", "rowObjectFrameColor"}));
        QWidget *frames = f.inspector->rows().get("objectFrameButtons");
        ASSERT_NE(frames, nullptr);
        EXPECT_EQ(frames->findChildren<QAbstractButton *>().size(), 7);
        // The tapered pair sits side by side, 115 points each, 14 apart.
        QWidget *pair = f.inspector->rows().get("rowWidthPair");
        // The inspector is never shown here, so the pair's size and layout have to be forced
        // before any position is read.
        pair->adjustSize();
        pair->layout()->activate();
        EXPECT_EQ(f.slider("widthStartLS")->width(), 115);
        // QRect::right() is the last pixel inside the rectangle, one less than x + width. With the
        // first slider at 0 and 115 wide it is 114, so a second slider at 129 gives 129 - 114 - 1
        // = 14.
        EXPECT_EQ(f.slider("widthEndLS")->x() - f.slider("widthStartLS")->geometry().right() - 1,
                  14);
        // Hidden at construction: the fixed colour and the easing rows.
        EXPECT_TRUE(f.inspector->rows().get("smartInvertFixedRow")->isHidden());
        // isHidden() is true only for a widget that was hidden itself. isVisible() would be false
        // for every row here, because no window is shown.
        EXPECT_TRUE(f.inspector->rows().get("rowEasingCurve")->isHidden());
    }
    // The handler applies to the whole process, so the previous one is put back before the result
    // is judged.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

// The whole column in its scroll view, grabbed in slices of the inspector's height; with
// PICTAVO_GRAB_DIR set the slices are written there as PNG to be looked at.
TEST(AnnotationInspector, TheColumnGrabsInItsScrollView) {
    InspectorFixture f;
    QWidget panel;
    panel.setStyleSheet(QStringLiteral("background: #1e1f22;"));
    auto *area = new QScrollArea(&panel);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(f.inspector->column());
    area->setGeometry(0, 0, 296, 900);
    panel.resize(296, 900);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QWidget *column = f.inspector->column();
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    EXPECT_GE(column->width(), 268);
    const int total = column->height();
    EXPECT_GT(total, 3000);
    const QString dir = test::lookGrabFolder(QStringLiteral("AnnotationInspector"));
    int index = 0;
    // The last slice is cut to what remains: a column of 3100 gives slices at 0, 900, 1800 and
    // 2700, the last one 400 high.
    for (int y = 0; y < total; y += 900, ++index) {
        const QPixmap slice = column->grab(QRect(0, y, 296, std::min(900, total - y)));
        ASSERT_FALSE(slice.isNull());
        // Without a folder nothing is written, but the grab above has already run, so every part
        // of the column is painted in each run.
        if (!dir.isEmpty())
            slice.save(
                QStringLiteral("%1/inspector-%2.png").arg(dir).arg(index, 2, 10, QLatin1Char('0')));
    }
}

// The object section's card builder: a rebuild, a chip click among them, has the picker's pinned
// header placed once the cards are laid out, and a chip click brings the rows opened into sight.
TEST(AnnotationInspector, TheObjectCardsFollowARebuild) {
    // The defaults file lives in a temporary folder, which keeps the user's settings out of the
    // test. The folder is declared first and so outlives the Defaults object that uses it.
    QTemporaryDir home;
    Defaults defaults(std::filesystem::path(home.path().toStdString()) / "defaults.json");
    std::unique_ptr<CanvasView> canvas = test::openCanvas(test::plainCapture());
    int placed = 0, scrolled = 0;
    AnnotationInspector::Hooks hooks;
    hooks.canvas = [&] { return canvas.get(); };
    hooks.updateObjectStickyPosition = [&] { ++placed; };
    hooks.scrollInspectorToBottom = [&] { ++scrolled; };
    AnnotationInspector inspector(std::move(hooks), &defaults);
    inspector.build();
    IV2PanelBuilder *builder = inspector.iv2Object.get();
    ASSERT_NE(builder, nullptr);

    IV2Layout layout;
    // Each card is given a row that the inspector has already built, so the builder only arranges
    // existing widgets.
    for (const char *id : {"opacity", "rotation"}) {
        IV2Group g;
        g.id = QString::fromLatin1(id);
        g.title = g.id;
        g.rows = {inspector.rows().get(g.id == QLatin1String("opacity") ? "rowOpacity"
                                                                        : "rowShapeRotGrid")};
        layout.chipGroups.push_back(g);
    }
    builder->rebuild(layout, QStringLiteral("object:test"));
    EXPECT_EQ(placed, 0) << "placed before the cards are laid out";
    // Placement waits for the event loop, so the counter moves only once pending events have been
    // processed.
    QCoreApplication::processEvents();
    EXPECT_EQ(placed, 1);
    EXPECT_EQ(scrolled, 0) << "only a chip click scrolls";

    ASSERT_TRUE(builder->selectChip(QStringLiteral("rotation")));
    // Scrolling has happened by the time selectChip returns, while the second placement is again
    // deferred and is counted only after the next round of events.
    EXPECT_EQ(scrolled, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(placed, 2);
}

TEST(AnnotationInspector, ClosuresDoNothingOnceTheInspectorIsGone) {
    auto f = std::make_unique<InspectorFixture>();
    f->doc().setAnnotations({inspectedShape(Tool::rect)});
    f->doc().setSelection({0});
    // A QPointer turns null when its widget is destroyed, so it shows later that the column went
    // away together with the inspector.
    QPointer<QWidget> column = f->inspector->column();
    // Keep a slider alive past the inspector: its callbacks must not reach the canvas.
    LabeledSlider *opacity = f->slider("objOpacityLS");
    // Without a parent the slider is not deleted along with the column. The unique_ptr on the next
    // line takes over its ownership.
    opacity->setParent(nullptr);
    std::unique_ptr<LabeledSlider> kept(opacity);
    f->inspector.reset();
    EXPECT_TRUE(column.isNull());
    const auto before = f->doc().annotations();
    // The full sequence of a drag is played, because each of the three callbacks could reach the
    // canvas on its own. The canvas is still alive, so an edit or an undo step that slipped
    // through would be visible.
    kept->core().onBegin();
    kept->core().onChange(10);
    kept->core().onEnd();
    EXPECT_EQ(f->doc().annotations(), before);
    EXPECT_TRUE(f->doc().undoStack.empty());
}

} // namespace
} // namespace pictavo
