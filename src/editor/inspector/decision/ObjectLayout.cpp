/*
 * Decides which groups of rows the object inspector offers for a tool, which stand open as main
 * groups and which become chips, and which preset row goes with them. layoutFor resolves the tool
 * to a layout kind, builds the full table of groups for that kind, then copies out the wanted ones
 * by id. Titles and rows in the table already depend on the kind, so the selection step deals only
 * in ids and order. contextKey names the context a layout belongs to, and dotTest tells whether a
 * chip's setting is in effect on an annotation.
 */
#include "editor/inspector/decision/ObjectLayout.h"

#include "editor/inspector/decision/ContextualRows.h"

#include <algorithm>
#include <cmath>

namespace pictavo::ObjectLayout {

// The pointer refers into this layout's own vector, so it lasts only while the layout lives and
// its groups are not changed. An id that is not among the main groups gives null, even if a chip
// has it.
const Group *Layout::main(std::string_view id) const {
    for (const Group &g : mainGroups)
        if (g.id == id)
            return &g;
    return nullptr;
}

const Group *Layout::chip(std::string_view id) const {
    for (const Group &g : chipGroups)
        if (g.id == id)
            return &g;
    return nullptr;
}

namespace {

using Rows = std::vector<std::string>;

// The first matching case wins, and the last return serves the remaining kinds with the plain
// border rows. Each case lists only the rows that kind can use, in the order they are to appear.
Group strokeGroup(Tool kind, bool scope, bool colourOnly) {
    if (kind == Tool::magnifier && scope)
        return {"stroke", "接続線", "pencil.line",
                Rows{"rowLineDash", "rowStroke", "rowWidthPair", "dashGapLS", "rowColorSection"}};
    if (kind == Tool::pencil)
        return {"stroke", "線", "pencil.line",
                Rows{"rowDashStyle", "rowCapRound", "rowStroke", "dashGapLS", "smoothLS",
                     "rowPenSnap", "rowColorSection"}};
    if (ContextualRows::isLineKind(kind))
        return {"stroke", "線", "pencil.line",
                Rows{"rowLineDash", "rowCapRound", "rowStroke", "rowWidthPair", "dashGapLS",
                     "rowWave", "rowControlPts", "rowColorSection"}};
    // An object outside the colour-only sources falls through to the border rows and so also gets
    // dash and width.
    if (kind == Tool::highlight || (kind == Tool::object && colourOnly))
        return {"stroke", "カラー", "pencil.line", Rows{"rowColorSection"}};
    return {"stroke", "枠線", "pencil.line",
            Rows{"rowDashStyle", "rowCapRound", "rowStroke", "dashGapLS", "rowColorSection"}};
}

// Builds every group, including those the kind never shows; pick makes the choice. Several rows
// occur in more than one group, such as rowCornerStyle in both shape and radius, so a layout must
// not pick two groups that share a row. The lists in layoutFor keep to this.
std::vector<Group> allGroups(Tool kind, bool scope, bool colourOnly) {
    std::vector<Group> g;
    g.push_back(strokeGroup(kind, scope, colourOnly));
    Group shape{"shape", "形状", "square.on.circle",
                Rows{"rowCornerStyle", "rowDecorGrid", "rowTriangleDir", "rowStarPoints",
                     "rowStarSharp", "rowPolygonSides", "rowPointRadius", "rowArcStart",
                     "rowArcEnd"}};
    shape.headerNote = QStringLiteral("多角形=角数 / 星=尖り");
    g.push_back(shape);
    g.push_back({"fill",
                 kind == Tool::callout ? "プレート"
                 : kind == Tool::text  ? "背景"
                                       : "塗り",
                 "drop",
                 Rows{"rowTextBox", "rowBoxPad", "rowBoxRadius", "rowFillColor", "rowFillPattern",
                      "rowPatternScale", "rowPatternAngle", "rowGrain"}});
    Rows font{"rowFont",     "rowFontWeight",  "rowTextAlign",     "rowTextVAlign",
              "rowFontSize", "rowLineSpacing", "rowLetterSpacing", "rowVertical"};
    // Text layouts pick no stroke group, so the colour row has to come with the font group.
    if (kind == Tool::text)
        font.push_back("rowColorSection");
    g.push_back({"font", "フォント", "textformat", font});
    g.push_back({"counterBase", "基本", "number.circle",
                 Rows{"rowCounterStart", "rowCounterPos", "rowCounterSize", "rowCounterBadge"}});
    g.push_back({"underline", "下線", "underline", Rows{"rowUnderline"}});
    g.push_back({"path", "パス", "point.topleft.down.to.point.bottomright.curvepath",
                 Rows{"rowTextPath", "rowPathArc", "rowPathPoints", "rowPathSide"}});
    g.push_back({"ends", "始点・終点", "arrow.left.and.right",
                 Rows{"rowLineEnds", "headStartSizeLS", "headEndSizeLS", "rowLineJump"}});
    g.push_back({"radius", "角丸", "square.on.square.intersection.dashed",
                 Rows{"rowCornerStyle", "rowDecorGrid"}});
    // With a scope the second outline's rows are left out here because the monitor group carries
    // them, and both groups appear in that layout.
    Group outline{"outline",
                  scope                     ? "ターゲット枠"
                  : kind == Tool::callout   ? "枠線"
                  : kind == Tool::magnifier ? "枠"
                                            : "アウトライン",
                  "square.dashed",
                  scope ? Rows{"rowOutlineWidth", "rowOutlineColor"}
                        : Rows{"rowOutlineSeg", "rowOutlineWidth", "rowOutlineColor",
                               "rowOutline2Divider", "rowOutline2Width", "rowOutline2Color"},
                  Dot::outline};
    g.push_back(outline);
    g.push_back({"monitor", "モニター枠", "display", Rows{"rowOutline2Width", "rowOutline2Color"}});
    g.push_back({"shadow", "影", "shadow", Rows{"rowShadowOn", "shadowAdvBody"}, Dot::shadow});
    g.push_back({"opacity", "不透明度", "circle.dashed", Rows{"rowOpacity"}, Dot::opacity});
    g.push_back({"rotate", "回転", "rotate.3d",
                 Rows{"rowShapeRotGrid", "rowLineDecorGrid", "rowRotationPivot"}, Dot::rotate});
    g.push_back({"invert", "スマート反転", "wand.and.stars", Rows{"rowAutoContrast"}, Dot::invert});
    g.push_back({"halftone", "ハーフトーン", "circle.grid.3x3", Rows{"rowHtOn", "rowHtBody"},
                 Dot::halftone});
    g.push_back({"cut", "型抜き", "scissors", Rows{"rowKnockout"}, Dot::cut});
    g.push_back({"mosaic", "強さ", "square.grid.3x3.square",
                 Rows{"rowMosaic", "rowHalftoneStyle", "rowHalftoneColorMode", "halftoneDotSizeLS",
                      "halftoneAngleLS", "halftoneSharpLS", "rowHalftoneColors"}});
    g.push_back({"mag", "拡大", "plus.magnifyingglass", Rows{"rowMag"}});
    g.push_back({"spot", "スポット", "lightbulb", Rows{"rowSpotDecor"}});
    g.push_back({"image", "画像", "photo", Rows{"rowIconStroke", "rowImageAuto"}});
    g.push_back({"silhouette", "シルエット", "person.crop.square",
                 Rows{"rowSilhouette", "rowSilhouetteOpts"}});
    g.push_back({"objframe", "フレーム", "iphone", Rows{"rowObjectFrame", "rowObjectFrameColor"}});
    g.push_back(
        {"clipcolor", "色補正", "slider.horizontal.3", Rows{"rowClipColor"}, Dot::clipColor});
    g.push_back({"align", "整列", "align.horizontal.center", Rows{"alignSection"}});
    g.push_back({"motion", "動き", "diamond",
                 Rows{"motionStrip", "rowMotionHeader", "rowEasingSeg", "rowEasingCurve",
                      "rowMotionScope", "rowMotionNote"}});
    return g;
}

// Results follow the order of ids, not that of the table, so the lists in layoutFor set the order
// on screen. An id missing from the table is skipped silently: a misspelt one makes its group
// vanish without an error.
std::vector<Group> pick(const std::vector<Group> &all, std::initializer_list<const char *> ids) {
    std::vector<Group> out;
    for (const char *id : ids)
        for (const Group &g : all)
            if (g.id == id) {
                out.push_back(g);
                // Stops at the first match, so one id yields at most one group.
                break;
            }
    return out;
}

} // namespace

// The order of steps matters: the kind must be settled before scope and colourOnly, and those
// before the table is built, since the table's titles and rows depend on all three.
Layout layoutFor(Tool tool, const InspectorFacts &f, bool videoMode) {
    Tool t = tool;
    // Select stands for the selection's tool, with the single annotation before the
    // representative. With neither, it stays select and reaches the default case below.
    if (t == Tool::select)
        t = f.selected ? f.selected->tool : f.representative ? f.representative->tool : t;
    Layout out;
    // From here on a pen is a polygon, in out.kind as well, so no later test needs a pen case.
    const Tool kind = t == Tool::pen ? Tool::polygon : t;
    out.kind = kind;
    // A selected magnifier answers for itself; the style for new ones counts only when nothing
    // single is selected.
    const bool scope = kind == Tool::magnifier &&
                       (f.selected ? f.selected->magScope : f.style.styleMagnifierScope);
    // True with no selected object or for sources 0, 1 and 3; a selected object with source 2, for
    // example, gets the full border rows.
    const bool colourOnly =
        kind == Tool::object && (!f.selected || f.selected->objectSource == 0 ||
                                 f.selected->objectSource == 1 || f.selected->objectSource == 3);
    const std::vector<Group> all = allGroups(kind, scope, colourOnly);
    // This order is the chip order, with opacity last. Kinds that lack some of these effects spell
    // out their own list instead of using withEffects.
    const std::initializer_list<const char *> effects = {"outline",  "shadow", "rotate", "invert",
                                                         "halftone", "cut",    "opacity"};
    // Puts a kind's own chips before the shared effects: {"ends"} gives ends, outline, shadow,
    // rotate, invert, halftone, cut, opacity.
    auto withEffects = [&](std::initializer_list<const char *> first) {
        std::vector<Group> v = pick(all, first);
        // pick returns copies, so moving from them leaves the table intact for later picks.
        for (Group &g : pick(all, effects))
            v.push_back(std::move(g));
        return v;
    };

    if (ContextualRows::isShapeKind(kind)) {
        out.mainGroups = pick(all, {"shape", "stroke", "fill"});
        out.chipGroups = withEffects({});
    } else if (ContextualRows::isLineKind(kind)) {
        out.mainGroups = pick(all, {"stroke"});
        out.chipGroups = withEffects({"ends"});
    } else {
        switch (kind) {
        case Tool::pencil:
            out.mainGroups = pick(all, {"stroke"});
            out.chipGroups = withEffects({});
            break;
        case Tool::highlight:
            out.mainGroups = pick(all, {"stroke"});
            // Highlight has no cut chip, so it cannot use withEffects.
            out.chipGroups = pick(
                all, {"radius", "outline", "shadow", "rotate", "invert", "halftone", "opacity"});
            break;
        // Blur, like spotlight below, sets no chip groups, so all its rows sit in the main group.
        case Tool::blur:
            out.mainGroups = pick(all, {"mosaic"});
            break;
        case Tool::counter:
            out.mainGroups = pick(all, {"counterBase", "font"});
            // Counters go without invert and halftone.
            out.chipGroups = pick(all, {"radius", "outline", "shadow", "rotate", "cut", "opacity"});
            break;
        case Tool::text:
            out.mainGroups = pick(all, {"font"});
            out.chipGroups = withEffects({"underline", "path", "fill"});
            break;
        case Tool::callout:
            out.mainGroups = pick(all, {"font", "fill"});
            out.chipGroups = withEffects({"underline", "radius"});
            break;
        case Tool::spotlight:
            out.mainGroups = pick(all, {"spot"});
            break;
        case Tool::magnifier:
            out.mainGroups = pick(all, {"mag", "outline"});
            // The connecting line and the monitor frame are offered only with a scope, matching
            // the scope titles and rows chosen in the table.
            out.chipGroups =
                scope ? pick(all, {"stroke", "monitor", "radius", "shadow", "rotate", "opacity"})
                      : pick(all, {"radius", "shadow", "rotate", "opacity"});
            break;
        case Tool::object:
            out.mainGroups = pick(all, {"image"});
            out.chipGroups = withEffects({"stroke", "clipcolor", "objframe", "silhouette"});
            break;
        default: // select and crop
            out.mainGroups = pick(all, {"stroke", "fill"});
            out.chipGroups = withEffects({});
            break;
        }
    }
    // front() relies on the table always holding an align group, as it does on motion below.
    // Alignment goes first and motion last: two rectangles in video mode give align, shape,
    // stroke, fill, motion.
    if (f.selectionCount >= 2)
        out.mainGroups.insert(out.mainGroups.begin(), pick(all, {"align"}).front());
    // The parameter decides, not the videoMode field of the facts.
    if (videoMode)
        out.mainGroups.push_back(pick(all, {"motion"}).front());

    // Kinds that match none of these branches, such as blur, spotlight, select and crop, keep the
    // default preset kind and no preset row.
    if (ContextualRows::isShapeKind(kind)) {
        out.presetRows = {"rowShapePreset"};
        out.presets = Presets::shapes;
    } else if (ContextualRows::isLineKind(kind)) {
        out.presetRows = {"rowLinePreset"};
        out.presets = Presets::lines;
    } else if (kind == Tool::text || kind == Tool::pencil || kind == Tool::callout ||
               kind == Tool::counter || kind == Tool::highlight || kind == Tool::magnifier ||
               kind == Tool::object) {
        out.presetRows = {"rowAnnoPreset"};
        out.presets = Presets::annotation;
    }
    return out;
}

// Tools that share a key share a context: going from a line to a curve keeps "object:line", while
// going from text to callout changes the number at the end.
QString contextKey(const InspectorFacts &f) {
    if (f.globalSectionShown)
        return QStringLiteral("global");
    // The representative is not consulted, so with several selected and no override the key
    // follows the current tool.
    const Tool t = f.selected ? f.selected->tool : f.currentTool;
    if (ContextualRows::isShapeKind(t))
        return QStringLiteral("object:shape");
    if (ContextualRows::isLineKind(t))
        return QStringLiteral("object:line");
    return QStringLiteral("object:") + QString::number(ToolInfo::rawValue(t));
}

// Small thresholds keep rounding noise from lighting a dot, and a group without a dot kind never
// lights one.
bool dotTest(Dot dot, const Annotation &a, bool selected) {
    switch (dot) {
    case Dot::none:
        return false;
    case Dot::outline:
        // Either outline is enough: widths 0 and 2 light the dot, while exactly 0.01 does not.
        return std::max(a.outlineWidth, a.outline2Width) > 0.01;
    case Dot::shadow:
        // The switch must be on, and then either some strength or at least one entry in the shadow
        // list counts. A list kept while the switch is off shows nothing.
        return a.shadowsOn && (a.shadowStrength > 0.01 || !a.shadows.empty());
    case Dot::opacity:
        // An opacity of 0.99 lights the dot; 0.995 and above count as fully opaque.
        return a.opacity < 0.995;
    case Dot::rotate:
        // Any of the three angles counts, and taking absolute values lets negative turns count
        // too.
        return std::abs(a.rotation) > 0.001 || std::abs(a.yaw) > 0.001 || std::abs(a.pitch) > 0.001;
    case Dot::invert:
        return a.smartInvert.mode != 0;
    case Dot::halftone:
        return a.halftoneOn;
    case Dot::cut:
        return a.knockout;
    case Dot::clipColor:
        // The neutral values are 0 for brightness and temperature, 1 for contrast and saturation,
        // and an empty curve. They are compared exactly, so the smallest change lights the dot,
        // but only for a selected annotation.
        return selected && (a.clipColorBrightness != 0 || a.clipColorContrast != 1 ||
                            a.clipColorSaturation != 1 || a.clipColorTemperature != 0 ||
                            !a.clipColorCurve.empty());
    }
    // Reached only by a value outside the enumerators, since each case returns.
    return false;
}

} // namespace pictavo::ObjectLayout
