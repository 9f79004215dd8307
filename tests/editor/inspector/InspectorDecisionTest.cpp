// The inspector's deciders from tables of facts: mode and header, contextual rows, the object
// layout and its dots. No widget and no canvas.
#include "document/payload/DeviceFrameColor.h"
#include "editor/inspector/decision/ContextualRows.h"
#include "editor/inspector/decision/InspectorMode.h"
#include "editor/inspector/decision/ObjectLayout.h"
#include "foundation/Localization.h"

#include <gtest/gtest.h>

namespace pictavo {
namespace {

// Expected titles are Japanese literals, so the shared language is switched for the length of a
// test. The member initialiser reads the old language before the constructor body changes it, and
// the destructor puts it back so that tests run later in the process are not affected.
struct JapaneseText : ::testing::Test {
    AppLanguage before = L10n::shared().language();
    JapaneseText() { L10n::shared().setLanguage(AppLanguage::ja); }
    ~JapaneseText() override { L10n::shared().setLanguage(before); }
};

// A 50×40 box with the tool's other fields at their defaults, so a case states just what it
// changes.
Annotation made(Tool t) {
    return Annotation(t, QPointF(10, 10), QPointF(60, 50), Color::rgba(1, 0, 0));
}

// One selected annotation, as the canvas queries report it.
InspectorFacts selecting(const Annotation &a, Tool current = Tool::select) {
    InspectorFacts f;
    f.selectionCount = 1;
    f.selected = a;
    f.representative = a;
    f.allSameTool = true;
    // Defaults to the select tool. Passing another tool sets up the case where the current tool
    // and the selected annotation both have a say, such as the object tool over a selected icon.
    f.currentTool = current;
    // An object with neither picture nor movie counts as an icon here. A movie path rules out the
    // image flag even when a picture is present too.
    f.selectedIsImageObject = a.tool == Tool::object && a.imagePNG && a.videoObjectPath.isEmpty();
    return f;
}

// Nothing selected: the panel then describes the next annotation to be drawn, or the framing for
// select and crop.
InspectorFacts toolAlone(Tool t) {
    InspectorFacts f;
    f.currentTool = t;
    return f;
}

using Mode = InspectorModePlan::Mode;

// One row of the mode table: the facts go in, the other members are compared with the plan. The
// strings are UTF-8 literals, so they pass through fromUtf8 before the comparison.
struct ModeCase {
    const char *name;
    InspectorFacts facts;
    Mode mode;
    bool annotationPanel;
    const char *title, *subtitle, *symbol;
};

TEST_F(JapaneseText, InspectorModeHeadersAndPanels) {
    Annotation image = made(Tool::object);
    image.imagePNG = QByteArray("png");
    Annotation icon = made(Tool::object);
    InspectorFacts threeRects;
    threeRects.selectionCount = 3;
    threeRects.representative = made(Tool::rect);
    threeRects.allSameTool = true;
    // Differs from threeRects in this one flag, so the "値混在" suffix in the subtitle can come from
    // nothing else.
    InspectorFacts mixedValues = threeRects;
    mixedValues.valuesMixed = true;
    // allSameTool is not set here, which turns the subtitle into the mixed-kinds text; the title
    // still counts 2.
    InspectorFacts mixedKinds;
    mixedKinds.selectionCount = 2;
    mixedKinds.representative = made(Tool::arrow); // index 2 below the rectangle's 4
    // A callout is selected, yet the expected mode is tool with the text header: editing text
    // takes precedence over the selection.
    InspectorFacts editing = selecting(made(Tool::callout));
    editing.textEditing = true;
    InspectorFacts audio;
    // The audio mode needs the video mode, a selected index and a clip name together. The stale
    // index in the next test has the first two without a name and does not get this mode.
    audio.videoMode = true;
    audio.audioIndexSelected = true;
    audio.audioClipName = QStringLiteral("voice.m4a");

    // The same tool can give different modes by selection: the object tool gives the picker when
    // alone or over an icon, but the selection mode over an image. Line and leader share one mode
    // and header, while arrow has its own.
    const ModeCase cases[] = {
        {"one arrow", selecting(made(Tool::arrow)), Mode::selection, true, "矢印 を選択中",
         "OBJECT · ARROW", "arrow.up.right"},
        {"three rects", threeRects, Mode::selection, true, "3 個を選択中", "四角形 ×3",
         ToolInfo::symbol(Tool::rect)},
        {"three rects, values mixed", mixedValues, Mode::selection, true, "3 個を選択中",
         "四角形 ×3 · 値混在", ToolInfo::symbol(Tool::rect)},
        {"rect and arrow", mixedKinds, Mode::selection, true, "2 個を選択中", "MULTIPLE · 種類混在",
         "arrow.up.right"},
        {"select alone", toolAlone(Tool::select), Mode::framing, false, "額装", "IMAGE FRAMING",
         "photo.artframe"},
        {"crop alone", toolAlone(Tool::crop), Mode::framing, false, "額装", "IMAGE FRAMING",
         "photo.artframe"},
        {"line tool", toolAlone(Tool::line), Mode::newLine, true, "線", "次に追加する注釈の設定",
         "arrow.up.right"},
        {"leader tool", toolAlone(Tool::leader), Mode::newLine, true, "線",
         "次に追加する注釈の設定", "arrow.up.right"},
        {"arrow tool", toolAlone(Tool::arrow), Mode::tool, true, "矢印", "次に追加する注釈の設定",
         "arrow.up.right"},
        {"pen tool", toolAlone(Tool::pen), Mode::tool, true, "ペン (多角形)",
         "次に追加する注釈の設定", ToolInfo::symbol(Tool::pen)},
        {"rect tool", toolAlone(Tool::rect), Mode::newShape, true, "図形", "次に追加する注釈の設定",
         ""},
        {"editing a callout", editing, Mode::tool, true, "テキスト", "テキストを編集中",
         "textformat"},
        {"object tool alone", toolAlone(Tool::object), Mode::objectPicker, true, "アイコン",
         "次に追加する注釈の設定", "smiley.fill"},
        {"object tool, image selected", selecting(image, Tool::object), Mode::selection, true,
         "画像 を選択中", "OBJECT · IMAGE", "photo"},
        {"object tool, icon selected", selecting(icon, Tool::object), Mode::objectPicker, true,
         "アイコン", "ICONS", "smiley.fill"},
        {"audio clip", audio, Mode::audio, true, "音声", "voice.m4a", "waveform"},
    };
    for (const ModeCase &c : cases) {
        SCOPED_TRACE(c.name);
        const InspectorModePlan p = InspectorMode::decide(c.facts);
        EXPECT_EQ(p.mode, c.mode);
        EXPECT_EQ(p.annotationPanel, c.annotationPanel);
        EXPECT_EQ(p.title, QString::fromUtf8(c.title));
        EXPECT_EQ(p.subtitle, QString::fromUtf8(c.subtitle));
        // The symbol is not compared for the new-shape mode, so the empty string in that row is no
        // expectation.
        if (p.mode != Mode::newShape) {
            EXPECT_EQ(p.symbol, QString::fromUtf8(c.symbol));
        }
    }
}

TEST_F(JapaneseText, InspectorModeSectionsAndRefresh) {
    // Three of a kind: the alignment section, the representative as the override.
    InspectorFacts three;
    // Same facts as the three rectangles above, now checked for the section flags instead of the
    // header.
    three.selectionCount = 3;
    three.representative = made(Tool::rect);
    three.allSameTool = true;
    InspectorModePlan p = InspectorMode::decide(three);
    EXPECT_TRUE(p.alignShown);
    EXPECT_TRUE(p.representativeOverride);
    EXPECT_EQ(p.contextualTool, Tool::rect);
    EXPECT_TRUE(p.globalSectionHidden);

    // A single selection is the counterpart: nothing to align, and no representative standing in
    // for a group.
    p = InspectorMode::decide(selecting(made(Tool::arrow)));
    EXPECT_FALSE(p.alignShown);
    EXPECT_FALSE(p.representativeOverride);

    // The object tool with an icon selected: picker above the annotation section.
    p = InspectorMode::decide(selecting(made(Tool::object), Tool::object));
    EXPECT_TRUE(p.objectPickerShown);
    EXPECT_TRUE(p.objectSectionShown);
    EXPECT_EQ(p.contextualTool, Tool::object);
    // Alone: neither the framing nor the annotation section; back to the basic tab.
    p = InspectorMode::decide(toolAlone(Tool::object));
    EXPECT_TRUE(p.globalSectionHidden);
    // The annotation section separates this from the icon case above, where it is shown beneath
    // the picker. The annotation panel itself is up in both.
    EXPECT_FALSE(p.objectSectionShown);
    EXPECT_TRUE(p.resetTabToBasic);
    EXPECT_TRUE(p.layoutObjectGrid);

    // Framing: the framing refresh, the blank canvas's views hidden only on a blank canvas.
    InspectorFacts blank = toolAlone(Tool::select);
    // The current tool is select, so the framing mode is reached with or without this flag; the
    // flag decides just whether the blank canvas's views are hidden. The crop check below has the
    // same mode without it.
    blank.blankCanvas = true;
    p = InspectorMode::decide(blank);
    EXPECT_TRUE(p.framingRefresh);
    EXPECT_TRUE(p.hideBlankCanvasViews);
    EXPECT_FALSE(p.globalSectionHidden);
    // Framing has no annotation to describe, so the contextual tool stays empty.
    EXPECT_FALSE(p.contextualTool);
    EXPECT_FALSE(InspectorMode::decide(toolAlone(Tool::crop)).hideBlankCanvasViews);

    // Editing text whatever is selected: the annotation section, not the framing.
    InspectorFacts editing = toolAlone(Tool::select);
    // Without this flag the select tool alone would show the framing section, as the blank canvas
    // case does.
    editing.textEditing = true;
    p = InspectorMode::decide(editing);
    EXPECT_TRUE(p.objectSectionShown);
    EXPECT_TRUE(p.globalSectionHidden);

    // A selected audio index that names no clip: not the audio mode, and the subtitle stays.
    InspectorFacts stale = toolAlone(Tool::arrow);
    stale.videoMode = true;
    stale.audioIndexSelected = true;
    // The clip name is left empty, so the arrow tool decides the mode as if no audio were
    // selected.
    p = InspectorMode::decide(stale);
    EXPECT_EQ(p.mode, Mode::tool);
    // The plain arrow tool would give "次に追加する注釈の設定" here. The empty text shows that the selected
    // index still keeps that subtitle from being set.
    EXPECT_EQ(p.subtitle, QString());
}

TEST(InspectorModeCommands, TabsAndWells) {
    using InspectorMode::Tab;
    using InspectorMode::Well;
    // Commands beyond the range go to the nearer end: 7 gives detail like 2, and -1 gives basic
    // like 0.
    const std::pair<std::int64_t, Tab> commands[] = {
        {7, Tab::detail}, {2, Tab::detail}, {1, Tab::color}, {0, Tab::basic}, {-1, Tab::basic}};
    for (auto [i, tab] : commands)
        EXPECT_EQ(InspectorMode::tabForCommand(i), tab) << i;
    // The bar index treats the same 7 differently: it falls back to basic, not to the last tab.
    // The two functions are therefore not interchangeable for numbers out of range.
    EXPECT_EQ(InspectorMode::tabForBarIndex(7), Tab::basic);
    EXPECT_EQ(InspectorMode::tabForBarIndex(2), Tab::detail);
    // Numbers outside 0 to 4 land on the second outline, on either side: 9 and -1 both do.
    const std::pair<std::int64_t, Well> wells[] = {
        {0, Well::stroke},     {1, Well::fill},     {2, Well::outline},  {3, Well::outline2},
        {4, Well::background}, {9, Well::outline2}, {-1, Well::outline2}};
    for (auto [i, well] : wells)
        EXPECT_EQ(InspectorMode::wellForCommand(i), well) << i;
}

// --- Contextual rows

bool shown(const RowPlan &p, const char *row) {
    // A row the plan does not mention counts as hidden, so an "off" expectation holds both for a
    // row set to false and for one left out.
    const auto it = p.controls.shown.find(row);
    return it != p.controls.shown.end() && it->second;
}
// The default is the opposite of shown: a control the plan does not mention is enabled. A plan
// thus has to name a control to disable it.
bool enabled(const RowPlan &p, const char *name) {
    const auto it = p.controls.enabled.find(name);
    return it == p.controls.enabled.end() || it->second;
}
// The fallback of -100 lies outside the segments expected below, so a control without a selection
// cannot match one by accident.
int selectedOf(const RowPlan &p, const char *name) {
    const auto it = p.controls.selected.find(name);
    return it == p.controls.selected.end() ? -100 : it->second;
}
QString title(const RowPlan &p, const char *name) {
    const auto it = p.controls.titles.find(name);
    return it == p.controls.titles.end() ? QString() : it->second;
}

// Each list names just what its case is about; rows left out of on and off are not checked. The
// tool is kept apart from the facts because it is passed to the decider separately and may be
// select while an arrow is selected.
struct RowsCase {
    const char *name;
    Tool tool;
    InspectorFacts facts;
    std::vector<const char *> on, off, disabled, enabledToo;
    std::vector<std::pair<const char *, int>> segments;
    std::vector<std::pair<const char *, const char *>> titles;
};

TEST(ContextualRows, RowsSegmentsAndTitlesByTool) {
    Annotation taperedRect = made(Tool::rect);
    // Tapered: the stroke row and the dash gap go away and the cap toggle is disabled.
    taperedRect.dashStyle = 3;
    Annotation dottedArrow = made(Tool::arrow);
    // Dotted and dashed differ by one step in dashStyle but not in effect alone: 2 disables the
    // cap toggle, 1 leaves it enabled.
    dottedArrow.dashStyle = 2;
    Annotation dashedArrow = made(Tool::arrow);
    dashedArrow.dashStyle = 1;
    Annotation capsuleText = made(Tool::text);
    // The box is on and has style 3, which selects segment 3. The radius row is hidden while the
    // padding row stays, and the text path control is disabled.
    capsuleText.filled = true;
    capsuleText.textBoxStyle = 3;
    Annotation arcText = made(Tool::text);
    // Path mode and segment are numbered differently: mode 2 is expected as segment 1. A box and a
    // path exclude each other, so the box control is disabled here just as the path control is for
    // the capsule.
    arcText.textPathMode = 2;
    Annotation halftoneBlur = made(Tool::blur);
    halftoneBlur.mosaicStyle = 4;
    halftoneBlur.halftoneStyle = 4;
    Annotation cmykBlur = halftoneBlur;
    // Style goes back to 0 so that the colour mode alone has to disable the two wells. With style
    // 4 kept, the case would pass without testing the mode.
    cmykBlur.halftoneStyle = 0;
    cmykBlur.halftoneColorMode = 2;
    Annotation scope = made(Tool::magnifier);
    // With the scope on, the magnifier has a connecting line and two frames, so the outline wells
    // are renamed to target and monitor. Without it there is one frame and no colour section.
    scope.magScope = true;
    Annotation ovalCallout = made(Tool::callout);
    ovalCallout.calloutOval = true;
    Annotation emoji = made(Tool::object);
    // Source 2 hides the colour section and the icon stroke, and the divider reads as a border.
    // Source 1 shows both and titles the divider as colour.
    emoji.objectSource = 2;
    Annotation lucide = made(Tool::object);
    lucide.objectSource = 1;
    Annotation squareCounter = made(Tool::counter);
    // Square makes the corner rows appear. The oval callout is the reverse case, where the same
    // rows disappear.
    squareCounter.isSquare = true;

    // The expected rows follow the selected annotation when the tool is select: the arrow under
    // select shows line ends and a tapered rectangle hides the stroke row. With nothing selected
    // the tool decides, so pen gives shape segment 6 and polygon 4.
    const RowsCase cases[] = {
        {"arrow under select",
         Tool::select,
         selecting(made(Tool::arrow)),
         {"rowLineEnds", "rowLineDash", "rowCapRound", "rowLineKind", "rowStroke"},
         {"rowFont", "rowCounterGroup", "rowMosaic", "rowShapeKind", "rowFillDivider"},
         {},
         {},
         {{"lineSeg", 0}},
         {{"rowBorderDivider", "線"}}},
        {"pen alone",
         Tool::pen,
         toolAlone(Tool::pen),
         {"rowShapeKind", "rowShapePreset", "rowFillPattern", "rowFillColor"},
         {"rowPolygonSides", "rowPointRadius"},
         {},
         {},
         {{"shapeSeg", 6}},
         {{"rowBorderDivider", "枠線"}}},
        {"polygon alone",
         Tool::polygon,
         toolAlone(Tool::polygon),
         {"rowPolygonSides", "rowPointRadius"},
         {},
         {},
         {},
         {{"shapeSeg", 4}},
         {}},
        {"tapered rect",
         Tool::select,
         selecting(taperedRect),
         {"rowDashStyle"},
         {"rowStroke", "dashGapLS", "rowWidthPair"},
         {"capToggle"},
         {},
         {},
         {}},
        {"dotted arrow", Tool::arrow, selecting(dottedArrow), {}, {}, {"capToggle"}, {}, {}, {}},
        {"dashed arrow", Tool::arrow, selecting(dashedArrow), {}, {}, {}, {"capToggle"}, {}, {}},
        {"pencil",
         Tool::pencil,
         toolAlone(Tool::pencil),
         {"smoothLS"},
         {"rowPenSnap"},
         {},
         {"capToggle"},
         {},
         {{"rowBorderDivider", "線"}}},
        {"capsule text",
         Tool::text,
         selecting(capsuleText),
         {"rowBoxPad", "rowTextBox", "rowFont"},
         {"rowBoxRadius", "rowPathArc"},
         {"textPathSeg"},
         {"textBoxSeg"},
         {{"textBoxSeg", 3}},
         {{"rowBorderDivider", "文字色"}, {"rowFillDivider", "背景"}, {"strokeWell", "文字色"}}},
        {"text on an arc",
         Tool::text,
         selecting(arcText),
         {"rowPathArc", "rowPathSide"},
         {"rowPathPoints"},
         {"textBoxSeg", "rowFillDivider", "rowFillColor"},
         {},
         {{"textPathSeg", 1}},
         {}},
        {"halftone blur, style 4",
         Tool::blur,
         selecting(halftoneBlur),
         {"rowHalftoneStyle", "rowHalftoneColors", "rowMosaicStyle"},
         {"rowMosaic", "rowColorSection", "rowOpacity", "rowKnockout"},
         {"halftoneFgWell", "halftoneBgWell"},
         {},
         {{"mosaicStyleSeg", 4}, {"halftoneStyleSeg", 4}},
         {}},
        {"halftone blur, colour mode 2",
         Tool::blur,
         selecting(cmykBlur),
         {},
         {},
         {"halftoneFgWell", "halftoneBgWell"},
         {},
         {{"halftoneColorModeSeg", 2}},
         {}},
        {"magnifier with scope",
         Tool::magnifier,
         selecting(scope),
         {"rowOutlineWidth", "rowOutline2Width", "rowOutline2Divider", "rowColorSection",
          "rowLineDash"},
         {"rowMag", "rowOutlineSeg"},
         {},
         {},
         {{"magKindPanel", 1}},
         {{"rowBorderDivider", "接続線"},
          {"rowOutlineDivider", "ターゲット枠"},
          {"rowOutline2Divider", "モニター枠"},
          {"outlineWell", "ターゲット枠"},
          {"outline2Well", "モニター枠"}}},
        {"magnifier without scope",
         Tool::magnifier,
         selecting(made(Tool::magnifier)),
         {"rowMag", "rowOutlineWidth"},
         {"rowColorSection", "rowOutline2Width", "rowOutline2Divider"},
         {},
         {},
         {{"magKindPanel", 0}},
         {{"rowOutlineDivider", "枠"}, {"outlineWell", "枠"}}},
        {"callout",
         Tool::callout,
         selecting(made(Tool::callout)),
         {"rowCornerStyle", "rowDecorGrid", "rowTextVAlign"},
         {"rowStroke", "rowColorSection"},
         {},
         {},
         {{"calloutShapeSeg", 0}},
         {{"rowFillDivider", "プレート"},
          {"fillWell", "背景色"},
          {"rowOutlineDivider", "枠線"},
          {"outlineWell", "枠線"}}},
        {"oval callout",
         Tool::callout,
         selecting(ovalCallout),
         {},
         {"rowCornerStyle", "rowDecorGrid"},
         {},
         {},
         {{"calloutShapeSeg", 1}},
         {}},
        {"emoji object",
         Tool::object,
         selecting(emoji),
         {},
         {"rowColorSection", "rowIconStroke"},
         {},
         {},
         {},
         {{"rowBorderDivider", "枠線"}}},
        {"lucide object",
         Tool::object,
         selecting(lucide),
         {"rowIconStroke", "rowColorSection"},
         {"rowImageAuto"},
         {},
         {},
         {},
         {{"rowBorderDivider", "カラー"}}},
        {"square counter",
         Tool::counter,
         selecting(squareCounter),
         {"rowCornerStyle", "rowDecorGrid", "rowCounterGroup", "rowOutlineSeg"},
         {"rowKnockout", "rowTextAlign"},
         {},
         {},
         {},
         {{"rowFillDivider", "バッジ"}, {"fillWell", "バッジ"}}},
        {"spotlight alone",
         Tool::spotlight,
         toolAlone(Tool::spotlight),
         {"rowSpotDecor", "rowCounterShape"},
         {"rowCornerStyle", "rowOpacity", "rowShadowOn", "spotCornerLS"},
         {},
         {},
         {},
         {}},
    };
    for (const RowsCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The last two parameters are left at their defaults here; the preset grid checks in the
        // next test pass them.
        const RowPlan p = ContextualRows::decide(c.tool, c.facts);
        for (const char *r : c.on)
            EXPECT_TRUE(shown(p, r)) << r;
        for (const char *r : c.off)
            EXPECT_FALSE(shown(p, r)) << r;
        for (const char *r : c.disabled)
            EXPECT_FALSE(enabled(p, r)) << r;
        for (const char *r : c.enabledToo)
            EXPECT_TRUE(enabled(p, r)) << r;
        for (auto [name, seg] : c.segments)
            EXPECT_EQ(selectedOf(p, name), seg) << name;
        for (auto [name, text] : c.titles)
            EXPECT_EQ(title(p, name), QString::fromUtf8(text)) << name;
    }
}

TEST(ContextualRows, ValuesSetWithTheRows) {
    // Mosaic strength: logarithmic between scales 6 and 90, the default scale for none.
    const std::pair<double, double> strengths[] = {
        {6, 0}, {90, 100}, {200, 100}, {0, 65.12392538157366}, {-3, 65.12392538157366}};
    // Scales above the range are clamped, so 200 gives 100 just as 90 does. Zero and negative
    // scales mean no scale and take the default instead of clamping to 0.
    for (auto [scale, strength] : strengths)
        EXPECT_DOUBLE_EQ(ContextualRows::mosaicStrength(scale), strength) << scale;
    // 100 × ln(35 / 6) / ln(90 / 6) = 100 × 1.7636 / 2.7081 ≈ 65.12, the value expected above for
    // 0 and -3, so the default scale is 35.
    EXPECT_NEAR(ContextualRows::mosaicStrength(35), 65.12392538157366, 1e-9);

    // Counter-shape segments.
    EXPECT_EQ(ContextualRows::counterShapeSegments(Tool::counter, 9),
              (ControlPlan::ShapeSegments{4, 3}));
    // The pair is count, then selected index. A spotlight has 2 shapes, so 3 is clamped to index
    // 1; a counter has 4, so 9 becomes 3.
    EXPECT_EQ(ContextualRows::counterShapeSegments(Tool::spotlight, 3),
              (ControlPlan::ShapeSegments{2, 1}));
    EXPECT_EQ(ContextualRows::counterShapeSegments(Tool::counter, -2).selected, 0);
    // The 7 comes back as 0 and the 4 unchanged: a code out of range is reset, not clamped to the
    // nearest one as the shapes above are.
    EXPECT_EQ(ContextualRows::endChipCodes(7, 4), std::make_pair(0, 4));

    // A spotlight with nothing selected: 55 % opacity, no rotation, two shapes.
    RowPlan p = ContextualRows::decide(Tool::spotlight, toolAlone(Tool::spotlight));
    // The control works in percent, so the value is 55 and not 0.55. The at() calls throw when the
    // plan did not set a value, which fails the test.
    EXPECT_DOUBLE_EQ(p.controls.values.at("spotOpacityLS"), 55);
    EXPECT_DOUBLE_EQ(p.controls.values.at("spotRotationLS"), 0);
    EXPECT_EQ(p.controls.shapeSegments.at("counterShapePanel").count, 2);
    InspectorFacts squareStyle = toolAlone(Tool::spotlight);
    // With nothing selected the shape comes from the current style. The table's spotlight case
    // leaves this unset and expects the corner slider hidden.
    squareStyle.style.styleIsSquare = true;
    EXPECT_TRUE(shown(ContextualRows::decide(Tool::spotlight, squareStyle), "spotCornerLS"));

    // A lucide object without a stroke width shows 2.
    Annotation lucide = made(Tool::object);
    lucide.objectSource = 1;
    // Zero stands for a width that was not set, so the slider shows 2 rather than 0.
    lucide.iconStrokeWidth = 0;
    EXPECT_DOUBLE_EQ(
        ContextualRows::decide(Tool::object, selecting(lucide)).controls.values.at("iconStrokeLS"),
        2.0);

    // An image object in the phone frame: the phone's finishes; frame 1 has none.
    Annotation image = made(Tool::object);
    image.imagePNG = QByteArray("png");
    image.objectFrame = 5;
    // Far beyond the list of finishes, so the pill is expected to show the name of the last one.
    image.objectFrameColor = 99;
    p = ContextualRows::decide(Tool::object, selecting(image));
    EXPECT_TRUE(shown(p, "rowObjectFrameColor"));
    EXPECT_EQ(p.controls.titles.at("objectFrameColorPill"),
              DeviceFrameColors::iphone().back().name);
    EXPECT_EQ(p.controls.borderedTag.at("objectFrameButtons"), 5);
    // The colour index stays at 99, so the row disappears because of the frame alone.
    image.objectFrame = 1;
    EXPECT_FALSE(
        shown(ContextualRows::decide(Tool::object, selecting(image)), "rowObjectFrameColor"));

    // A video object without a curve shows the identity curve.
    Annotation video = made(Tool::object);
    video.videoObjectPath = QStringLiteral("/tmp/clip.mov");
    InspectorFacts vf = selecting(video);
    // selecting() derives the image flag but not this one, so a video object has to be marked by
    // hand.
    vf.selectedIsVideoObject = true;
    p = ContextualRows::decide(Tool::object, vf);
    EXPECT_TRUE(shown(p, "rowClipColor"));
    // Two end points on the diagonal leave tones unchanged, which gives the curve view something
    // to draw when the clip stores none.
    EXPECT_EQ(p.controls.curves.at("clipToneCurve"), (std::vector<QPointF>{{0, 0}, {1, 1}}));

    // The preset grid: rebuilt on a switch of tool, kept for the same tool with entries.
    EXPECT_EQ(ContextualRows::decide(Tool::text, toolAlone(Tool::text), Tool::counter, false)
                  .rebuildPresetsFor,
              Tool::text);
    // Same tool before and after, and a grid that already has entries: no rebuild is asked for.
    EXPECT_FALSE(ContextualRows::decide(Tool::text, toolAlone(Tool::text), Tool::text, false)
                     .rebuildPresetsFor);
    // Still the same tool, but the last argument is now true, for a grid without entries, and the
    // rebuild is requested again.
    EXPECT_EQ(ContextualRows::decide(Tool::text, toolAlone(Tool::text), Tool::text, true)
                  .rebuildPresetsFor,
              Tool::text);
    EXPECT_TRUE(
        ContextualRows::decide(Tool::highlight, toolAlone(Tool::highlight)).resetTabToBasic);
    EXPECT_FALSE(ContextualRows::decide(Tool::text, toolAlone(Tool::text)).resetTabToBasic);

    // The outline tab picks the block of a shared outline.
    InspectorFacts second = toolAlone(Tool::rect);
    // Target 2 is expected as segment 1, one lower. The width rows of the two outlines replace
    // each other, so picking the second must hide the first.
    second.objOutlineTarget = 2;
    p = ContextualRows::decide(Tool::rect, second);
    EXPECT_FALSE(shown(p, "rowOutlineWidth"));
    EXPECT_TRUE(shown(p, "rowOutline2Width"));
    EXPECT_EQ(selectedOf(p, "objOutlineSeg"), 1);

    // Without a selection a line's dash comes from its dash control: segment 1 is dotted (2),
    // which disables the cap.
    InspectorFacts line = toolAlone(Tool::line);
    line.lineDashSegment = 1;
    EXPECT_FALSE(enabled(ContextualRows::decide(Tool::line, line), "capToggle"));
    // An unknown segment must not be clamped to a dotted style, or the cap would be disabled as it
    // is for segment 1.
    line.lineDashSegment = 9;
    EXPECT_TRUE(enabled(ContextualRows::decide(Tool::line, line), "capToggle"));
}

// --- The object layout

std::vector<std::string> ids(const std::vector<ObjectLayout::Group> &groups) {
    // Keeps the order of the groups, so the comparisons below check the order on screen as well as
    // the membership.
    std::vector<std::string> v;
    for (const auto &g : groups)
        v.push_back(g.id);
    return v;
}

TEST(ObjectLayout, GroupsByTool) {
    using V = std::vector<std::string>;
    // The effect chips shared by several tools. The arrow puts one more in front; highlight swaps
    // "cut" for a leading "radius".
    const V effects{"outline", "shadow", "rotate", "invert", "halftone", "cut", "opacity"};

    // With nothing selected, select gets the layout of a plain shape: border and fill, no presets.
    ObjectLayout::Layout l = ObjectLayout::layoutFor(Tool::select, toolAlone(Tool::select), false);
    EXPECT_EQ(ids(l.mainGroups), (V{"stroke", "fill"}));
    EXPECT_EQ(l.main("stroke")->title, QStringLiteral("枠線"));
    EXPECT_EQ(l.main("stroke")->rows.size(), 5u);
    EXPECT_EQ(l.main("fill")->title, QStringLiteral("塗り"));
    EXPECT_EQ(ids(l.chipGroups), effects);
    EXPECT_TRUE(l.presetRows.empty());
    EXPECT_EQ(ObjectLayout::contextKey(toolAlone(Tool::select)), QStringLiteral("object:0"));

    const InspectorFacts arrow = selecting(made(Tool::arrow));
    // The tool passed is still select, but the selected arrow decides the layout: the stroke group
    // is titled as a line and grows from 5 rows to 8.
    l = ObjectLayout::layoutFor(Tool::select, arrow, false);
    EXPECT_EQ(l.main("stroke")->title, QStringLiteral("線"));
    EXPECT_EQ(l.main("stroke")->rows.size(), 8u);
    V chips{"ends"};
    chips.insert(chips.end(), effects.begin(), effects.end());
    EXPECT_EQ(ids(l.chipGroups), chips);
    EXPECT_EQ(l.presetRows, V{"rowLinePreset"});
    // The key follows the selected arrow too; by the current tool it would be "object:0" as above.
    // Arrow has a family name instead of a number.
    EXPECT_EQ(ObjectLayout::contextKey(arrow), QStringLiteral("object:line"));

    l = ObjectLayout::layoutFor(Tool::pen, toolAlone(Tool::pen), false);
    EXPECT_EQ(ids(l.mainGroups), (V{"shape", "stroke", "fill"}));
    EXPECT_EQ(l.presets, ObjectLayout::Presets::shapes);
    EXPECT_EQ(l.main("shape")->headerNote, QStringLiteral("多角形=角数 / 星=尖り"));
    // Pen keeps a numbered key although its layout offers the shape presets, while star uses the
    // shared "shape" key. Sharing a layout group does not imply sharing a key.
    EXPECT_EQ(ObjectLayout::contextKey(toolAlone(Tool::pen)), QStringLiteral("object:21"));
    EXPECT_EQ(ObjectLayout::contextKey(toolAlone(Tool::star)), QStringLiteral("object:shape"));
    EXPECT_EQ(ObjectLayout::contextKey(toolAlone(Tool::text)), QStringLiteral("object:10"));

    l = ObjectLayout::layoutFor(Tool::highlight, toolAlone(Tool::highlight), false);
    EXPECT_EQ(ids(l.chipGroups),
              (V{"radius", "outline", "shadow", "rotate", "invert", "halftone", "opacity"}));

    Annotation scope = made(Tool::magnifier);
    scope.magScope = true;
    // With the scope, the main outline group keeps 2 rows, and the connecting line and the monitor
    // frame get chips of their own. The plain magnifier below has 6 outline rows and neither chip.
    l = ObjectLayout::layoutFor(Tool::magnifier, selecting(scope), false);
    EXPECT_EQ(l.main("outline")->title, QStringLiteral("ターゲット枠"));
    EXPECT_EQ(l.main("outline")->rows.size(), 2u);
    EXPECT_EQ(ids(l.chipGroups), (V{"stroke", "monitor", "radius", "shadow", "rotate", "opacity"}));
    EXPECT_EQ(l.chip("stroke")->title, QStringLiteral("接続線"));
    l = ObjectLayout::layoutFor(Tool::magnifier, selecting(made(Tool::magnifier)), false);
    EXPECT_EQ(l.main("outline")->title, QStringLiteral("枠"));
    EXPECT_EQ(l.main("outline")->rows.size(), 6u);
    EXPECT_EQ(ids(l.chipGroups), (V{"radius", "shadow", "rotate", "opacity"}));

    Annotation emoji = made(Tool::object);
    emoji.objectSource = 2;
    l = ObjectLayout::layoutFor(Tool::object, selecting(emoji), false);
    EXPECT_EQ(l.chip("stroke")->title, QStringLiteral("枠線"));
    EXPECT_EQ(l.chip("stroke")->rows.size(), 5u);
    // No selected object means no emoji to exclude colour, so the stroke chip holds the colour row
    // alone, against 5 border rows for the emoji.
    l = ObjectLayout::layoutFor(Tool::object, toolAlone(Tool::object), false);
    EXPECT_EQ(l.chip("stroke")->title, QStringLiteral("カラー"));
    EXPECT_EQ(l.chip("stroke")->rows, V{"rowColorSection"});

    InspectorFacts two = toolAlone(Tool::select);
    two.selectionCount = 2;
    two.representative = made(Tool::rect);
    // Two selected put the alignment group first. The last argument is true here and false in the
    // calls above, and the motion group closes the list.
    l = ObjectLayout::layoutFor(Tool::select, two, true);
    EXPECT_EQ(l.mainGroups.front().id, "align");
    EXPECT_EQ(l.mainGroups.back().id, "motion");

    InspectorFacts framing = toolAlone(Tool::arrow);
    // The shown framing section wins over the arrow tool, which would otherwise give a key
    // starting with "object:".
    framing.globalSectionShown = true;
    EXPECT_EQ(ObjectLayout::contextKey(framing), QStringLiteral("global"));
}

// A dot marks a group whose values differ from the defaults. One annotation collects the changes
// step by step, and each check asks for one dot, so earlier changes do not disturb later ones.
TEST(ObjectLayout, ChangeDots) {
    using ObjectLayout::Dot;
    Annotation a = made(Tool::rect);
    // 0.996 is within 0.004 of full opacity and counts as unchanged, while 0.99 is 0.01 away and
    // lights the dot. The tolerance lies between the two.
    a.opacity = 0.996;
    EXPECT_FALSE(ObjectLayout::dotTest(Dot::opacity, a, true));
    a.opacity = 0.99;
    EXPECT_TRUE(ObjectLayout::dotTest(Dot::opacity, a, true));
    a.shadows = {ShadowSpec{}};
    // A shadow in the list is not enough: the dot also needs the switch on, so shadows that are
    // kept but turned off do not show.
    a.shadowsOn = false;
    EXPECT_FALSE(ObjectLayout::dotTest(Dot::shadow, a, true));
    a.shadowsOn = true;
    EXPECT_TRUE(ObjectLayout::dotTest(Dot::shadow, a, true));
    // The second outline alone lights the dot; the first one's width has not been touched.
    a.outline2Width = 0.02;
    EXPECT_TRUE(ObjectLayout::dotTest(Dot::outline, a, true));
    a.yaw = 0.0005;
    EXPECT_FALSE(ObjectLayout::dotTest(Dot::rotate, a, true));
    // Negative on purpose: the size of the angle counts, not its sign. Yaw is still 0.0005, below
    // the tolerance, so the dot comes from pitch.
    a.pitch = -0.002;
    EXPECT_TRUE(ObjectLayout::dotTest(Dot::rotate, a, true));
    a.clipColorContrast = 1.2;
    EXPECT_TRUE(ObjectLayout::dotTest(Dot::clipColor, a, true));
    // Same annotation, same contrast of 1.2: a false last argument suppresses the clip colour dot.
    EXPECT_FALSE(ObjectLayout::dotTest(Dot::clipColor, a, false));
}

} // namespace
} // namespace pictavo
